// The console's panel and the menu cursor, and the sounds: footsteps, the console's "hoho",
// the shot, the coin and the gork's cries. All computed, so every build writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/content_step.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/wav_writer.h"

namespace {

constexpr int kSoundRate = 22050;

uint8_t Byte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A dark blue panel, lighter at its bottom edge, with faint scan lines. Bottom row first.
std::vector<uint8_t> ConsolePanel(int width, int height) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const double fromBottom = static_cast<double>(y) / (height - 1);
    for (int x = 0; x < width; ++x) {
      const double line = (y % 4 == 0) ? 0.8 : 1.0;
      const double glow = 1.0 - fromBottom;
      pixels.push_back(Byte((20 + 30 * glow) * line));
      pixels.push_back(Byte((30 + 50 * glow) * line));
      pixels.push_back(Byte((70 + 90 * glow) * line));
    }
  }
  return pixels;
}

// An arrow cursor, 32 x 32 RGBA with a transparent background: the tip at the top left,
// white with a black outline. Bottom row first.
std::vector<uint8_t> Cursor(int size) {
  auto inside = [](int x, int top) {  // top: rows from the top
    if (top < 0 || x < 0) return false;
    if (top < 22 && x <= top * 3 / 4) return true;                     // the head
    return top >= 14 && top < 30 && x >= top / 2 && x <= top / 2 + 5;  // the shaft
  };
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    const int top = size - 1 - y;
    for (int x = 0; x < size; ++x) {
      const bool fill = inside(x, top);
      const bool edge = !fill && (inside(x - 1, top) || inside(x + 1, top) || inside(x, top - 1) || inside(x, top + 1));
      const uint8_t value = fill ? 255 : 0;
      pixels.insert(pixels.end(), {value, value, value, static_cast<uint8_t>(fill || edge ? 255 : 0)});
    }
  }
  return pixels;
}

std::vector<int16_t> Concat(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<int16_t> Silence(double seconds) {
  return std::vector<int16_t>(static_cast<size_t>(seconds * kSoundRate), 0);
}

// A tone whose pitch slides from one frequency to another, fading out.
std::vector<int16_t> Sweep(double seconds, double from, double to, double amplitude, double noise) {
  const size_t count = static_cast<size_t>(seconds * kSoundRate);
  std::vector<int16_t> frames(count);
  double phase = 0.0;
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    phase += 2.0 * M_PI * (from + (to - from) * t) / kSoundRate;
    state = state * 214013u + 2531011u;
    const double hiss = static_cast<double>((state >> 16) & 0x7FFF) / 16383.5 - 1.0;
    const double value = amplitude * (1.0 - t) * ((1.0 - noise) * std::sin(phase) + noise * hiss);
    frames[i] = static_cast<int16_t>(std::lround(value * 32767.0));
  }
  return frames;
}

bool WriteSound(const std::string& base, const std::string& name, const std::vector<int16_t>& frames) {
  const std::filesystem::path path = std::filesystem::path(base) / "sounds" / name;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (!WriteWav16(path.string(), kSoundRate, 1, frames)) {
    fprintf(stderr, "io: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

bool BuildIo(const std::string& base) {
  const std::vector<uint8_t> panel = ConsolePanel(256, 128);
  const std::vector<uint8_t> cursor = Cursor(32);
  if (!WriteTga(base + "/menu/console.tga", 256, 128, 3, panel.data(), false) ||
      !WriteTga(base + "/menu/cursor2.tga", 32, 32, 4, cursor.data(), false)) {
    fprintf(stderr, "io: cannot write the menu images\n");
    return false;
  }
  bool ok = true;
  for (int i = 1; i <= 4; ++i) {
    ok = ok && WriteSound(base, "footsteps/step" + std::to_string(i) + ".wav",
                          MakeStep(kSoundRate, 0.18, static_cast<uint32_t>(i)));
  }
  const std::vector<int16_t> ho = MakeTone(kSoundRate, 0.16, 196.0, 0.6);
  ok = ok && WriteSound(base, "hoho.wav",
                        Concat({ho, Silence(0.06), ho, Silence(0.06), MakeTone(kSoundRate, 0.3, 147.0, 0.6)}));
  ok = ok && WriteSound(base, "shoot.wav", Sweep(0.25, 900.0, 120.0, 0.7, 0.35));
  ok = ok && WriteSound(base, "gold.wav",
                        Concat({MakeTone(kSoundRate, 0.08, 1319.0, 0.5), MakeTone(kSoundRate, 0.2, 1760.0, 0.5)}));
  ok = ok && WriteSound(base, "gork/pain50_1.wav", Sweep(0.3, 320.0, 180.0, 0.7, 0.2));
  ok = ok && WriteSound(base, "gork/death1.wav", Sweep(0.8, 260.0, 60.0, 0.8, 0.3));
  return ok;
}

ContentStep step("io", 40, BuildIo);

}  // namespace
