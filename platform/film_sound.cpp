/*
 * Plays a film's sound by decoding into a staging buffer on the caller's thread and copying it
 * into the mixer stream as room frees up. Start decodes a first piece to learn when the sound
 * begins and sets the leading silence; Feed then queues that silence, the staged samples and new
 * pieces, in that order, until the stream is full or decoding ends.
 */
#include "platform/film_sound.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio.h"

namespace platform {
namespace {

constexpr int kStreamSeconds = 1;        // how far the decoder may run ahead of the device
constexpr double kMaxLeadSeconds = 600;  // silence before a sound that starts this much later is not a film's

}  // namespace

FilmSound::~FilmSound() { Stop(); }

FilmSoundResult FilmSound::Start(const char* path, double firstPictureSeconds) {
  Stop();
  problem_[0] = '\0';
  const bool device = IsAudioDeviceOpen() && GetAudioFrequency() > 0;
  // Without a device the decoder still opens, at 44100 Hz, so that a film with no sound is told
  // apart from one whose sound cannot be heard.
  rate_ = device ? GetAudioFrequency() : 44100;
  switch (decoder_.Open(path, rate_)) {
    case AudioOpenResult::kOk: break;
    case AudioOpenResult::kNoSound: return FilmSoundResult::kNoSound;
    default: snprintf(problem_, sizeof problem_, "no decoder for its sound"); return FilmSoundResult::kUndecodable;
  }
  if (!device) {
    decoder_.Close();
    return FilmSoundResult::kNoDevice;
  }
  staged_.clear();
  stagedTaken_ = 0;
  if (!decoder_.NextFrames(staged_)) {
    snprintf(problem_, sizeof problem_, "%s", *decoder_.Problem() ? decoder_.Problem() : "a sound without samples");
    decoder_.Close();
    return FilmSoundResult::kUndecodable;
  }
  const double soundStart = decoder_.StartSeconds();
  origin_ = std::min(firstPictureSeconds, soundStart);
  // With the first picture at 0.5 s and the sound at 2.0 s at 48000 Hz, origin_ is 0.5 and
  // silence_ is 1.5 × 48000 = 72000 frames; a sound that starts first gives no silence.
  silence_ = static_cast<int64_t>(std::min(soundStart - origin_, kMaxLeadSeconds) * rate_);
  decoded_ = false;
  if (!OpenAudioStream(rate_ * kStreamSeconds)) {
    decoder_.Close();
    return FilmSoundResult::kNoDevice;
  }
  playing_ = true;
  Feed();
  return FilmSoundResult::kPlaying;
}

void FilmSound::Feed() {
  if (!playing_) return;
  static const int16_t kSilence[1024] = {};
  while (GetAudioStreamSpace() > 0) {
    if (silence_ > 0) {
      // silence_ and stagedTaken_ move by what WriteAudioStream reports it took, so a partial
      // write leaves the rest for the next pass.
      silence_ -= WriteAudioStream(kSilence, static_cast<int>(std::min<int64_t>(silence_, 1024)));
    } else if (stagedTaken_ < staged_.size()) {
      stagedTaken_ += static_cast<size_t>(
          WriteAudioStream(staged_.data() + stagedTaken_, static_cast<int>(staged_.size() - stagedTaken_)));
    } else if (!decoded_) {
      stagedTaken_ = 0;
      if (!decoder_.NextFrames(staged_)) {
        decoded_ = true;
        snprintf(problem_, sizeof problem_, "%s", decoder_.Problem());
      }
    } else {
      break;
    }
  }
}

void FilmSound::Stop() {
  if (!playing_) return;
  CloseAudioStream();
  decoder_.Close();
  playing_ = false;
}

bool FilmSound::Finished() const {
  if (!playing_) return true;
  return decoded_ && silence_ == 0 && stagedTaken_ >= staged_.size() && GetAudioStreamQueued() == 0;
}

double FilmSound::Clock() const {
  return origin_ + static_cast<double>(GetAudioStreamFramesPlayed()) / (rate_ > 0 ? rate_ : 1);
}

}  // namespace platform
