/*
 * Moves, draws and arms the older flying craft. UpdateCraft clamps the x/z velocity, shifts the
 * position and the three carried points by it, then bleeds the velocity toward zero and eases the
 * roll back. DrawCraft draws the model and then moves and draws the missiles, while DrawCraftTrail
 * draws the trail emitter at pointC. Launches go through the shared LaunchCraftProjectile with
 * this file's setup. A destroyed craft is not drawn or moved, and only translates to where its
 * explosion would go.
 */
#include "game/craft.h"

#include <GL/gl.h>

#include <cstdio>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/model/particles.h"
#include "game/drakir.h"
#include "game/projectile.h"
#include "game/world_entities.h"

Md3Model gCraftMissileModel;
uint8_t gCraftMissileLaunched = 0;

namespace {

// At most one launch per 160 units of game clock, with missile speed 0.195 and a 90-degree model
// turn.
constexpr MissileSetup kCraftMissile = {160.0f, 100, 1, 350.0f, 25, 0.195f, 90.0f, &gCraftMissileModel};
constexpr float kMaxSpeed = 3.0f;
constexpr float kFriction = 0.0035f;
constexpr float kMaxRoll = 30.0f;

float Clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

// Friction toward 0; both tests run, the second on the updated value.
float ApplyFriction(float v, float step) {
  // With a step larger than the speed, the value flips sign instead of settling: v = -0.001 with
  // step 0.0035 becomes 0.0025 after the first test and -0.001 after the second.
  if (v < 0.0f) v += step;
  if (v > 0.0f) v -= step;
  return v;
}

}  // namespace

Craft::Craft()
    // The trail must exist before the first update or draw; it looks like the shots' trails.
    : trail(new EffectParticleEmitter(kCraftTrailParticles, 0.0f, 0.0f, 0.0f, kCraftTrailSize, gParticleTexture.glName,
                                      0.0f, 0.0f, 0.0f)) {}

Craft::~Craft() {
  delete trail;
  trail = nullptr;
  RemoveCraftProjectiles(missiles);
}

void Craft::LoadCraft(const char* name) {
  snprintf(modelFolder, sizeof(modelFolder), "base/models/crafts/%s", name ? name : "");
  // The particle image may have been loaded after the craft was made.
  if (trail != nullptr) trail->textureId = gParticleTexture.glName;
  explosion.LoadSprite("base/sprites/exp1", "exp1_", 8);
}

void Craft::PlaceCraftExplosion() { glTranslatef(position.x, position.y + 10.0f, position.z); }

void Craft::UpdateCraft() {
  if (destroyed) {
    PlaceCraftExplosion();
    return;
  }
  const float f = GetFrameTimeFactor();
  trail->Update(f * 0.0025f);
  trail->SpawnParticles(kCraftTrailParticles);

  // Clamping before the move keeps each step within 3 units per update, whatever was added to
  // velocity.
  velocity.x = Clamp(velocity.x, -kMaxSpeed, kMaxSpeed);
  velocity.z = Clamp(velocity.z, -kMaxSpeed, kMaxSpeed);
  // Only x and z change, so the craft and its points keep their heights.
  for (Vec3* p : {&position, &pointA, &pointB, &pointC}) {
    p->x += velocity.x;
    p->z += velocity.z;
  }
  velocity.x = ApplyFriction(velocity.x, f * kFriction);
  velocity.z = ApplyFriction(velocity.z, f * kFriction);

  // Roll is held within ±30 degrees and then eased by 1.1 per update, not scaled by frame time;
  // within ±1.5 it stays, so 2.0 becomes 0.9 and then stays.
  if (roll > kMaxRoll) roll = kMaxRoll;
  else if (roll < -kMaxRoll) roll = -kMaxRoll;
  if (roll > 1.5f) roll -= 1.1f;
  if (roll < -1.5f) roll += 1.1f;
}

void Craft::DrawCraft() {
  if (destroyed) return;
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(roll, 0.0f, 0.0f, 1.0f);
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  model.DrawMd3Model();
  glPopMatrix();
  UpdateCraftProjectiles(missiles);
}

void Craft::DrawCraftTrail() {
  if (destroyed) return;
  SetGlCullFace(GL_BACK);
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  glPushMatrix();
  // The trail is drawn 21.5 units behind pointC on z.
  glTranslatef(pointC.x, pointC.y, pointC.z - 21.5f);
  trail->Render();
  glPopMatrix();
  // Front-face culling and lighting are restored for whatever is drawn after the trail.
  SetGlCullFace(GL_FRONT);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
}

// Only a launch that passed the interval with noInit 0 sets the global flag.
void Craft::LaunchCraftMissile(Vec3 launchPosition, int noInit) {
  if (LaunchCraftProjectile(missiles, lastLaunch, launchPosition, noInit, kCraftMissile) != nullptr && noInit == 0)
    gCraftMissileLaunched = 1;
}
