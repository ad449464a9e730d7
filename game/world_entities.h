#pragma once
// The level's live entities, built from the spawners' tables: fires, smoke, gorks and coins.
#include <cstdint>

#include "engine/image/texture.h"
#include "engine/level/frustum.h"
#include "engine/level/spawners.h"
#include "engine/level/trace.h"
#include "engine/model/emitter_handle.h"
#include "engine/model/md3_model.h"
#include "game/coin.h"
#include "game/gork.h"

class WorldEntities {
public:
  void SpawnWorldEntities();
  void DrawGorksAndCoins();
  void DrawWorldEffects();
  void UpdateWorldEffects();
};

extern WorldEntities gWorldEntities;
extern EffectHandle gFireEffects[kMaxSpawnedEntities];
extern EmitterHandle gSmokeEmitters[kMaxSpawnedEntities];
extern GorkEnemy gGorks[kMaxSpawnedEntities];
extern CoinPickup gCoins[kMaxSpawnedEntities];
extern Texture gParticleTexture;  // "base/textures/sfx/particle": fire particles and shot trails
extern Texture gFlare2Texture;    // "base/textures/flare2": the flare on every visible fire
extern Texture gSmokeTexture;     // "base/textures/smoke"
extern Md3Model gGorkModel;       // "base/models/gork"
extern Frustum gEntityFrustum;
extern int32_t gFireDrawnCount;
extern int32_t gSmokeDrawnCount;

// How many records of each class are live: the spawners' counters, held to the 128 records.
int WorldFireCount();
int WorldSmokeCount();
int WorldGorkCount();
int WorldCoinCount();

// Every gork and coin record, the score and the drawn counts as at start-up; the loaded
// models, sounds and textures stay.
void ResetWorldEntities();

// An emit rate as a particle count: truncated toward zero; a value beyond the int range is
// held at the range's end, and one that is not a number gives 0.
int EmitCountOf(float emit);
