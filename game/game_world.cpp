// The running level: loading it, drawing it, the player's gun and the per-frame world update.
#include "game/game_world.h"

#include <GL/gl.h>

#include "engine/core/settings.h"
#include "engine/ui/input.h"
#include "game/camera.h"
#include "game/mission.h"
#include "game/projectile.h"
#include "game/scene.h"
#include "game/world_entities.h"

GameWorld gGameWorld;
std::vector<Projectile*> gProjectiles;
SoundEffect gShootSound;
SoundEffect gGoldSound;
Texture gBulletTexture;
Md3Model gCoinsModel;
float gLastShotTime = 0.0f;

namespace {

// The gun fires at most once in this many timer units of game clock.
constexpr float kShotInterval = 560.0f;
// The shot starts this far above the view point and is traced this far along the view.
constexpr float kGunHeight = 10.0f;
constexpr float kShotReach = 10000.0f;
constexpr float kShotSpeed = 600.0f;

// Shots still flying or fading when the program ends are freed with it. Defined after
// gProjectiles, so it is destroyed before the array it empties.
struct ProjectileReaper {
  ~ProjectileReaper() { ClearProjectiles(); }
} gProjectileReaper;

}  // namespace

void ClearProjectiles() {
  // Each removal takes its own pointer out of the list.
  while (!gProjectiles.empty()) gProjectiles.back()->RemoveProjectile();
}

const char* MissionToLoad(const char* name) { return gMenuRun ? name : "test"; }

bool GameWorld::LoadGameWorld(const char* name) {
  gShootSound.LoadSoundEffect("base/sounds/shoot.wav", false, 100);
  LoadTexture(gBulletTexture, "base/textures/bullet.tga");
  gMission.LoadMission(MissionToLoad(name));
  gWorldEntities.SpawnWorldEntities();
  gGoldSound.LoadSoundEffect("base/sounds/gold.wav", false, 100);
  return gCoinsModel.LoadSingleMd3Model("base/models/items", "coins");
}

void GameWorld::DrawGameWorld() {
  gMission.DrawMission();

  glPushMatrix();
  gWorldEntities.DrawGorksAndCoins();
  glPopMatrix();

  glPushMatrix();
  // A projectile that reports true has deleted itself and taken its pointer out of the list
  // on the way; the one that moved into its place is updated next, so each live projectile
  // updates exactly once per frame.
  for (size_t i = 0; i < gProjectiles.size();) {
    if (!gProjectiles[i]->UpdateProjectile()) ++i;
  }
  glPopMatrix();

  glPushMatrix();
  gWorldEntities.DrawWorldEffects();
  glPopMatrix();
}

void GameWorld::UpdateGameWorld() {
  if (gInput == nullptr || !gInput->IsMouseButtonDown(0)) return;
  if (gGameClock - gLastShotTime < kShotInterval) return;
  gLastShotTime = gGameClock;

  Projectile* shot = new Projectile();
  if (!gProjectiles.empty()) gProjectiles.front()->AppendProjectile(shot);
  gProjectiles.push_back(shot);

  const Vec3 view = gCamera.GetCameraViewPoint();
  const Vec3 start(view.x, view.y + kGunHeight, view.z);
  const Vec3 dir = NormalizeVec3(view - gCamera.GetCameraPosition());
  const Vec3 end = start + dir * kShotReach;
  // Traced from the eye, not from the gun: the shot flies parallel to this line.
  const TraceResult hit = TraceMapByValue(gCamera.GetCameraPosition(), end);

  shot->position = start;
  shot->trace = hit;
  shot->speed = kShotSpeed;
  shot->direction = dir;
  shot->SpawnProjectile(start);
  shot->SetProjectileVector(start);
}

void GameWorld::UpdateWorld() { gWorldEntities.UpdateWorldEffects(); }
