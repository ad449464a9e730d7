// Placeholder until the world entities land.
#include "game/world_entities.h"

#include <algorithm>

WorldEntities gWorldEntities;
EffectHandle gFireEffects[kMaxSpawnedEntities];
EmitterHandle gSmokeEmitters[kMaxSpawnedEntities];
GorkEnemy gGorks[kMaxSpawnedEntities];
CoinPickup gCoins[kMaxSpawnedEntities];
Texture gParticleTexture;
Texture gFlare2Texture;
Texture gSmokeTexture;
Md3Model gGorkModel;
Frustum gEntityFrustum;
int32_t gFireDrawnCount = 0;
int32_t gSmokeDrawnCount = 0;

int WorldFireCount() { return std::clamp(gFireCount, 0, kMaxSpawnedEntities); }
int WorldSmokeCount() { return std::clamp(gSmokeCount, 0, kMaxSpawnedEntities); }
int WorldGorkCount() { return std::clamp(gBotTestCount, 0, kMaxSpawnedEntities); }
int WorldCoinCount() { return std::clamp(gCoinCount, 0, kMaxSpawnedEntities); }

void WorldEntities::SpawnWorldEntities() {}
void WorldEntities::DrawGorksAndCoins() {}
void WorldEntities::DrawWorldEffects() {}
void WorldEntities::UpdateWorldEffects() {}
