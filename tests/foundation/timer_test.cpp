#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/screen_metrics.h"
#include "platform/clock.h"

namespace {

uint64_t gFakeNanos = 0;
uint64_t FakeClock() { return gFakeNanos; }

class TimerTest : public testing::Test {
protected:
  void SetUp() override {
    gFakeNanos = 5'000'000'000ull;
    platform::SetClockSource(FakeClock);
    ResetTimer();
  }
  void TearDown() override { platform::SetClockSource(nullptr); }
};

}  // namespace

TEST_F(TimerTest, CountsFourteenHundredUnitsPerSecond) {
  InitTimer();
  EXPECT_DOUBLE_EQ(GetTimerTicks(), 0.0);
  gFakeNanos += 1'000'000'000ull;
  EXPECT_NEAR(GetTimerTicks(), 1400.0, 1e-9);
  gFakeNanos += 1'000'000ull;  // one millisecond is 1.4 units
  EXPECT_NEAR(GetTimerTicks(), 1401.4, 1e-9);
}

TEST_F(TimerTest, DoesNotWrapAfterSeventeenDays) {
  InitTimer();
  // 40 days: far beyond the 2^31 units that a 32-bit count holds.
  const uint64_t fortyDays = 40ull * 86400ull * 1'000'000'000ull;
  gFakeNanos += fortyDays;
  const double expected = 40.0 * 86400.0 * 1400.0;
  EXPECT_GT(expected, 2147483647.0);
  EXPECT_NEAR(GetTimerTicks(), expected, 1e-3);
}

TEST_F(TimerTest, FrameTimeFactor) {
  struct Case {
    float factor, frame, want;
  } cases[] = {{1000.0f, 23.0f, 23.0f}, {2000.0f, 23.0f, 46.0f}, {0.0f, 23.0f, 0.0f}, {500.0f, 10.0f, 5.0f}};
  for (const Case& c : cases) {
    gTimeFactor = c.factor;
    gFrameTime = c.frame;
    EXPECT_FLOAT_EQ(GetFrameTimeFactor(), c.want) << c.factor << " x " << c.frame;
  }
}

TEST_F(TimerTest, ScreenScalesAndTheirZeroGuard) {
  struct Case {
    int x, y;
    float sx, sy;
  } cases[] = {{1024, 768, 1.0f, 1.0f},
               {640, 480, 0.625f, 0.625f},
               {1280, 1024, 1.25f, 1024.0f / 768.0f},
               {0, 0, 1.0f, 1.0f},
               {-5, 600, 1.0f, 600.0f / 768.0f}};
  for (const Case& c : cases) {
    gScreenWidth = c.x;
    gScreenHeight = c.y;
    EXPECT_EQ(GetScreenWidth(), c.x);
    EXPECT_EQ(GetScreenHeight(), c.y);
    EXPECT_FLOAT_EQ(GetScreenScaleX(), c.sx) << c.x;
    EXPECT_FLOAT_EQ(GetScreenScaleY(), c.sy) << c.y;
  }
}

TEST_F(TimerTest, EachDebounceWaitsOnItsOwnStamp) {
  // Each step: the menu clock, the action asking (one of three records), its interval, the
  // answer. An action's true answer restarts its own wait and no other's.
  Debounce pause, footsteps, scroll;
  struct Step {
    float menuClock;
    Debounce* action;
    float interval;
    bool want;
  } steps[] = {
      {0.0f, &pause, 300.0f, false},  // nothing has passed since the start
      {299.0f, &pause, 300.0f, false},
      {300.0f, &pause, 300.0f, true},      // exactly t: accepted, its stamp becomes 300
      {310.0f, &footsteps, 300.0f, true},  // a stamp taken by another action is not its own
      {320.0f, &pause, 300.0f, false},     // its own wait still runs
      {320.0f, &scroll, 85.0f, true},
      {350.0f, &footsteps, 0.0f, true},  // 0 is always true while the clock has not gone back
      {404.0f, &scroll, 85.0f, false},
      {405.0f, &scroll, 85.0f, true},
      {600.0f, &pause, 300.0f, true},       // 300 after its own stamp, whatever came between
      {599.0f, &pause, 0.0f, false},        // the clock went back behind the stamp
      {600.0f, &footsteps, 300.0f, false},  // 250 after its stamp of 350
  };
  for (const Step& s : steps) {
    gMenuClock = s.menuClock;
    EXPECT_EQ(IntervalElapsed(*s.action, s.interval), s.want) << "clock " << s.menuClock << " interval " << s.interval;
  }
  EXPECT_FLOAT_EQ(pause.stamp, 600.0f);
  EXPECT_FLOAT_EQ(footsteps.stamp, 350.0f);
  EXPECT_FLOAT_EQ(scroll.stamp, 405.0f);
}

TEST_F(TimerTest, GameTakingOverRestartsEveryStamp) {
  Debounce credits, pause;
  gMenuClock = 100000.0f;  // a long time in the menu
  ASSERT_TRUE(IntervalElapsed(credits, 100.0f));
  ASSERT_TRUE(IntervalElapsed(pause, 300.0f));
  gGameRunning = 1;
  gGameClock = 0.0f;
  EXPECT_FALSE(IntervalElapsed(pause, 300.0f));  // a debounced key right at the start waits its time
  gGameClock = 300.0f;
  EXPECT_TRUE(IntervalElapsed(pause, 300.0f));  // not 100000 units as with the menu's stamp
  gGameClock = 650.0f;
  EXPECT_TRUE(IntervalElapsed(pause, 300.0f));
  EXPECT_FALSE(IntervalElapsed(pause, 300.0f));
  // A stamp first asked for long after the switch counts from the game clock's start too.
  gGameClock = 5000.0f;
  EXPECT_TRUE(IntervalElapsed(credits, 100.0f));
  EXPECT_FLOAT_EQ(credits.stamp, 5000.0f);
}

TEST_F(TimerTest, StampDebounceUsesTheClockInUse) {
  Debounce key;
  gMenuClock = 1000.0f;
  StampDebounce(key, gMenuClock);
  EXPECT_FALSE(IntervalElapsed(key, 1.0f));
  gGameRunning = 1;
  gGameClock = 40.0f;
  StampDebounce(key, gGameClock);
  EXPECT_FLOAT_EQ(key.stamp, 40.0f);
  gGameClock = 139.0f;
  EXPECT_FALSE(IntervalElapsed(key, 100.0f)) << "the stamp was read on the game clock: no restart";
  gGameClock = 140.0f;
  EXPECT_TRUE(IntervalElapsed(key, 100.0f));
}

// The game's frame reset puts back the flag and the two clocks alone; the full reset puts back
// everything but the origin, from which the timer goes on counting. Either way every debounce
// waits as at start-up afterwards: its stamp was read on a clock that started again.
TEST_F(TimerTest, EachResetPutsBackItsOwnRecord) {
  InitTimer();
  gFakeNanos += 1'000'000'000ull;
  gGameRunning = 1;
  gGameClock = 300.0f;
  gMenuClock = 200.0f;
  gTimeFactor = 2000.0f;
  gFrameTime = 23.0f;
  Debounce key;
  EXPECT_TRUE(IntervalElapsed(key, 0.0f));  // the stamp moves to the game clock
  gGameClock = 400.0f;
  EXPECT_TRUE(IntervalElapsed(key, 0.0f));

  ResetGameClocks();
  EXPECT_EQ(gGameRunning, 0);
  EXPECT_EQ(gGameClock, 0.0f);
  EXPECT_EQ(gMenuClock, 0.0f);
  EXPECT_EQ(gTimeFactor, 2000.0f);
  EXPECT_EQ(gFrameTime, 23.0f);
  gGameRunning = 1;
  gGameClock = 100.0f;
  EXPECT_FALSE(IntervalElapsed(key, 101.0f)) << "from 0 on the new game clock, not from 400";
  EXPECT_TRUE(IntervalElapsed(key, 100.0f));

  gGameClock = 500.0f;
  ASSERT_TRUE(IntervalElapsed(key, 0.0f));
  ResetTimer();
  EXPECT_EQ(gTimeFactor, 1000.0f);
  EXPECT_EQ(gFrameTime, 0.0f);
  EXPECT_NEAR(GetTimerTicks(), 1400.0, 1e-9) << "the origin stays";
  gGameRunning = 1;
  gGameClock = 100.0f;
  EXPECT_TRUE(IntervalElapsed(key, 100.0f)) << "the stamp of 500 went with the reset";
}
