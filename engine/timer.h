#pragma once
// The engine's one time unit (1/1400 s), the frame-time factor, the two clocks that the game
// advances (the menu's and the game's) with the flag that says which one runs, the shared
// debounce test.
#include <cstdint>

constexpr double kTimerUnitsPerSecond = 1400.0;

extern float gTimeFactor;     // 1000 = normal speed; console "timefactor"
extern float gFrameTime;      // length of the previous main-loop pass, in timer units
extern float gIntervalStamp;  // the one stamp that every IntervalElapsed caller shares
extern uint8_t gGameRunning;  // 0 while the menu runs, 1 from the last loading stage on; never cleared
extern float gGameClock;      // game clock in timer units, advanced by the game's EndFrame
extern float gMenuClock;      // menu clock in timer units, advanced by every menu pass

void InitTimer();
// The game-running flag and clocks, the factor, the pass length and the debounce stamp as at
// start-up; the timer's origin stays where InitTimer put it.
void ResetTimer();
double GetTimerTicks();      // timer units since InitTimer (64-bit count underneath)
float GetFrameTimeFactor();  // gTimeFactor / 1000 * gFrameTime
bool IntervalElapsed(float t);
// The game clock starts from its own value: the stamp restarts when the game takes over.
void RestartIntervalStamp();
