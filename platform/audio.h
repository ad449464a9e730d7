#pragma once
// The engine's sound output: our mixer (platform/sound_mixer.h) on the SDL audio device.
// A sound loads its sample, reserves one voice for its whole life (paused at position 0),
// and then resumes, restarts, pauses, sets a 0..255 level or loops that voice.
//
// No audio device is never a failure: when the device cannot be opened the mixer still
// runs without output, so every sound keeps working silently. Before OpenAudio (or after
// CloseAudio) every call is harmless: loads give -1 and the voice calls do nothing.
#include <cstdint>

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

// The stream: 16-bit mono frames at the output rate, written while they play (a film's
// sound). Opening gives it a ring of capacityFrames; false without a device, when nothing
// would be heard and its frames would never be played. Closing silences it at once.
bool OpenAudioStream(int capacityFrames);
void CloseAudioStream();
int WriteAudioStream(const int16_t* frames, int count);  // frames taken: as many as fit
int GetAudioStreamSpace();
int GetAudioStreamQueued();
int64_t GetAudioStreamFramesPlayed();  // frames the device has taken since the stream opened
int GetAudioFrequency();               // the output rate; 0 before OpenAudio

bool IsAudioVoicePlaying(int voice);
int GetAudioVoiceLevel(int voice);  // -1 for a voice that is not live

}  // namespace platform
