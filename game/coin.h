#pragma once
// The level's pickups: coins standing on the floor, collected within 35 units of the player.
#include <cstdint>

#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "engine/media/sound.h"

class CoinPickup {
public:
  CoinPickup() = default;
  CoinPickup(const CoinPickup&) = delete;
  CoinPickup& operator=(const CoinPickup&) = delete;

  void SetupCoin(float x, float y, float z, int amount);
  void DrawCoin();
  void CheckCoinPickup();

  Vec3 origin{0.0f, 0.0f, 0.0f};
  TraceResult floorTrace;  // its end point is the coin's floor position
  SoundSource sound;       // never loaded or played
  int32_t boxIndex = 0;
  uint8_t collected = 0;
  int32_t amount = 0;
};

extern int32_t gScore;          // the sum of the collected amounts
extern const Vec3 gCoinBoxMin;  // (-16, -16, -16)
extern const Vec3 gCoinBoxMax;  // (16, 16, 16)
