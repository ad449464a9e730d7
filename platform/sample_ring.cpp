/*
 * Write and Read each copy in at most two runs, split where the storage wraps, and both treat
 * head_ plus count_ frames as the live span.
 */
#include "platform/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace platform {

void SampleRing::Resize(int capacity) {
  frames_.assign(static_cast<size_t>(std::max(capacity, 0)), 0);
  // shrink_to_fit lets Resize(0) hand the memory back rather than keep the old capacity.
  frames_.shrink_to_fit();
  Clear();
}

void SampleRing::Clear() {
  head_ = 0;
  count_ = 0;
}

int SampleRing::Write(const int16_t* frames, int count) {
  if (!frames || count <= 0) return 0;
  const int taken = std::min(count, Space());
  const int capacity = Capacity();
  // The tail wraps past the end: capacity 8, head 6 and count 4 put the next write at 2.
  int tail = capacity > 0 ? (head_ + count_) % capacity : 0;
  for (int done = 0; done < taken;) {
    const int run = std::min(taken - done, capacity - tail);
    memcpy(frames_.data() + tail, frames + done, static_cast<size_t>(run) * sizeof(int16_t));
    done += run;
    tail = (tail + run) % capacity;
  }
  count_ += taken;
  return taken;
}

int SampleRing::Read(int16_t* out, int count) {
  if (!out || count <= 0) return 0;
  const int taken = std::min(count, count_);
  const int capacity = Capacity();
  for (int done = 0; done < taken;) {
    const int run = std::min(taken - done, capacity - head_);
    memcpy(out + done, frames_.data() + head_, static_cast<size_t>(run) * sizeof(int16_t));
    done += run;
    head_ = (head_ + run) % capacity;
  }
  count_ -= taken;
  // An emptied ring restarts at 0, so the next write starts in one run.
  if (count_ == 0) head_ = 0;
  return taken;
}

}  // namespace platform
