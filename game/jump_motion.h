#pragma once
// The height of a jump: a ballistic arc from where it began, then a fall at the gravity rate.
// Idle -> jumping (StartJump) -> falling (the arc comes back to 0, or EndJump) -> idle
// (LandJump). A jump starts only from idle with the latch clear.
#include <cstdint>

#include "engine/math/vec3.h"

class JumpMotion {
public:
  JumpMotion();
  ~JumpMotion();

  void StartJump(float x, float y, float z);
  // The point (x, y, z) moved by one step of dt: down by dt x gravity, plus the arc's height
  // while jumping, and down once more by dt x gravity while falling.
  Vec3 UpdateJumpMotion(float x, float y, float z, float dt);
  void EndJump();
  void LandJump();

  float gravity = 450.0f;
  uint8_t jumping = 0;
  uint8_t falling = 0;
  uint8_t latched = 0;           // set when a jump starts, cleared on landing
  Vec3 start{0.0f, 0.0f, 0.0f};  // where the jump began
  float jumpSpeed = 100.0f;
  float time = 0.0f;  // since the jump began
};

// The camera's one jump record; the player does not jump, so nothing drives it.
extern JumpMotion gJumpMotion;
