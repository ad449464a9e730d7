#pragma once
// The engine's one time unit (1/1400 s), the frame-time factor, the two clocks that the game
// advances (the menu's and the game's) with the flag that says which one runs, the shared
// debounce test and the virtual 1024 x 768 screen.
#include <cstdint>

constexpr double kTimerUnitsPerSecond = 1400.0;

extern float gTimeFactor;     // 1000 = normal speed; console "timefactor"
extern float gFrameTime;      // length of the previous main-loop pass, in timer units
extern float gIntervalStamp;  // the one stamp that every IntervalElapsed caller shares
extern uint8_t gGameRunning;  // 0 while the menu runs, 1 from the last loading stage on; never cleared
extern float gGameClock;      // game clock in timer units, advanced by the game's EndFrame
extern float gMenuClock;      // menu clock in timer units, advanced by every menu pass
extern int gClientWidth;      // client size from the last WM_SIZE
extern int gClientHeight;

void InitTimer();
// The game-running flag and clocks, the factor, the pass length, the debounce stamp and the
// client size as at start-up; the timer's origin stays where InitTimer put it.
void ResetTimer();
double GetTimerTicks();        // timer units since InitTimer (64-bit count underneath)
float GetFrameTimeFactor();    // gTimeFactor / 1000 * gFrameTime
int GetScreenWidth();          // configured X
int GetScreenHeight();         // configured Y
float GetScreenScaleX();       // X / 1024
float GetScreenScaleY();       // Y / 768
int GetClientWidth();
int GetClientHeight();
bool IntervalElapsed(float t);
// The game clock starts from its own value: the stamp restarts when the game takes over.
void RestartIntervalStamp();
