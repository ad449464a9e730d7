#include "engine/timer.h"

#include "platform/clock.h"

float gTimeFactor = 1000.0f;
float gFrameTime = 0.0f;
float gIntervalStamp = 0.0f;
uint8_t gGameRunning = 0;
float gGameClock = 0.0f;
float gMenuClock = 0.0f;

namespace {

uint64_t gTimerStartNanos = 0;
// Which clock the debounce stamp was last taken on. The game clock starts from its own
// origin when the game takes over from the menu; a menu-clock stamp kept across that switch
// would hold every debounced key dead for as long as the menu ran.
bool gStampOnGameClock = false;

float IntervalClock() { return gGameRunning ? gGameClock : gMenuClock; }

}  // namespace

void InitTimer() { gTimerStartNanos = platform::MonotonicNanos(); }

void ResetTimer() {
  gGameRunning = 0;
  gGameClock = 0.0f;
  gMenuClock = 0.0f;
  gTimeFactor = 1000.0f;
  gFrameTime = 0.0f;
  gIntervalStamp = 0.0f;
  gStampOnGameClock = false;
}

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
