/*
 * Gives the program one monotonic time base: nanoseconds from a source installed with
 * SetClockSource, or else from the steady clock, with the millisecond counters derived from it.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {

uint64_t RealMonotonicNanos() {
  // Zero is the time of the first call, not the start of the process.
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

ClockSource gSource = nullptr;

}  // namespace

uint64_t MonotonicNanos() { return gSource ? gSource() : RealMonotonicNanos(); }

void SetClockSource(ClockSource source) { gSource = source; }

uint64_t TickCountMs() { return MonotonicNanos() / 1000000u; }

uint32_t TimeGetTime() { return static_cast<uint32_t>(TickCountMs()); }

}  // namespace platform
