/*
 * Builds 16-bit PCM WAVE files in memory and generates the demo's tone and footstep samples.
 * EncodeWav16 lays out the 44-byte RIFF header and the little-endian samples through Put16, Put32
 * and PutTag, and WriteWav16 only saves those bytes. MakeTone and MakeStep compute doubles that
 * ToSample clamps and scales to 16 bits.
 */
#include "tools/lib/wav_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// Little-endian, low byte first, as RIFF requires; Put32 builds on it with the low half first.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Byte by byte, as Put16 does: GCC 12 at -O3 reports a range insert of a literal into a vector
// that has just grown as an overflow (-Wstringop-overflow), which it is not.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

int16_t ToSample(double value) {
  // Clamps to [-1, 1] and scales by 32767, so -1.0 gives -32767 and -32768 never appears.
  const double clamped = value > 1.0 ? 1.0 : value < -1.0 ? -1.0 : value;
  return static_cast<int16_t>(std::lround(clamped * 32767.0));
}

}  // namespace

std::vector<uint8_t> EncodeWav16(int sampleRate, int channels, const std::vector<int16_t>& frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(frames.size() * 2u);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
  // of the data header, hence 36 plus the samples.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Byte rate and block align for 16-bit samples: 22050 Hz mono gives 44100 bytes per second and 2
  // bytes per frame. channels is not checked against the number of values.
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t value : frames) Put16(out, static_cast<uint16_t>(value));
  return out;
}

bool WriteWav16(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& frames) {
  const std::vector<uint8_t> bytes = EncodeWav16(sampleRate, channels, frames);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is checked too, since buffered bytes may fail to reach the file only on close; a partly
  // written file is left in place on failure.
  return fclose(file) == 0 && written;
}

std::vector<int16_t> MakeTone(int sampleRate, double seconds, double frequency, double amplitude) {
  // The count truncates: 0.1 s at 22050 Hz is 2205 samples.
  const size_t count = static_cast<size_t>(seconds * sampleRate);
  const double fade = 0.005 * sampleRate;
  std::vector<int16_t> frames(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // The gain ramps from 0 over the first and last 5 ms (110.25 samples at 22050 Hz), so the
    // first and last samples are 0.
    const double edge = std::fmin(1.0, std::fmin(static_cast<double>(i), static_cast<double>(count - 1 - i)) / fade);
    frames[i] = ToSample(amplitude * edge * std::sin(2.0 * M_PI * frequency * t));
  }
  return frames;
}

std::vector<int16_t> MakeStep(int sampleRate, double seconds, uint32_t seed) {
  const size_t count = static_cast<size_t>(seconds * sampleRate);
  std::vector<int16_t> frames(count);
  // The seed is scrambled before the linear congruential steps below, and the same seed always
  // yields the same samples.
  uint32_t state = seed * 2654435761u + 1u;
  double low = 0.0;
  for (size_t i = 0; i < count; ++i) {
    state = state * 214013u + 2531011u;
    // Bits 16 to 30 give 0 to 32767, which maps onto -1 to 1.
    const double noise = static_cast<double>((state >> 16) & 0x7FFF) / 16383.5 - 1.0;
    low += 0.2 * (noise - low);  // a dull thud rather than hiss
    const double t = static_cast<double>(i) / sampleRate;
    // The envelope exp(-40t) falls to about 0.135 at 50 ms.
    frames[i] = ToSample(0.9 * low * std::exp(-t * 40.0));
  }
  return frames;
}
