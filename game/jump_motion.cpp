/*
 * Tracks one jump's height from its flags and elapsed time, on top of the gravity drop applied on
 * every update.
 */
#include "game/jump_motion.h"

JumpMotion::JumpMotion() = default;

JumpMotion::~JumpMotion() = default;

void JumpMotion::StartJump(float x, float y, float z) {
  // The latch stays set until LandJump, so a second StartJump during the rise or the fall does
  // nothing.
  if (jumping || falling || latched) return;
  latched = 1;
  jumping = 1;
  falling = 0;
  start = Vec3(x, y, z);
  time = 0.0f;
}

Vec3 JumpMotion::UpdateJumpMotion(float x, float y, float z, float dt) {
  float height = y - dt * gravity;
  if (jumping) {
    // A zero step would leave the arc where it is for ever.
    if (dt == 0.0f) dt = 0.0001f;
    time += dt;
    // With jumpSpeed 100 and gravity 450, the arc peaks near 11.1 at time 0.22 and comes back to 0
    // at 2 x 100 / 450, about 0.44, where the fall begins.
    const float arc = jumpSpeed * time - gravity * time * time * 0.5f;
    if (arc <= 0.0f) {
      jumping = 0;
      falling = 1;
    }
    height += arc;
  }
  if (falling) height -= dt * gravity;
  return Vec3(x, height, z);
}

void JumpMotion::EndJump() {
  if (!jumping) return;
  jumping = 0;
  falling = 1;
}

void JumpMotion::LandJump() {
  if (!falling) return;
  latched = 0;
  jumping = 0;
  falling = 0;
}
