#pragma once
// The one engine-wide pseudo-random generator. Its values run 0..32767 (15 bits), which
// the engine's arithmetic assumes: state = state * 214013 + 2531011; value = (state >> 16) & 0x7FFF.
// Never call rand() directly.
#include <cstdint>

namespace platform {

constexpr int kRandomMax = 32767;

void SeedRandom(uint32_t seed);
int Random();

}  // namespace platform
