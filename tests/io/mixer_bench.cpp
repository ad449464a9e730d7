// How much of the audio thread's time the mixer takes: 32 voices playing at once (the
// shell's voice count), mixed in 1024-frame stereo buffers as the device asks for them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound_mixer.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? atoi(argv[1]) : 60;  // of audio mixed
  constexpr int kRate = 44100;
  constexpr int kVoices = 32;
  constexpr int kBuffer = 1024;
  platform::SoundMixer mixer(kVoices);
  std::vector<int16_t> frames(kRate / 2);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  const int sample = mixer.AddSample(frames);
  for (int v = 0; v < kVoices; ++v) {
    const int voice = mixer.ReserveVoice(sample);
    mixer.SetVoiceLoop(voice, true);
    mixer.SetVoiceLevel(voice, 40 + v * 6);
    mixer.RestartVoice(voice);
  }
  std::vector<int16_t> out(kBuffer * 2);
  const int buffers = seconds * kRate / kBuffer;
  long long checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < buffers; ++b) {
    mixer.Mix(out.data(), kBuffer, 2);
    checksum += out[static_cast<size_t>(b % kBuffer) * 2];
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perBuffer = elapsed / buffers * 1e6;
  const double budget = 1e6 * kBuffer / kRate;
  printf("mixer: %d voices, %d s of audio in %.3f s: %.1f us per %d-frame buffer (%.2f%% of its %.0f us)\n", kVoices,
         seconds, elapsed, perBuffer, kBuffer, 100.0 * perBuffer / budget, budget);
  printf("checksum %lld\n", checksum);
  return 0;
}
