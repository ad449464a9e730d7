#pragma once
// A ring of 16-bit frames with a capacity fixed when it is sized: one side writes what fits,
// the other reads what is there. Only sizing allocates, so the audio device's thread can
// drain it without ever allocating. Not thread-safe: its owner locks around it.
#include <cstdint>
#include <vector>

namespace platform {

class SampleRing {
public:
  // Empties the ring and gives it room for capacity frames (0 releases the storage).
  void Resize(int capacity);
  void Clear();

  int Capacity() const { return static_cast<int>(frames_.size()); }
  int Queued() const { return count_; }
  int Space() const { return Capacity() - count_; }

  // Copies as many of the frames as fit; returns how many were taken.
  int Write(const int16_t* frames, int count);
  // Moves up to count frames out, oldest first; returns how many were read.
  int Read(int16_t* out, int count);

private:
  std::vector<int16_t> frames_;
  int head_ = 0;   // next frame to read
  int count_ = 0;  // frames waiting
};

}  // namespace platform
