#pragma once
// Sounds at a fixed level (SoundEffect), each on its own voice of the mixer.

// Starts the mixer; false when no device could be opened (sounds then stay silent).
bool InitSoundSystem(int frequency, int voices);

class SoundEffect {
public:
  void LoadSoundEffect(const char* file, bool loop, int volume);
  void PlaySoundEffect();
  void RestartSoundEffect();
  void PauseSoundEffect();
};
