#pragma once
// The engine's sound output: our mixer (platform/sound_mixer.h) on the SDL audio device.
// A sound loads its sample, reserves one voice for its whole life (paused at position 0),
// and then resumes, restarts, pauses, sets a 0..255 level or loops that voice.
//
// No audio device is never a failure: when the device cannot be opened the mixer still
// runs without output, so every sound keeps working silently. Before OpenAudio (or after
// CloseAudio) every call is harmless: loads give -1 and the voice calls do nothing.
namespace platform {

// Opens the default output device at the rate given (16-bit stereo) with room for
// voiceCount sounds. False when no device could be opened (the mixer then runs silent).
bool OpenAudio(int frequency, int voiceCount);
void CloseAudio();
bool IsAudioDeviceOpen();
const char* GetAudioDriverName();  // "" without a device

// Loads a WAV file (any format SDL reads) converted to the mixer's format; -1 when the
// file is missing or cannot be decoded, or before OpenAudio.
int LoadAudioSample(const char* path);
void FreeAudioSample(int sample);

int ReserveAudioVoice(int sample);  // -1 when the sample is -1 or no voice is free
void ReleaseAudioVoice(int voice);
void RestartAudioVoice(int voice);  // from the start, playing
void SetAudioVoicePaused(int voice, bool paused);
void SetAudioVoiceLevel(int voice, int level);  // clamped to 0..255
void SetAudioVoiceLoop(int voice, bool loop);

bool IsAudioVoicePlaying(int voice);
int GetAudioVoiceLevel(int voice);  // -1 for a voice that is not live

}  // namespace platform
