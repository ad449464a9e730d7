#pragma once
// Sounds: SoundEffect plays at a fixed level, SoundSource at a level that falls with its
// distance to the listener (the camera). Each owns one sample and one voice of the mixer for
// its whole life: loading starts the sample paused on its own voice, and playing resumes or
// restarts it there, so different sounds overlap and a restart cuts off only itself.
// A file that cannot be loaded, a full mixer or no audio device all leave a silent sound
// whose operations do nothing.
#include "engine/math/vec3.h"

// Starts the mixer (rate in Hz, number of voices); false when no device could be opened, in
// which case every sound still works, silently.
bool InitSoundSystem(int frequency, int voices);
void ShutdownSoundSystem();

// Sets the level (0..255, clamped) of a sound's voice directly by its channel.
void SetChannelVolume(int channel, int level);

// The level of a SoundSource heard at a distance: 255 x clamp(1 - distance / 1000, 0, 1), truncated.
int DistanceVolumeLevel(float distance);

class SoundEffect {
public:
  int channel = -1;  // the mixer voice kept for life; -1 while silent
  int sample = -1;   // the loaded sample; -1 when the file failed to load
  int volume = 0;    // the level given at load

  SoundEffect() = default;
  ~SoundEffect();
  SoundEffect(const SoundEffect&) = delete;
  SoundEffect& operator=(const SoundEffect&) = delete;

  void LoadSoundEffect(const char* file, bool loop, int volume);
  void PlaySoundEffect();     // resume at (volume / 100) x 275.4, clamped to 255
  void RestartSoundEffect();  // from the start on its own voice
  void PauseSoundEffect();

private:
  void Release();
};

class SoundSource {
public:
  int channel = -1;
  int sample = -1;
  Vec3 position{0.0f, 0.0f, 0.0f};
  int nominalVolume = 0;  // kept with the source; the playing level comes from the distance

  SoundSource() = default;
  ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  void LoadSound(const char* file, float x, float y, float z, bool loop, int nominalVolume);
  void SetSoundPosition(float x, float y, float z);
  void PlaySound3D();                   // from the start, at the level of its distance to the camera
  void PlaySound3DFrom(Vec3 listener);  // the same with the listener given
  void PauseSound();

private:
  void Release();
};
