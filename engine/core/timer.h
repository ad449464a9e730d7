#pragma once
// The engine's one time unit (1/1400 s), the frame-time factor, the two clocks that the game
// advances (the menu's and the game's) with the flag that says which one runs, the debounce
// test that every timed action makes on a record of its own.
#include <cstdint>

constexpr double kTimerUnitsPerSecond = 1400.0;

// The flag that says which clock runs, with the two clocks the game advances. Resetting them
// alone leaves the rest of the timer (factor, pass length) as it is.
struct GameClocks {
  uint8_t gameRunning = 0;  // 0 while the menu runs, 1 from the last loading stage on; never cleared
  float gameClock = 0.0f;   // game clock in timer units, advanced by the game's EndFrame
  float menuClock = 0.0f;   // menu clock in timer units, advanced by every menu pass
};

// Everything the timer keeps except its origin (which InitTimer sets and no reset moves). The
// field initialisers are the values the program starts with.
struct TimerState {
  GameClocks clocks;
  float timeFactor = 1000.0f;  // 1000 = normal speed; console "timefactor"
  float frameTime = 0.0f;      // length of the previous main-loop pass, in timer units
};

// The debounce of one timed action (a key, a command's answer, the footsteps): the clock value
// of its last accepted call and the clock it was read on. Each action owns its own, so that no
// other action, and no footstep, restarts its wait. A fresh record is the program's start:
// stamp 0 on the menu clock.
struct Debounce {
  float stamp = 0.0f;
  // Which clock the stamp was read on, and since which reset of the clocks. The game clock
  // starts from its own origin when the game takes over from the menu; a menu-clock stamp
  // kept across that switch would hold the action dead for as long as the menu ran.
  uint32_t clockRun = 0;
};

extern TimerState gTimerState;

// References bound to the record's fields (a constant initialisation: bound before any file's
// dynamic initialisers run).
inline float& gTimeFactor = gTimerState.timeFactor;
inline float& gFrameTime = gTimerState.frameTime;
inline uint8_t& gGameRunning = gTimerState.clocks.gameRunning;
inline float& gGameClock = gTimerState.clocks.gameClock;
inline float& gMenuClock = gTimerState.clocks.menuClock;

void InitTimer();
// Puts a fresh TimerState in place: the game-running flag and clocks, the factor and the pass
// length as at start-up; the timer's origin stays where InitTimer put it. Every Debounce then
// waits as at start-up.
void ResetTimer();
// Puts fresh GameClocks in place: the game-running flag and the two clocks alone. Every
// Debounce then waits as at start-up, its stamp having been read on a clock that started again.
void ResetGameClocks();
double GetTimerTicks();      // timer units since InitTimer (64-bit count underneath)
float GetFrameTimeFactor();  // gTimeFactor / 1000 * gFrameTime
// True when at least t units have passed since debounce's last true answer, on the clock in use
// (the game clock while the game runs, the menu clock before); a true answer restarts its wait.
// A stamp read on the other clock, or before the clocks were reset, counts as taken at this
// clock's start.
bool IntervalElapsed(Debounce& debounce, float t);
// Sets debounce as if its last true answer had come at stamp on the clock in use.
void StampDebounce(Debounce& debounce, float stamp);
