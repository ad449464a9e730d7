#pragma once
// The engine's one time unit (1/1400 s), the frame-time factor, the two clocks that the game
// advances (the menu's and the game's) with the flag that says which one runs, the shared
// debounce test.
#include <cstdint>

constexpr double kTimerUnitsPerSecond = 1400.0;

// The flag that says which clock runs, with the two clocks the game advances. Resetting them
// alone leaves the rest of the timer (factor, pass length, debounce stamp) as it is.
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
  float intervalStamp = 0.0f;  // the one stamp that every IntervalElapsed caller shares
  // Which clock the debounce stamp was last taken on. The game clock starts from its own
  // origin when the game takes over from the menu; a menu-clock stamp kept across that switch
  // would hold every debounced key dead for as long as the menu ran.
  bool stampOnGameClock = false;
};

extern TimerState gTimerState;

// References bound to the record's fields (a constant initialisation: bound before any file's
// dynamic initialisers run).
inline float& gTimeFactor = gTimerState.timeFactor;
inline float& gFrameTime = gTimerState.frameTime;
inline float& gIntervalStamp = gTimerState.intervalStamp;
inline uint8_t& gGameRunning = gTimerState.clocks.gameRunning;
inline float& gGameClock = gTimerState.clocks.gameClock;
inline float& gMenuClock = gTimerState.clocks.menuClock;

void InitTimer();
// Puts a fresh TimerState in place: the game-running flag and clocks, the factor, the pass
// length and the debounce stamp as at start-up; the timer's origin stays where InitTimer put it.
void ResetTimer();
// Puts fresh GameClocks in place: the game-running flag and the two clocks alone.
void ResetGameClocks();
double GetTimerTicks();      // timer units since InitTimer (64-bit count underneath)
float GetFrameTimeFactor();  // gTimeFactor / 1000 * gFrameTime
bool IntervalElapsed(float t);
// The game clock starts from its own value: the stamp restarts when the game takes over.
void RestartIntervalStamp();
