#include "engine/core/timer.h"

#include "platform/clock.h"

TimerState gTimerState;

namespace {

uint64_t gTimerStartNanos = 0;
bool& gStampOnGameClock = gTimerState.stampOnGameClock;

float IntervalClock() { return gGameRunning ? gGameClock : gMenuClock; }

}  // namespace

void InitTimer() { gTimerStartNanos = platform::MonotonicNanos(); }

void ResetTimer() { gTimerState = TimerState{}; }

void ResetGameClocks() { gTimerState.clocks = GameClocks{}; }

double GetTimerTicks() {
  // 64-bit count underneath: a 32-bit tick count would wrap after about 17 days.
  const int64_t elapsed = static_cast<int64_t>(platform::MonotonicNanos() - gTimerStartNanos);
  return static_cast<double>(elapsed) * (kTimerUnitsPerSecond / 1e9);
}

float GetFrameTimeFactor() { return gTimeFactor / 1000.0f * gFrameTime; }

bool IntervalElapsed(float t) {
  if (gGameRunning && !gStampOnGameClock) {
    // First use since the game took over: the game clock started at 0 then.
    gIntervalStamp = 0.0f;
    gStampOnGameClock = true;
  }
  const float clock = IntervalClock();
  if (clock - gIntervalStamp < t) return false;
  gIntervalStamp = clock;
  return true;
}

void RestartIntervalStamp() {
  gIntervalStamp = IntervalClock();
  gStampOnGameClock = gGameRunning != 0;
}
