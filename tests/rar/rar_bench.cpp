// Unpack speed of large generated archives: LZ-packed text, audio, and protected text.
// Prints MB/s of unpacked output; never fails on speed.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/archive/urarlib/urarlib.h"
#include "rar/rar20_writer.h"
#include "rar/rar_test_support.h"

using namespace rartest;

namespace {

// Time this thread spent on the CPU: steadier than the wall clock on a busy machine.
double ThreadSeconds() {
  // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time; seconds and nanoseconds are joined
  // into one double.
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wraps the packed bytes into a one-member archive on disk, then extracts it five times and keeps
// the fastest wall and CPU times. The password is always set in the options, but it is applied
// only when the member is marked encrypted.
void Measure(const TempFolder& folder, const char* label, const Bytes& plain, const Bytes& packed, bool encrypted) {
  RarTestMember m;
  m.name = "bench.bin";
  m.plain = plain;
  m.packed = packed;
  m.encrypted = encrypted;
  RarArchiveOptions options;
  options.password = "QuRalt";
  const std::string path = folder.File(std::string(label) + ".rar");
  WriteFileBytes(path, BuildRarArchive({m}, options));
  const int rounds = 5;
  double best = 1e30;
  double bestCpu = 1e30;
  // Taking the minimum over the rounds drops runs slowed by other work on the machine.
  for (int r = 0; r < rounds; ++r) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    const int ok = ExtractRarMember(&data, &size, "bench.bin", path.c_str(), encrypted ? "QuRalt" : nullptr);
    const double cpu = ThreadSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The buffer is freed in every round, so memory does not build up over the rounds.
    std::free(data);
    // A failed extraction prints a line and gives no speed; main still returns 0.
    if (!ok) {
      std::printf("%-8s extraction failed\n", label);
      return;
    }
    if (seconds < best) best = seconds;
    if (cpu < bestCpu) bestCpu = cpu;
  }
  // Speeds are plain megabytes over the best time: 16 MB unpacked in 0.1 s gives 160 MB/s.
  const double mb = double(plain.size()) / (1024.0 * 1024.0);
  std::printf("%-9s %6.1f MB unpacked from %6.1f MB: %7.1f MB/s (%7.1f MB/s of CPU time; best of %d)\n", label, mb,
              double(packed.size()) / (1024.0 * 1024.0), mb / best, mb / bestCpu, rounds);
}

}  // namespace

int main() {
  TempFolder folder{false};
  // 16 MB of text packed with fresh LZ tables every 1 MB. The same packed bytes serve the plain
  // and the protected run, so their difference is the cipher's cost.
  const Bytes text = TextLikeData(16u << 20, 77);
  const Bytes textPacked = PackRar20(text, 1u << 20);
  Measure(folder, "lz", text, textPacked, false);
  Measure(folder, "lz+crypt", text, textPacked, true);
  // Noise gives the matcher little to find, hence the label "literals".
  const Bytes noise = NoiseData(4u << 20, 5);
  Measure(folder, "literals", noise, PackRar20(noise), false);
  const Bytes wave = WaveData(8u << 20, 2, 3);
  // The wave data is packed as audio with two channels.
  Measure(folder, "audio", wave, PackRar20Audio(wave, 2), false);
  return 0;
}
