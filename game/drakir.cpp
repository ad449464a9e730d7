/*
 * Runs the drakir enemy crafts and the missile helpers shared with Craft. LaunchCraftProjectile
 * makes a missile at most once per setup interval, links it into the chain of the list's first
 * missile and keeps its pointer in the caller's vector; UpdateCraftProjectiles and
 * RemoveCraftProjectiles drive and dispose of that list. A drakir loads its model, the shared
 * missile model once per run, and an explosion sprite. Each update moves it toward negative z
 * scaled by frame time, and each draw also steps its missiles.
 */
#include "game/drakir.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/core/timer.h"
#include "game/projectile.h"
#include "game/scene.h"

Md3Model gDrakirMissileModel;
float gDrakirPhase = 0.0f;
float gDrakirSway = 0.0f;

namespace {

bool gDrakirMissileModelLoaded = false;

// Interval 320 and speed -0.195, the craft setup's speed with its sign turned; 270 degrees matches
// the turn DrawDrakir gives the drakir model.
constexpr MissileSetup kDrakirMissile = {320.0f, 100, 0, 100.0f, 25, -0.195f, 270.0f, &gDrakirMissileModel};

}  // namespace

void CopyModel(Md3Model& to, const Md3Model& from) { to = from; }

void CopyMd3Part(Md3Part& to, const Md3Part& from) { to = from; }

Projectile* LaunchCraftProjectile(std::vector<Projectile*>& missiles, float& lastLaunch, Vec3 position, int noInit,
                                  const MissileSetup& setup) {
  // Within the interval no missile is made and lastLaunch stays as it was.
  if (gGameClock - lastLaunch < setup.interval) return nullptr;
  Projectile* missile = new Projectile();
  if (!missiles.empty()) missiles.front()->AppendProjectile(missile);
  missiles.push_back(missile);
  // A noInit missile is linked and listed but not spawned, and lastLaunch is not updated, so it
  // does not hold back the next launch.
  if (noInit != 0) return missile;

  lastLaunch = gGameClock;
  missile->firstValue = setup.firstValue;
  missile->secondValue = setup.secondValue;
  missile->thirdValue = setup.thirdValue;
  missile->fourthValue = setup.fourthValue;
  missile->speed = setup.speed;
  missile->angle = setup.angle;
  if (setup.model != nullptr) CopyModel(missile->model, *setup.model);
  missile->position = position;
  missile->SpawnProjectile(position);
  missile->SetProjectileVector(position);
  return missile;
}

void UpdateCraftProjectiles(std::vector<Projectile*>& missiles) {
  for (size_t i = 0; i < missiles.size(); ++i) {
    // True means the missile has already removed itself: only its entry is left to drop.
    if (missiles[i]->UpdateProjectile()) missiles.erase(missiles.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void RemoveCraftProjectiles(std::vector<Projectile*>& missiles) {
  // Removing unlinks each one from the chain, so the survivors never point at a freed one.
  for (Projectile* missile : missiles) missile->RemoveProjectile();
  missiles.clear();
}

Drakir::~Drakir() { RemoveCraftProjectiles(missiles); }

void Drakir::LoadDrakir() {
  model.LoadMd3Model("base/models/crafts/drakir", "drakir");
  // One shared missile model: loading it again for every craft would only upload its
  // textures again under new names.
  if (!gDrakirMissileModelLoaded) {
    gDrakirMissileModel.LoadMd3Model("base/models/weapons/ffmissile", "ffmissile");
    gDrakirMissileModelLoaded = true;
  }
  explosion.LoadSprite("base/sprites/exp1", "exp1_", 8);
}

void Drakir::UpdateDrakir() {
  if (destroyed) {
    DrawDrakirExplosion();
    return;
  }
  // The phase comes from the shared game clock, so every swaying drakir sways in step.
  gDrakirPhase = gGameClock / 471.23892f;
  gDrakirSway = std::sin(gDrakirPhase);
  // The sine, between -1 and 1, is added once per update without frame-time scaling.
  if (mode == 1) position.x += gDrakirSway;
  // With the default speed of 80, z drops by 0.08 for each unit of frame time factor.
  position.z -= (speed / 1000.0f) * GetFrameTimeFactor();
}

void Drakir::DrawDrakirExplosion() {
  glTranslatef(position.x, position.y + 10.0f, position.z);
  explosion.DrawSprite(15.0f, 24.0f);
}

void Drakir::DrawDrakir() {
  if (destroyed) return;
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glRotatef(270.0f, 0.0f, 1.0f, 0.0f);
  model.DrawMd3Model();
  glPopMatrix();
  UpdateCraftProjectiles(missiles);
}

// Safe to call every frame in the sense that LaunchCraftProjectile's interval decides how often a
// missile actually leaves.
void Drakir::FireDrakir() { LaunchMissile(position, 0); }

void Drakir::LaunchMissile(Vec3 launchPosition, int noInit) {
  LaunchCraftProjectile(missiles, lastLaunch, launchPosition, noInit, kDrakirMissile);
}
