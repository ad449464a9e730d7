// Placeholder until the coins land.
#include "game/coin.h"

int32_t gScore = 0;
const Vec3 gCoinBoxMin(-16.0f, -16.0f, -16.0f);
const Vec3 gCoinBoxMax(16.0f, 16.0f, 16.0f);

void CoinPickup::SetupCoin(float x, float y, float z, int value) { origin = Vec3(x, y, z); amount = value; }
void CoinPickup::DrawCoin() {}
void CoinPickup::CheckCoinPickup() {}
