// The jump record: the arc, the fall and the states between them.
#include <gtest/gtest.h>

#include "game/jump_motion.h"

namespace {

TEST(JumpMotion, StartsIdleWithTheDefaultConstants) {
  const JumpMotion local;
  const JumpMotion* records[] = {&gJumpMotion, &local};
  for (const JumpMotion* jump : records) {
    const JumpMotion& j = *jump;
    EXPECT_EQ(j.gravity, 450.0f);
    EXPECT_EQ(j.jumpSpeed, 100.0f);
    EXPECT_EQ(j.time, 0.0f);
    EXPECT_EQ(j.jumping, 0);
    EXPECT_EQ(j.falling, 0);
    EXPECT_EQ(j.latched, 0);
  }
}

TEST(JumpMotion, ArcThenFall) {
  // h = 100 t - 225 t^2 on top of the constant pull of dt x 450 per step.
  JumpMotion j;
  j.StartJump(1, 50, 3);
  EXPECT_EQ(j.jumping, 1);
  EXPECT_EQ(j.latched, 1);
  EXPECT_EQ(j.start.x, 1.0f);
  EXPECT_EQ(j.start.y, 50.0f);
  EXPECT_EQ(j.start.z, 3.0f);
  struct Step {
    float t;  // time after the step
    float y;  // expected result from y = 50
    int jumping, falling;
  };
  const Step steps[] = {
      {0.1f, 50 - 45 + 7.75f, 1, 0},
      {0.2f, 50 - 45 + 11.0f, 1, 0},
      {0.3f, 50 - 45 + 9.75f, 1, 0},
      {0.4f, 50 - 45 + 4.0f, 1, 0},
      // The arc is below 0 now: falling from this step on, and the fall pulls once more.
      {0.5f, 50 - 45 - 6.25f - 45, 0, 1},
  };
  for (const Step& s : steps) {
    const Vec3 p = j.UpdateJumpMotion(7, 50, 9, 0.1f);
    EXPECT_NEAR(j.time, s.t, 1e-5f);
    EXPECT_NEAR(p.y, s.y, 1e-3f) << "t " << s.t;
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.z, 9.0f);
    EXPECT_EQ(j.jumping, s.jumping) << "t " << s.t;
    EXPECT_EQ(j.falling, s.falling) << "t " << s.t;
  }
  // Falling: twice the pull, the time stands still.
  const Vec3 p = j.UpdateJumpMotion(0, 50, 0, 0.1f);
  EXPECT_NEAR(p.y, 50 - 90.0f, 1e-3f);
  EXPECT_NEAR(j.time, 0.5f, 1e-5f);
}

TEST(JumpMotion, TheArcComesBackToZeroAtFourNinths) {
  const struct {
    float dt;
    int falling;
  } cases[] = {{0.44f, 0}, {0.45f, 1}, {0.5f, 1}};
  for (const auto& c : cases) {
    JumpMotion j;
    j.StartJump(0, 0, 0);
    j.UpdateJumpMotion(0, 0, 0, c.dt);
    EXPECT_EQ(j.falling, c.falling) << c.dt;
    EXPECT_EQ(j.jumping, 1 - c.falling) << c.dt;
  }
}

TEST(JumpMotion, AZeroStepWhileJumpingStillAdvances) {
  JumpMotion j;
  j.StartJump(0, 0, 0);
  const Vec3 p = j.UpdateJumpMotion(0, 10, 0, 0.0f);
  EXPECT_FLOAT_EQ(j.time, 0.0001f);
  EXPECT_NEAR(p.y, 10 + 100 * 0.0001f - 225 * 0.0001f * 0.0001f, 1e-5f);
  // Idle, a zero step changes nothing.
  JumpMotion idle;
  EXPECT_EQ(idle.UpdateJumpMotion(0, 10, 0, 0.0f).y, 10.0f);
  EXPECT_EQ(idle.time, 0.0f);
}

TEST(JumpMotion, StatesAndTheLatch) {
  JumpMotion j;
  j.EndJump();  // idle: nothing
  EXPECT_EQ(j.falling, 0);
  j.LandJump();  // idle: nothing
  j.StartJump(1, 2, 3);
  j.LandJump();  // only a falling jump lands
  EXPECT_EQ(j.jumping, 1);
  j.StartJump(4, 5, 6);  // already jumping
  EXPECT_EQ(j.start.x, 1.0f);
  j.EndJump();
  EXPECT_EQ(j.jumping, 0);
  EXPECT_EQ(j.falling, 1);
  j.StartJump(4, 5, 6);  // falling
  EXPECT_EQ(j.start.x, 1.0f);
  EXPECT_EQ(j.falling, 1);
  j.LandJump();
  EXPECT_EQ(j.falling, 0);
  EXPECT_EQ(j.latched, 0);
  j.UpdateJumpMotion(0, 0, 0, 0.2f);
  j.StartJump(4, 5, 6);  // idle again
  EXPECT_EQ(j.jumping, 1);
  EXPECT_EQ(j.start.x, 4.0f);
  EXPECT_EQ(j.time, 0.0f) << "a new jump starts its own clock";
  // The latch alone keeps a jump from starting.
  JumpMotion latched;
  latched.latched = 1;
  latched.StartJump(1, 1, 1);
  EXPECT_EQ(latched.jumping, 0);
}

}  // namespace
