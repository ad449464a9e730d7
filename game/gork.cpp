// The gork: stands, walks to a random waypoint once its wait has passed, suffers and dies.
#include "game/gork.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/draw/gl_utils.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/level/spawners.h"
#include "game/floor_trace.h"
#include "game/mission.h"
#include "game/scene.h"
#include "platform/random.h"

const Vec3 gGorkBoxMin(-15.0f, -24.0f, -15.0f);
const Vec3 gGorkBoxMax(15.0f, 32.0f, 15.0f);

namespace {

const char* const kStartTorsoAnimations[4] = {"TORSO_ATTACK2", "TORSO_STAND", "TORSO_STAND2", "TORSO_GESTURE"};
const char* const kStartLegsAnimations[2] = {"LEGS_IDLE", "LEGS_IDLECR"};

}  // namespace

void GorkEnemy::InitGork(const char* name, float x, float y, float z) {
  if (name == nullptr) name = "";
  char directory[256];
  snprintf(directory, sizeof directory, "base/models/%s", name);
  model.LoadMd3Model(directory, name);
  model.SetTorsoAnimation(kStartTorsoAnimations[platform::Random() % 4]);
  model.SetLegsAnimation(kStartLegsAnimations[platform::Random() % 2]);

  boxIndex = gBoxRegistry.AddBox(x, y, z, gGorkBoxMin.x, gGorkBoxMin.y, gGorkBoxMin.z, gGorkBoxMax.x, gGorkBoxMax.y,
                                 gGorkBoxMax.z);
  gBoxRegistry.CommitBox();

  position = Vec3(x, y, z);
  target = position;
  moving = 0;
  health = 100;

  sounds[0].LoadSound("base/sounds/gork/pain50_1.wav", x, y, z, false, 100);
  sounds[1].LoadSound("base/sounds/gork/death1.wav", x, y, z, false, 100);
}

void GorkEnemy::ThinkGork() {
  sounds[0].SetSoundPosition(position.x, position.y, position.z);
  sounds[1].SetSoundPosition(position.x, position.y, position.z);

  if (dead) {
    model.SetTorsoAnimation("BOTH_DEAD2");
    model.SetLegsAnimation("BOTH_DEAD2");
    return;
  }

  if (GetDistance3D(target, position) <= 0.7) {
    model.SetTorsoAnimation("TORSO_STAND");
    model.SetLegsAnimation("LEGS_IDLE");
    moving = 0;
    target = position;
  } else {
    // A fixed step a frame, whatever the frame time.
    moving = 1;
    position += step / 1.5f;
  }

  // A fresh wait on every call, 6000 to 23000 timer units.
  const float wait = static_cast<float>((platform::Random() % 18 + 5) * 1000 + 1000);
  // The counter may run past the records the table holds: choose among those held.
  const int waypoints = std::clamp(gWaypointCount, 0, kMaxSpawnedEntities);
  if (gGameClock - lastPick > wait && moving == 0 && waypoints != 0) {
    lastPick = gGameClock;
    target = MapToGlAxes(gWaypointOrigins[platform::Random() % waypoints]);
    yaw = GetAngleBetweenDeg(target, position);
    step = NormalizeVec3(target - position);
    model.SetTorsoAnimation("TORSO_STAND");
    model.SetLegsAnimation("LEGS_WALK");
  }
}

void GorkEnemy::DrawGork() {
  // Fog only in a fogged mission: GL's default fog would draw the gork black in a clear one.
  if (MissionFogOn()) SetGlCap(GlCap::Fog, true);
  SetGlCap(GlCap::Lighting, true);
  SetGlCap(GlCap::Light0, true);
  glPushMatrix();
  // The model and its box stand on the floor below; the position keeps its own height.
  floorTrace = TraceToFloor(position);
  const Vec3 floor = floorTrace.end;
  glTranslatef(floor.x, floor.y + 22.0f, floor.z);
  glRotatef(yaw + 90.0f, 0.0f, 1.0f, 0.0f);
  model.DrawMd3Model();
  glPopMatrix();

  if (dead) {
    // A box of no size: no point is ever inside it, so shots pass.
    gBoxRegistry.SetBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, boxIndex);
  } else {
    gBoxRegistry.SetBox(floor.x, floor.y + 24.5f, floor.z, gGorkBoxMin.x, gGorkBoxMin.y, gGorkBoxMin.z, gGorkBoxMax.x,
                        gGorkBoxMax.y, gGorkBoxMax.z, boxIndex);
  }

  glPushMatrix();
  DrawDebugSegment(position.x, position.y, position.z, target.x, target.y, target.z);
  glPopMatrix();
  SetGlCap(GlCap::Fog, false);
}

void GorkEnemy::HurtGork() {
  // The hit that takes health below 1 still only hurts; the next one kills.
  if (health >= 1) {
    health -= platform::Random() % 7 + 7;
    sounds[0].PlaySound3D();
  } else {
    KillGork();
  }
}

void GorkEnemy::KillGork() {
  target = position;
  sounds[1].PlaySound3D();
  dead = 1;
}
