#pragma once
// A film's sound played through the mixer's stream while its pictures show, and the clock
// the pictures follow: the film time heard so far, counted from the frames the audio device
// has taken. Decoding happens on the caller's thread (Feed, called often); the device's
// thread only drains the stream, so it never waits for a decoder and never allocates.
#include <cstdint>
#include <vector>

#include "platform/audio_decoder.h"

namespace platform {

enum class FilmSoundResult {
  kPlaying,
  kNoSound,      // the film has no audio stream
  kNoDevice,     // it has one, but there is no audio device to hear it on
  kUndecodable,  // it has one that cannot be decoded or converted
};

class FilmSound {
public:
  FilmSound() = default;
  ~FilmSound();
  FilmSound(const FilmSound&) = delete;
  FilmSound& operator=(const FilmSound&) = delete;

  // Starts the film's first audio stream. The clock begins at the earlier of the first
  // picture's time and the sound's; a sound that begins later is preceded by silence.
  FilmSoundResult Start(const char* path, double firstPictureSeconds);
  // Decodes as much as the stream has room for.
  void Feed();
  // Silent at once; what was queued is dropped.
  void Stop();

  bool IsPlaying() const { return playing_; }
  // Everything decoded has been played (also when the sound broke off on damage).
  bool Finished() const;
  double Clock() const;  // film seconds heard so far
  // Why the sound stopped before its end, or why it could not start ("" when it did not).
  const char* Problem() const { return problem_; }

private:
  AudioDecoder decoder_;
  std::vector<int16_t> staged_;  // decoded, not yet taken by the stream
  size_t stagedTaken_ = 0;
  int64_t silence_ = 0;  // frames of silence still to queue before the sound
  int rate_ = 0;
  double origin_ = 0.0;
  bool decoded_ = false;  // the decoder has given its last piece
  bool playing_ = false;
  char problem_[160] = "";
};

}  // namespace platform
