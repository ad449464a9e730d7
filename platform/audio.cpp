#include "platform/audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/sound_mixer.h"

namespace platform {
namespace {

constexpr int kOutputChannels = 2;

// Never destroyed by the runtime: sounds held in global objects release their voices from
// their destructors at exit, after this file's statics might already be gone.
SoundMixer* gMixer = nullptr;
// 0 means no device: MixerLock then locks nothing, and no callback can be running.
SDL_AudioDeviceID gDevice = 0;
int gFrequency = 0;
bool gSubsystemStarted = false;
std::string gDriverName;

// Runs with the device lock held by SDL, so it uses gMixer directly. It is installed only after
// gMixer exists, and the device is closed before gMixer is deleted. Frames are bytes over 4 (2
// bytes × 2 channels): a 4096-byte buffer gives 1024 frames.
void MixCallback(void*, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(sizeof(int16_t) * kOutputChannels);
  gMixer->Mix(reinterpret_cast<int16_t*>(stream), frames, kOutputChannels);
}

// Holds the device's lock while the mixer is touched from the engine's thread.
class MixerLock {
public:
  MixerLock() {
    if (gDevice) SDL_LockAudioDevice(gDevice);
  }
  ~MixerLock() {
    if (gDevice) SDL_UnlockAudioDevice(gDevice);
  }
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;
};

// Decodes a WAV file into 16-bit mono frames at the output rate.
bool DecodeWav(const char* path, std::vector<int16_t>& frames) {
  // Read through the file layer, which opens regular files only (a named pipe would block).
  std::vector<unsigned char> bytes;
  // The size is held to INT32_MAX because SDL_RWFromConstMem takes an int length.
  if (!path || !ReadWholeFile(path, bytes) || bytes.size() > INT32_MAX) return false;
  SDL_AudioSpec source;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // With freesrc set to 1, SDL_LoadWAV_RW closes the stream whether it succeeds or fails.
  if (!stream || !SDL_LoadWAV_RW(stream, 1, &source, &buffer, &length)) return false;

  SDL_AudioCVT cvt;
  // gFrequency is set here, because LoadAudioSample only calls this once a mixer exists, and
  // OpenAudio sets the rate before it creates the mixer.
  if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS, 1, gFrequency) < 0) {
    SDL_FreeWAV(buffer);
    return false;
  }
  // Whole frames of the source only: a truncated last frame would be read past its end.
  const Uint32 sourceFrameBytes = (SDL_AUDIO_BITSIZE(source.format) / 8u) * source.channels;
  if (sourceFrameBytes == 0) {
    SDL_FreeWAV(buffer);
    return false;
  }
  // For example, 16-bit stereo has 4-byte frames, so a length of 1001 becomes 1000.
  length -= length % sourceFrameBytes;
  const int growth = cvt.len_mult > 0 ? cvt.len_mult : 1;
  // SDL's converter needs len × len_mult bytes of room; this keeps that size, plus the two extra
  // bytes, within int.
  if (length > static_cast<Uint32>(INT32_MAX / growth) - sizeof(int16_t)) {  // the converter counts in int
    SDL_FreeWAV(buffer);
    return false;
  }
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(growth) + sizeof(int16_t));
  if (length > 0) memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  // When cvt.needed is 0 the WAV is already 16-bit mono at the output rate, and the copied bytes
  // are used as they are.
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
  const int convertedBytes = cvt.needed ? cvt.len_cvt : cvt.len;
  // One int16 per mono frame, so the frame count is the converted bytes over 2.
  frames.resize(static_cast<size_t>(convertedBytes) / sizeof(int16_t));
  if (!frames.empty()) memcpy(frames.data(), work.data(), frames.size() * sizeof(int16_t));
  return true;
}

}  // namespace

bool OpenAudio(int frequency, int voiceCount) {
  CloseAudio();
  // A rate of 0 or less becomes 44100.
  gFrequency = frequency > 0 ? frequency : 44100;
  gMixer = new SoundMixer(voiceCount);

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "audio: no sound (%s)\n", SDL_GetError());
    return false;
  }
  gSubsystemStarted = true;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = gFrequency;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  // Each callback asks for 1024 frames.
  want.samples = 1024;
  want.callback = MixCallback;
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's format is fixed.
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!gDevice) {
    fprintf(stderr, "audio: no sound device (%s)\n", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  gDriverName = driver ? driver : "";
  // Devices open paused. Unpausing starts the callbacks only once the mixer and the driver name
  // are set.
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

// The device is closed before the mixer is deleted, so no callback can run against a freed mixer.
void CloseAudio() {
  if (gDevice) {
    SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
  }
  if (gSubsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSubsystemStarted = false;
  }
  delete gMixer;
  gMixer = nullptr;
  gDriverName.clear();
}

bool IsAudioDeviceOpen() { return gDevice != 0; }

const char* GetAudioDriverName() { return gDriverName.c_str(); }

int LoadAudioSample(const char* path) {
  if (!gMixer || !path) return -1;
  std::vector<int16_t> frames;
  // The file is read and converted without the lock, so the mix is not held up; only AddSample
  // takes it.
  if (!DecodeWav(path, frames)) return -1;
  MixerLock lock;
  return gMixer->AddSample(std::move(frames));
}

void FreeAudioSample(int sample) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->RemoveSample(sample);
}

int ReserveAudioVoice(int sample) {
  if (!gMixer) return -1;
  MixerLock lock;
  return gMixer->ReserveVoice(sample);
}

void ReleaseAudioVoice(int voice) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->ReleaseVoice(voice);
}

void RestartAudioVoice(int voice) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->RestartVoice(voice);
}

void SetAudioVoicePaused(int voice, bool paused) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->SetVoicePaused(voice, paused);
}

void SetAudioVoiceLevel(int voice, int level) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->SetVoiceLevel(voice, level);
}

void SetAudioVoiceLoop(int voice, bool loop) {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->SetVoiceLoop(voice, loop);
}

bool OpenAudioStream(int capacityFrames) {
  if (!gMixer || !gDevice || capacityFrames <= 0) return false;
  MixerLock lock;
  gMixer->OpenStream(capacityFrames);
  return true;
}

void CloseAudioStream() {
  if (!gMixer) return;
  MixerLock lock;
  gMixer->CloseStream();
}

int WriteAudioStream(const int16_t* frames, int count) {
  if (!gMixer) return 0;
  MixerLock lock;
  return gMixer->WriteStream(frames, count);
}

int GetAudioStreamSpace() {
  if (!gMixer) return 0;
  MixerLock lock;
  return gMixer->GetStreamSpace();
}

int GetAudioStreamQueued() {
  if (!gMixer) return 0;
  MixerLock lock;
  return gMixer->GetStreamQueued();
}

int64_t GetAudioStreamFramesPlayed() {
  if (!gMixer) return 0;
  MixerLock lock;
  return gMixer->GetStreamFramesPlayed();
}

// CloseAudio leaves gFrequency as it was, so whether the mixer exists decides the answer.
int GetAudioFrequency() { return gMixer ? gFrequency : 0; }

bool IsAudioVoicePlaying(int voice) {
  if (!gMixer) return false;
  MixerLock lock;
  return gMixer->IsVoicePlaying(voice);
}

int GetAudioVoiceLevel(int voice) {
  if (!gMixer) return -1;
  MixerLock lock;
  return gMixer->GetVoiceLevel(voice);
}

}  // namespace platform
