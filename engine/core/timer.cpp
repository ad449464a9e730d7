#include "engine/core/timer.h"

#include "platform/clock.h"

TimerState gTimerState;

namespace {

uint64_t gTimerStartNanos = 0;
// How many times the clocks were put back to 0; counted on past every reset, never reset.
uint32_t gClockResets = 0;

float IntervalClock() { return gGameRunning ? gGameClock : gMenuClock; }

// The clock in use and the reset it runs since, as a Debounce records it: 0 for the menu clock
// of a program that has reset nothing, as a fresh record holds.
uint32_t ClockRun() { return gClockResets * 2u + (gGameRunning ? 1u : 0u); }

}  // namespace

void InitTimer() { gTimerStartNanos = platform::MonotonicNanos(); }

void ResetTimer() {
  gTimerState = TimerState{};
  ++gClockResets;
}

void ResetGameClocks() {
  gTimerState.clocks = GameClocks{};
  ++gClockResets;
}

double GetTimerTicks() {
  // 64-bit count underneath: a 32-bit tick count would wrap after about 17 days.
  const int64_t elapsed = static_cast<int64_t>(platform::MonotonicNanos() - gTimerStartNanos);
  return static_cast<double>(elapsed) * (kTimerUnitsPerSecond / 1e9);
}

float GetFrameTimeFactor() { return gTimeFactor / 1000.0f * gFrameTime; }

bool IntervalElapsed(Debounce& debounce, float t) {
  // First use on this clock: it started at 0 (the game clock when the game took over).
  if (debounce.clockRun != ClockRun()) StampDebounce(debounce, 0.0f);
  const float clock = IntervalClock();
  if (clock - debounce.stamp < t) return false;
  debounce.stamp = clock;
  return true;
}

void StampDebounce(Debounce& debounce, float stamp) {
  debounce.stamp = stamp;
  debounce.clockRun = ClockRun();
}
