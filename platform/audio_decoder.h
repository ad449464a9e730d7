#pragma once
// Sound decoding for cut-scenes: the first audio stream of a film, piece by piece, converted
// to what the mixer plays (16-bit mono at its output rate) whatever the film carries: any
// sample format, planar or not, any number of channels, any rate.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class AudioOpenResult {
  kOk,
  kNotFound,     // the file cannot be opened
  kNoSound,      // a media file without an audio stream
  kUndecodable,  // not a media file we can read, or no decoder for its sound
};

class AudioDecoder {
public:
  AudioDecoder();
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  AudioOpenResult Open(const char* path, int outputRate);
  void Close();

  // The next piece of the sound (never empty) in place of what frames held. False at the end,
  // and on damage that cannot be skipped or a format that cannot be converted: the rest of
  // the sound is then left out.
  bool NextFrames(std::vector<int16_t>& frames);
  // Seconds from the start of the film at which the sound begins; 0 before the first piece.
  double StartSeconds() const;
  // What went wrong when NextFrames stopped before the end of the stream ("" otherwise).
  const char* Problem() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
