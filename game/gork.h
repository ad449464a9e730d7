/*
 * The gork's calls share this state: the think pass walks position toward target by step, the draw
 * pass stands the model and the box at boxIndex on the floor below, and hurts lower health until
 * death.
 */
#pragma once
// The level's enemy: an MD3 character that idles, walks to random waypoints, suffers and dies.
#include <cstdint>

#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "engine/media/sound.h"
#include "engine/model/md3_model.h"

class GorkEnemy {
public:
  GorkEnemy() = default;
  GorkEnemy(const GorkEnemy&) = delete;
  GorkEnemy& operator=(const GorkEnemy&) = delete;

  void InitGork(const char* name, float x, float y, float z);
  void DrawGork();
  void ThinkGork();
  void HurtGork();
  void KillGork();

  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 target{0.0f, 0.0f, 0.0f};
  // Unit direction to the target, set at each pick; ThinkGork adds two thirds of it to position
  // every frame.
  Vec3 step{0.0f, 0.0f, 0.0f};
  TraceResult floorTrace;
  Md3Model model;
  SoundSource sounds[10];  // 0 pain, 1 death
  int32_t boxIndex = 0;
  float lastPick = 0.0f;
  float yaw = 0.0f;
  uint8_t moving = 0;
  uint8_t dead = 0;
  int32_t health = 100;
};

extern const Vec3 gGorkBoxMin;  // (-15, -24, -15)
extern const Vec3 gGorkBoxMax;  // (15, 32, 15)
