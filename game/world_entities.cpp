// The level's fires, smoke, gorks and coins, built from the spawners' tables once the level
// has loaded, then drawn and updated every frame.
#include "game/world_entities.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/core/timer.h"
#include "engine/draw/gl_utils.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/math/vec3.h"

// WorldEntities has no fields: its methods work on the tables and textures below.
WorldEntities gWorldEntities;
// Slot i of each table matches record i of the spawner's table; only the first World*Count() slots
// are built, drawn or updated.
EffectHandle gFireEffects[kMaxSpawnedEntities];
EmitterHandle gSmokeEmitters[kMaxSpawnedEntities];
GorkEnemy gGorks[kMaxSpawnedEntities];
CoinPickup gCoins[kMaxSpawnedEntities];
Texture gParticleTexture;
Texture gFlare2Texture;
Texture gSmokeTexture;
Md3Model gGorkModel;
Frustum gEntityFrustum;
// Fires and smoke emitters that passed the frustum test in the last DrawWorldEffects; both are set
// to 0 at its start and by ResetWorldEntities.
int32_t gFireDrawnCount = 0;
int32_t gSmokeDrawnCount = 0;

// The spawners' counters are not bounded by the tables here: only the records held count.
int WorldFireCount() { return std::clamp(gFireCount, 0, kMaxSpawnedEntities); }
int WorldSmokeCount() { return std::clamp(gSmokeCount, 0, kMaxSpawnedEntities); }
int WorldGorkCount() { return std::clamp(gBotTestCount, 0, kMaxSpawnedEntities); }
int WorldCoinCount() { return std::clamp(gCoinCount, 0, kMaxSpawnedEntities); }

// emit != emit is true only for NaN. The bounds are checked on the float before the cast, because
// converting a float outside the int range is undefined. 2147483648.0f is exactly 2^31, so 3e9
// gives 2147483647, -3e9 gives INT_MIN and 12.9 gives 12.
int EmitCountOf(float emit) {
  if (emit != emit) return 0;
  if (emit <= -2147483648.0f) return -2147483647 - 1;
  if (emit >= 2147483648.0f) return 2147483647;
  return static_cast<int>(emit);
}

// Every slot is cleared, not just the live ones, so a later level with fewer records finds no
// stale gork or coin past its count.
void ResetWorldEntities() {
  for (GorkEnemy& gork : gGorks) {
    gork.position = gork.target = gork.step = Vec3(0.0f, 0.0f, 0.0f);
    gork.floorTrace = TraceResult();
    gork.boxIndex = 0;
    gork.lastPick = 0.0f;
    gork.yaw = 0.0f;
    gork.moving = 0;
    gork.dead = 0;
    gork.health = 100;
  }
  for (CoinPickup& coin : gCoins) {
    coin.origin = Vec3(0.0f, 0.0f, 0.0f);
    coin.floorTrace = TraceResult();
    coin.boxIndex = 0;
    coin.collected = 0;
    coin.amount = 0;
  }
  gScore = 0;
  gFireDrawnCount = 0;
  gSmokeDrawnCount = 0;
}

// The textures and the gork model load before any record is built, because each effect is created
// with the GL name of gParticleTexture or gSmokeTexture. Spawner origins go through MapToGlAxes
// from map axes into GL axes.
void WorldEntities::SpawnWorldEntities() {
  LoadTexture(gParticleTexture, "base/textures/sfx/particle");
  LoadTexture(gFlare2Texture, "base/textures/flare2");
  LoadTexture(gSmokeTexture, "base/textures/smoke");
  gGorkModel.LoadMd3Model("base/models/gork", "gork");

  for (int i = 0; i < WorldFireCount(); ++i) {
    const Vec3 p = MapToGlAxes(gFireOrigins[i]);
    const Vec3 c = gFireColours[i];
    gFireEffects[i].CreateEffect(EmitCountOf(gFireEmitRates[i]), p.x, p.y, p.z, gFireSizes[i], gParticleTexture.glName,
                                 c.x, c.y, c.z);
  }
  for (int i = 0; i < WorldSmokeCount(); ++i) {
    const Vec3 p = MapToGlAxes(gSmokeOrigins[i]);
    const Vec3 c = gSmokeColours[i];
    gSmokeEmitters[i].CreateEmitter(EmitCountOf(gSmokeEmitRates[i]), p.x, p.y, p.z, gSmokeSizes[i],
                                    gSmokeTexture.glName, c.x, c.y, c.z);
  }
  // The gorks register their boxes before the coins: box i is gork i.
  for (int i = 0; i < WorldGorkCount(); ++i) {
    const Vec3 p = MapToGlAxes(gBotTestOrigins[i]);
    gGorks[i].InitGork("gork", p.x, p.y, p.z);
  }
  for (int i = 0; i < WorldCoinCount(); ++i) {
    const Vec3 p = MapToGlAxes(gCoinOrigins[i]);
    gCoins[i].SetupCoin(p.x, p.y, p.z, gCoinAmounts[i]);
  }
}

// Gorks and coins each get their own push/pop pair, so the coins start from the same matrix as the
// gorks did, whatever the gork draws leave on the stack.
void WorldEntities::DrawGorksAndCoins() {
  glPushMatrix();
  for (int i = 0; i < WorldGorkCount(); ++i) gGorks[i].DrawGork();
  glPopMatrix();
  glPushMatrix();
  for (int i = 0; i < WorldCoinCount(); ++i) gCoins[i].DrawCoin();
  glPopMatrix();
}

// Lighting is turned off and back faces are culled for the effects. Front-face culling and
// lighting are restored at the end for the draws that follow.
void WorldEntities::DrawWorldEffects() {
  gFireDrawnCount = 0;
  gSmokeDrawnCount = 0;
  gEntityFrustum.ExtractFrustum();

  SetGlCullFace(GL_BACK);
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  SetGlTexturing(true);
  glPushMatrix();

  for (int i = 0; i < WorldFireCount(); ++i) {
    const Vec3 p = MapToGlAxes(gFireOrigins[i]);
    // Each record's size is the cube extent for the test. With gWireframe nonzero, no fires or
    // smoke are drawn, but they are still updated.
    if (gEntityFrustum.IsCubeInFrustum(p.x, p.y, p.z, gFireSizes[i]) && gWireframe == 0) {
      gFireEffects[i].RenderEffect();
      // Each visible fire also gets a flare sprite of size 10.
      DrawFlareSprite(p.x, p.y, p.z, 10.0f, gFlare2Texture.glName);
      gFireDrawnCount += 1;
    }
  }
  for (int i = 0; i < WorldSmokeCount(); ++i) {
    const Vec3 p = MapToGlAxes(gSmokeOrigins[i]);
    if (gEntityFrustum.IsCubeInFrustum(p.x, p.y, p.z, gSmokeSizes[i]) && gWireframe == 0) {
      gSmokeEmitters[i].RenderEmitter();
      gSmokeDrawnCount += 1;
    }
  }
  // The registry's boxes are drawn inside the same pushed matrix and with the same lighting-off
  // state.
  gBoxRegistry.DrawBoxes();

  glPopMatrix();
  SetGlCullFace(GL_FRONT);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
}

void WorldEntities::UpdateWorldEffects() {
  // The frustum is the one the last DrawWorldEffects took: the view of the frame just drawn.
  // Fires and smoke out of view emit nothing new but still age what they have.
  const float factor = GetFrameTimeFactor();
  for (int i = 0; i < WorldFireCount(); ++i) {
    const Vec3 p = MapToGlAxes(gFireOrigins[i]);
    if (gEntityFrustum.IsCubeInFrustum(p.x, p.y, p.z, gFireSizes[i]))
      gFireEffects[i].EmitEffectParticles(EmitCountOf(gFireEmitRates[i]));
    // The speed is scaled by the frame-time factor and divided by 1,000,000: a speed of 500000 at
    // factor 1 advances by 0.5.
    gFireEffects[i].UpdateEffect(factor * gFireSpeeds[i] / 1000000.0f);
  }
  for (int i = 0; i < WorldSmokeCount(); ++i) {
    const Vec3 p = MapToGlAxes(gSmokeOrigins[i]);
    if (gEntityFrustum.IsCubeInFrustum(p.x, p.y, p.z, gSmokeSizes[i]))
      gSmokeEmitters[i].EmitParticles(EmitCountOf(gSmokeEmitRates[i]));
    gSmokeEmitters[i].UpdateEmitter(factor * gSmokeSpeeds[i] / 1000000.0f);
  }
  // Gorks think and coins are checked once per update, after the effects.
  for (int i = 0; i < WorldGorkCount(); ++i) gGorks[i].ThinkGork();
  for (int i = 0; i < WorldCoinCount(); ++i) gCoins[i].CheckCoinPickup();
}
