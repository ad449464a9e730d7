#pragma once
// The sound mixer itself, without any device: samples (16-bit mono at the output rate) and
// voices that play them. Every sound reserves one voice for its whole life: reserving starts
// it paused at position 0, and resuming, restarting, pausing, levels and looping all act on
// that voice alone, so two sounds never share or steal a voice.
//
// Voice and sample handles carry a generation count: a handle kept after its voice or sample
// was released never reaches the one that took its slot. Every operation on a handle that is
// not live (-1 included) does nothing. The class is not thread-safe: the audio device wrapper
// locks around it.
//
// Besides the voices there is one stream: sound decoded while it plays (a film's), written
// into a ring sized when the stream opens and mixed at full level until it runs dry.
#include <cstdint>
#include <vector>

#include "platform/sample_ring.h"

namespace platform {

class SoundMixer {
public:
  static constexpr int kMaxLevel = 255;

  explicit SoundMixer(int voiceCount);

  // Takes the frames of one sample; returns its handle.
  int AddSample(std::vector<int16_t> frames);
  // Releases a sample and every voice still reserved for it.
  void RemoveSample(int sample);

  // A voice for the sample, paused at position 0, level 255, no loop; -1 when the sample is
  // not live or every voice is reserved.
  int ReserveVoice(int sample);
  void ReleaseVoice(int voice);

  void RestartVoice(int voice);  // back to position 0 and playing
  void SetVoicePaused(int voice, bool paused);
  void SetVoiceLevel(int voice, int level);  // clamped to 0..255
  void SetVoiceLoop(int voice, bool loop);

  // Opening sizes the stream's ring (its only allocation) and restarts its count of frames
  // played; closing silences it at once and drops what was still queued.
  void OpenStream(int capacityFrames);
  void CloseStream();
  bool IsStreamOpen() const { return streamOpen_; }
  int WriteStream(const int16_t* frames, int count);  // frames taken: as many as fit
  int GetStreamSpace() const;
  int GetStreamQueued() const;
  int64_t GetStreamFramesPlayed() const { return streamPlayed_; }  // mixed since it opened

  // Adds every playing voice and the stream into interleaved output frames (each channel gets
  // the same signal) and clamps to the 16-bit range. The output is overwritten, not added to.
  void Mix(int16_t* out, int frames, int channels);

  // State of a voice, for tests and diagnostics. A voice that is not live reads as stopped.
  bool IsVoicePlaying(int voice) const;   // reserved, not paused and not at its end
  int GetVoicePosition(int voice) const;  // frames played
  int GetVoiceLevel(int voice) const;     // -1 when not live
  int GetFreeVoiceCount() const;

private:
  struct Sample {
    std::vector<int16_t> frames;
    uint16_t generation = 0;
    bool live = false;
  };
  struct Voice {
    int sample = -1;  // slot index of the sample
    int position = 0;
    int level = kMaxLevel;
    uint16_t generation = 0;
    bool reserved = false;
    bool paused = true;
    bool loop = false;
  };

  Voice* FindVoice(int voice);
  const Voice* FindVoice(int voice) const;
  const Sample* FindSample(int sample) const;

  std::vector<Sample> samples_;
  std::vector<Voice> voices_;
  uint16_t firstGeneration_ = 0;
  SampleRing stream_;
  bool streamOpen_ = false;
  int64_t streamPlayed_ = 0;
};

}  // namespace platform
