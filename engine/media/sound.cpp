/*
 * Thin layer over the platform mixer shared by SoundEffect and SoundSource. Both load through
 * LoadPausedVoice and free through ReleaseVoice, and each load first releases what the object held
 * before. A SoundEffect plays by unpausing its voice at a level taken from its volume. A
 * SoundSource sets its level from its distance to a listener and then restarts its voice.
 */
#include "engine/media/sound.h"

#include "engine/gl/engine_view.h"
#include "platform/audio.h"

namespace {

// A sample on its own voice, paused at its start; both stay -1 when anything fails.
void LoadPausedVoice(const char* file, bool loop, int& sample, int& channel) {
  sample = platform::LoadAudioSample(file);
  channel = platform::ReserveAudioVoice(sample);
  // A sample without a voice is freed at once, so the object never keeps a sample it cannot play.
  if (channel < 0 && sample >= 0) {  // no free voice: the sample would never be heard
    platform::FreeAudioSample(sample);
    sample = -1;
  }
  if (loop) platform::SetAudioVoiceLoop(channel, true);
}

void ReleaseVoice(int& sample, int& channel) {
  platform::ReleaseAudioVoice(channel);
  platform::FreeAudioSample(sample);
  // Reset to -1 because the next load and the destructor both release again, and they must not
  // hand the mixer ids that were already freed.
  channel = -1;
  sample = -1;
}

}  // namespace

bool InitSoundSystem(int frequency, int voices) { return platform::OpenAudio(frequency, voices); }

void ShutdownSoundSystem() { platform::CloseAudio(); }

void SetChannelVolume(int channel, int level) { platform::SetAudioVoiceLevel(channel, level); }

int DistanceVolumeLevel(float distance) {
  // Example: distance 250 gives f = 0.75 and level 191. A negative distance gives f above 1, which
  // is clamped to level 255.
  float f = 1.0f - distance / 1000.0f;
  if (f > 1.0f) f = 1.0f;
  if (!(f >= 0.0f)) f = 0.0f;  // also a position that is not a number
  return static_cast<int>(f * 255.0f);
}

SoundEffect::~SoundEffect() { Release(); }

void SoundEffect::Release() { ReleaseVoice(sample, channel); }

void SoundEffect::LoadSoundEffect(const char* file, bool loop, int volume_) {
  Release();
  LoadPausedVoice(file, loop, sample, channel);
  volume = volume_;
  platform::SetAudioVoiceLevel(channel, volume);
}

void SoundEffect::PlaySoundEffect() {
  // Volumes of 100 and more come out above the top level of 255 and are clamped there.
  const float level = static_cast<float>(volume / 100) * 275.4f;
  // Example: volume 150 gives 150 / 100 = 1, then 275.4, which is clamped to 255.
  platform::SetAudioVoiceLevel(channel, level >= 255.0f ? 255 : level <= 0.0f ? 0 : static_cast<int>(level));
  platform::SetAudioVoicePaused(channel, false);
}

void SoundEffect::RestartSoundEffect() { platform::RestartAudioVoice(channel); }

void SoundEffect::PauseSoundEffect() { platform::SetAudioVoicePaused(channel, true); }

SoundSource::~SoundSource() { Release(); }

void SoundSource::Release() { ReleaseVoice(sample, channel); }

void SoundSource::LoadSound(const char* file, float x, float y, float z, bool loop, int nominalVolume_) {
  Release();
  LoadPausedVoice(file, loop, sample, channel);
  position = Vec3(x, y, z);
  nominalVolume = nominalVolume_;
}

void SoundSource::SetSoundPosition(float x, float y, float z) { position = Vec3(x, y, z); }

void SoundSource::PlaySound3D() { PlaySound3DFrom(gEngineView.position); }

void SoundSource::PlaySound3DFrom(Vec3 listener) {
  platform::SetAudioVoiceLevel(channel, DistanceVolumeLevel(GetDistance3D(listener, position)));
  // The level is set before the restart, so the sound starts at the level for its distance.
  platform::RestartAudioVoice(channel);
}

void SoundSource::PauseSound() { platform::SetAudioVoicePaused(channel, true); }
