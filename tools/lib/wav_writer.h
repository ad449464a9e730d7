#pragma once
// RIFF WAVE files of 16-bit PCM, and the short generated sounds of the demo content.
#include <cstdint>
#include <string>
#include <vector>

// frames holds channels interleaved values per frame.
bool WriteWav16(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& frames);
// The file's bytes, for tests that damage them.
std::vector<uint8_t> EncodeWav16(int sampleRate, int channels, const std::vector<int16_t>& frames);

// A sine tone of the given length that fades in and out over its first and last 5 ms.
std::vector<int16_t> MakeTone(int sampleRate, double seconds, double frequency, double amplitude);
// A short burst of noise with a fast decay: a footstep. The seed picks the variant.
std::vector<int16_t> MakeStep(int sampleRate, double seconds, uint32_t seed);
