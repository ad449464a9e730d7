/*
 * Samples and voices live in slot vectors whose entries are reused; a handle packs the slot with
 * that entry's generation, and every lookup rejects a handle whose generation no longer matches. A
 * voice keeps only its sample's slot index, and RemoveSample releases every voice on that slot, so
 * Mix and IsVoicePlaying index samples_ without checking. Mix sums voices and the stream block by
 * block, moving each voice's position forward as it goes.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// handle = generation << 16 | slot; generations run 1..32767 so that handles stay positive.
constexpr int kSlotBits = 16;
constexpr int kSlotMask = (1 << kSlotBits) - 1;
constexpr uint16_t kMaxGeneration = 0x7FFF;

// Slot 3 with generation 5 gives 5 << 16 | 3 = 327683; generations up to 32767 keep the sign bit
// clear.
int MakeHandle(int slot, uint16_t generation) { return (static_cast<int>(generation) << kSlotBits) | slot; }
int HandleSlot(int handle) { return handle & kSlotMask; }
uint16_t HandleGeneration(int handle) { return static_cast<uint16_t>(handle >> kSlotBits); }

// Wraps 32767 back to 1 and turns 0 into 1, so a generation handed out is never 0.
uint16_t NextGeneration(uint16_t generation) { return generation >= kMaxGeneration ? 1 : generation + 1; }

}  // namespace

// Each mixer starts its generations elsewhere, so a handle kept from an earlier mixer does
// not fit a voice of the next one.
namespace {
uint16_t gGenerationBase = 0;
}  // namespace

SoundMixer::SoundMixer(int voiceCount) : voices_(static_cast<size_t>(std::clamp(voiceCount, 0, kSlotMask))) {
  // Steps of 4099 modulo 32767: the first mixer starts at 4099, the next at 8198.
  gGenerationBase = static_cast<uint16_t>((gGenerationBase + 4099) % kMaxGeneration);
  firstGeneration_ = gGenerationBase;
  for (Voice& voice : voices_) voice.generation = firstGeneration_;
}

int SoundMixer::AddSample(std::vector<int16_t> frames) {
  size_t slot = 0;
  while (slot < samples_.size() && samples_[slot].live) ++slot;
  // No free slot: append one, unless its index would no longer fit in the 16 slot bits.
  if (slot == samples_.size()) {
    if (samples_.size() > static_cast<size_t>(kSlotMask)) return -1;
    samples_.emplace_back();
    samples_.back().generation = firstGeneration_;
  }
  Sample& sample = samples_[slot];
  sample.frames = std::move(frames);
  // Bumped before the handle is made, so handles from the slot's earlier sample stop matching.
  sample.generation = NextGeneration(sample.generation);
  sample.live = true;
  return MakeHandle(static_cast<int>(slot), sample.generation);
}

const SoundMixer::Sample* SoundMixer::FindSample(int sample) const {
  if (sample < 0) return nullptr;
  const size_t slot = static_cast<size_t>(HandleSlot(sample));
  if (slot >= samples_.size()) return nullptr;
  const Sample& found = samples_[slot];
  return found.live && found.generation == HandleGeneration(sample) ? &found : nullptr;
}

void SoundMixer::RemoveSample(int sample) {
  if (!FindSample(sample)) return;
  const int slot = HandleSlot(sample);
  for (Voice& voice : voices_) {
    // Matched by slot alone: the handle was checked above, and a live slot holds only this sample.
    if (voice.reserved && voice.sample == slot) {
      voice.reserved = false;
      voice.sample = -1;
    }
  }
  samples_[static_cast<size_t>(slot)].live = false;
  // Assigning an empty vector frees the frames now; clear() would keep the capacity.
  samples_[static_cast<size_t>(slot)].frames = std::vector<int16_t>();
}

SoundMixer::Voice* SoundMixer::FindVoice(int voice) {
  // The cast back is valid because this overload is only reached on a non-const mixer.
  return const_cast<Voice*>(static_cast<const SoundMixer*>(this)->FindVoice(voice));
}

const SoundMixer::Voice* SoundMixer::FindVoice(int voice) const {
  if (voice < 0) return nullptr;
  const size_t slot = static_cast<size_t>(HandleSlot(voice));
  if (slot >= voices_.size()) return nullptr;
  const Voice& found = voices_[slot];
  return found.reserved && found.generation == HandleGeneration(voice) ? &found : nullptr;
}

int SoundMixer::ReserveVoice(int sample) {
  if (!FindSample(sample)) return -1;
  for (size_t slot = 0; slot < voices_.size(); ++slot) {
    Voice& voice = voices_[slot];
    if (voice.reserved) continue;
    voice.sample = HandleSlot(sample);
    voice.position = 0;
    voice.level = kMaxLevel;
    voice.paused = true;
    voice.loop = false;
    voice.reserved = true;
    voice.generation = NextGeneration(voice.generation);
    return MakeHandle(static_cast<int>(slot), voice.generation);
  }
  return -1;
}

void SoundMixer::ReleaseVoice(int voice) {
  if (Voice* found = FindVoice(voice)) {
    found->reserved = false;
    found->sample = -1;
  }
}

void SoundMixer::RestartVoice(int voice) {
  if (Voice* found = FindVoice(voice)) {
    // This is also how a finished, non-looping voice plays again, since Mix leaves it reserved at
    // its end.
    found->position = 0;
    found->paused = false;
  }
}

void SoundMixer::SetVoicePaused(int voice, bool paused) {
  if (Voice* found = FindVoice(voice)) found->paused = paused;
}

void SoundMixer::SetVoiceLevel(int voice, int level) {
  if (Voice* found = FindVoice(voice)) found->level = std::clamp(level, 0, kMaxLevel);
}

void SoundMixer::SetVoiceLoop(int voice, bool loop) {
  if (Voice* found = FindVoice(voice)) found->loop = loop;
}

void SoundMixer::Mix(int16_t* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  // The device's thread calls this: it sums through a block on the stack and never allocates.
  constexpr int kBlockFrames = 512;
  // 32-bit sums leave headroom: several voices near full scale exceed 16 bits before the clamp
  // below.
  int32_t sum[kBlockFrames];
  for (int done = 0; done < frames; done += kBlockFrames) {
    const int block = std::min(kBlockFrames, frames - done);
    std::fill(sum, sum + block, 0);
    for (Voice& voice : voices_) {
      if (!voice.reserved || voice.paused) continue;
      // A reserved voice always names a live sample, since RemoveSample releases its voices first.
      const std::vector<int16_t>& data = samples_[static_cast<size_t>(voice.sample)].frames;
      const int length = static_cast<int>(data.size());
      if (length == 0) continue;
      int written = 0;
      while (written < block) {
        // A non-looping voice stops at its length and stays there, silent but still reserved; a
        // looping one wraps to 0 within the same block.
        if (voice.position >= length) {
          if (!voice.loop) break;
          voice.position = 0;
        }
        const int run = std::min(block - written, length - voice.position);
        const int16_t* source = data.data() + voice.position;
        int32_t* target = sum + written;
        // Integer scaling by level/255: a sample of 1000 at level 128 adds 1000 * 128 / 255 = 501.
        for (int i = 0; i < run; ++i) target[i] += source[i] * voice.level / kMaxLevel;
        written += run;
        voice.position += run;
      }
    }
    if (streamOpen_) {
      int16_t streamed[kBlockFrames];
      // A ring that runs dry gives fewer frames, leaving the rest of the block to the voices;
      // streamPlayed_ counts only frames actually read.
      const int got = stream_.Read(streamed, block);
      for (int i = 0; i < got; ++i) sum[i] += streamed[i];
      streamPlayed_ += got;
    }
    for (int frame = 0; frame < block; ++frame) {
      // The clamp acts once on the sum: two voices at 30000 give 60000, written as 32767.
      const int16_t value = static_cast<int16_t>(std::clamp(sum[frame], -32768, 32767));
      // Interleaved: with 2 channels, frame n of the block goes to two neighbouring output values.
      for (int channel = 0; channel < channels; ++channel) *out++ = value;
    }
  }
}

void SoundMixer::OpenStream(int capacityFrames) {
  stream_.Resize(capacityFrames);
  streamPlayed_ = 0;
  streamOpen_ = true;
}

void SoundMixer::CloseStream() {
  stream_.Resize(0);
  streamOpen_ = false;
}

int SoundMixer::WriteStream(const int16_t* frames, int count) { return streamOpen_ ? stream_.Write(frames, count) : 0; }

int SoundMixer::GetStreamSpace() const { return streamOpen_ ? stream_.Space() : 0; }

int SoundMixer::GetStreamQueued() const { return streamOpen_ ? stream_.Queued() : 0; }

bool SoundMixer::IsVoicePlaying(int voice) const {
  const Voice* found = FindVoice(voice);
  if (!found || found->paused) return false;
  // A non-looping voice that reached its sample's length reads as stopped although still reserved.
  return found->position < static_cast<int>(samples_[static_cast<size_t>(found->sample)].frames.size());
}

int SoundMixer::GetVoicePosition(int voice) const {
  const Voice* found = FindVoice(voice);
  return found ? found->position : 0;
}

int SoundMixer::GetVoiceLevel(int voice) const {
  const Voice* found = FindVoice(voice);
  return found ? found->level : -1;
}

int SoundMixer::GetFreeVoiceCount() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.reserved; }));
}

}  // namespace platform
