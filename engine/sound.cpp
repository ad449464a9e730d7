// Placeholder until the mixer lands: every sound is silent.
#include "engine/sound.h"

bool InitSoundSystem(int, int) { return false; }
void SoundEffect::LoadSoundEffect(const char*, bool, int) {}
void SoundEffect::PlaySoundEffect() {}
void SoundEffect::RestartSoundEffect() {}
void SoundEffect::PauseSoundEffect() {}
