#include "engine/timer.h"

#include "engine/settings.h"
#include "platform/clock.h"

float gTimeFactor = 1000.0f;
float gFrameTime = 0.0f;
float gIntervalStamp = 0.0f;
uint8_t gGameRunning = 0;
float gGameClock = 0.0f;
float gMenuClock = 0.0f;
int gClientWidth = 0;
int gClientHeight = 0;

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
  gClientWidth = 0;
  gClientHeight = 0;
}

double GetTimerTicks() {
  // 64-bit count underneath: a 32-bit tick count would wrap after about 17 days.
  const int64_t elapsed = static_cast<int64_t>(platform::MonotonicNanos() - gTimerStartNanos);
  return static_cast<double>(elapsed) * (kTimerUnitsPerSecond / 1e9);
}

float GetFrameTimeFactor() { return gTimeFactor / 1000.0f * gFrameTime; }

int GetScreenWidth() { return gScreenWidth; }
int GetScreenHeight() { return gScreenHeight; }

// A size of 0 (no settings file) must not turn into a zero scale that the mouse position is
// later divided by: such a screen is drawn 1:1.
float GetScreenScaleX() { return gScreenWidth > 0 ? gScreenWidth / 1024.0f : 1.0f; }
float GetScreenScaleY() { return gScreenHeight > 0 ? gScreenHeight / 768.0f : 1.0f; }

int GetClientWidth() { return gClientWidth; }
int GetClientHeight() { return gClientHeight; }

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
