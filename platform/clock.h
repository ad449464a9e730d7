#pragma once
// One monotonic 64-bit clock behind every timer of the program. Tests may replace the source.
#include <cstdint>

namespace platform {

// Nanoseconds since the process started, from the monotonic clock (or the test's source).
uint64_t MonotonicNanos();

// Replaces the clock source; nullptr restores the real monotonic clock.
using ClockSource = uint64_t (*)();
void SetClockSource(ClockSource source);

// Milliseconds since the process started, 64-bit: never wraps in practice.
uint64_t TickCountMs();

// The 32-bit millisecond counter that wraps after 49.7 days, for code written against one.
uint32_t TimeGetTime();

}  // namespace platform
