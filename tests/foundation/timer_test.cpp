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

TEST_F(TimerTest, IntervalElapsedSharesOneStamp) {
  // Each step: which clock value the menu shows, which interval is asked, the answer.
  struct Step {
    float menuClock, interval;
    bool want;
  } steps[] = {
      {0.0f, 300.0f, false},                            // nothing has passed since the start
      {299.0f, 300.0f, false}, {300.0f, 300.0f, true},  // exactly t: accepted, the stamp becomes 300
      {350.0f, 0.0f, true},                             // 0 is always true while the clock has not gone back; stamp 350
      {400.0f, 85.0f, false},                           // another caller waits on the same stamp
      {435.0f, 85.0f, true},   {500.0f, 160.0f, false},
      {595.0f, 160.0f, true},  {594.0f, 0.0f, false},  // the clock went back behind the stamp
  };
  for (const Step& s : steps) {
    gMenuClock = s.menuClock;
    EXPECT_EQ(IntervalElapsed(s.interval), s.want) << "clock " << s.menuClock << " interval " << s.interval;
  }
  EXPECT_FLOAT_EQ(gIntervalStamp, 595.0f);
}

TEST_F(TimerTest, GameTakingOverRestartsTheStamp) {
  gMenuClock = 100000.0f;  // a long time in the menu
  ASSERT_TRUE(IntervalElapsed(100.0f));
  gGameRunning = 1;
  gGameClock = 0.0f;
  EXPECT_FALSE(IntervalElapsed(300.0f));  // a debounced key right at the start waits its time
  gGameClock = 300.0f;
  EXPECT_TRUE(IntervalElapsed(300.0f));  // not 100000 units as with the menu's stamp
  gGameClock = 650.0f;
  EXPECT_TRUE(IntervalElapsed(300.0f));
  EXPECT_FALSE(IntervalElapsed(300.0f));
}

TEST_F(TimerTest, RestartIntervalStampUsesTheClockInUse) {
  gMenuClock = 1000.0f;
  RestartIntervalStamp();
  EXPECT_FALSE(IntervalElapsed(1.0f));
  gGameRunning = 1;
  gGameClock = 40.0f;
  RestartIntervalStamp();
  EXPECT_FLOAT_EQ(gIntervalStamp, 40.0f);
  gGameClock = 140.0f;
  EXPECT_TRUE(IntervalElapsed(100.0f));
}

// The game's frame reset puts back the flag and the two clocks alone; the full reset puts back
// everything but the origin, from which the timer goes on counting.
TEST_F(TimerTest, EachResetPutsBackItsOwnRecord) {
  InitTimer();
  gFakeNanos += 1'000'000'000ull;
  gGameRunning = 1;
  gGameClock = 300.0f;
  gMenuClock = 200.0f;
  gTimeFactor = 2000.0f;
  gFrameTime = 23.0f;
  EXPECT_TRUE(IntervalElapsed(0.0f));  // the stamp moves to the game clock
  gGameClock = 400.0f;
  EXPECT_TRUE(IntervalElapsed(0.0f));

  ResetGameClocks();
  EXPECT_EQ(gGameRunning, 0);
  EXPECT_EQ(gGameClock, 0.0f);
  EXPECT_EQ(gMenuClock, 0.0f);
  EXPECT_EQ(gTimeFactor, 2000.0f);
  EXPECT_EQ(gFrameTime, 23.0f);
  EXPECT_EQ(gIntervalStamp, 400.0f);

  ResetTimer();
  EXPECT_EQ(gTimeFactor, 1000.0f);
  EXPECT_EQ(gFrameTime, 0.0f);
  EXPECT_EQ(gIntervalStamp, 0.0f);
  EXPECT_NEAR(GetTimerTicks(), 1400.0, 1e-9) << "the origin stays";
  // The debounce forgot which clock its stamp was on: the game's first use starts it afresh.
  gGameRunning = 1;
  gIntervalStamp = 500.0f;
  gGameClock = 100.0f;
  EXPECT_TRUE(IntervalElapsed(100.0f));
}
