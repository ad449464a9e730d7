// The mixer as plain logic: voices, levels, restart, loop, summing and handles.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/sound_mixer.h"

// Counts the allocations of this program: the device's thread must never allocate in a mix.
namespace {
// Counts every allocation made through the replaced global operator new in this test binary; the
// tests compare it before and after mixing.
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces the global operator new for the whole binary. A zero-size request asks malloc for one
// byte, so a null from malloc(0) is not taken as failure and thrown as bad_alloc.
void* operator new(size_t size) {
  ++gAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // it is our own new that used malloc
// Memory from the replaced new comes from malloc, so both forms of delete release it with free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

using platform::SoundMixer;

namespace {

// Every frame holds a distinct value, start + i, so an output value shows which frame was played;
// for example, Ramp(100) holds 1000 to 1099.
std::vector<int16_t> Ramp(int count, int start = 1000) {
  std::vector<int16_t> frames(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) frames[static_cast<size_t>(i)] = static_cast<int16_t>(start + i);
  return frames;
}

std::vector<int16_t> Constant(int count, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(count), value);
}

// Mixes frames stereo frames and returns the left channel (checking both are equal).
std::vector<int16_t> MixLeft(SoundMixer& mixer, int frames) {
  // The buffer is prefilled with 12345, so any frame Mix leaves unwritten shows up instead of
  // passing for silence.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2u, 12345);
  mixer.Mix(out.data(), frames, 2);
  std::vector<int16_t> left(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // Mono samples must come out the same on both channels of each stereo frame.
    EXPECT_EQ(out[static_cast<size_t>(i) * 2u], out[static_cast<size_t>(i) * 2u + 1u]) << "frame " << i;
    left[static_cast<size_t>(i)] = out[static_cast<size_t>(i) * 2u];
  }
  return left;
}

}  // namespace

TEST(Mixer, ReservedVoiceIsSilentAndStaysAtTheStart) {
  SoundMixer mixer(4);
  // ReserveVoice only claims a voice for the sample and does not start it. The mix stays silent,
  // the position stays 0, and the level defaults to 255.
  const int voice = mixer.ReserveVoice(mixer.AddSample(Ramp(100)));
  ASSERT_GE(voice, 0);
  EXPECT_FALSE(mixer.IsVoicePlaying(voice));
  for (int16_t value : MixLeft(mixer, 64)) EXPECT_EQ(value, 0);
  EXPECT_EQ(mixer.GetVoicePosition(voice), 0);
  EXPECT_EQ(mixer.GetVoiceLevel(voice), 255);
}

TEST(Mixer, ResumedVoicePlaysAtItsLevel) {
  for (int level : {255, 127, 85, 1, 0}) {
    SoundMixer mixer(2);
    const std::vector<int16_t> ramp = Ramp(50, -20000);
    const int voice = mixer.ReserveVoice(mixer.AddSample(ramp));
    mixer.SetVoiceLevel(voice, level);
    mixer.SetVoicePaused(voice, false);
    const std::vector<int16_t> left = MixLeft(mixer, 60);
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(left[static_cast<size_t>(i)], ramp[static_cast<size_t>(i)] * level / 255) << level;
    // Past the 50-frame sample the output is silent, and the voice no longer reports playing.
    for (int i = 50; i < 60; ++i) EXPECT_EQ(left[static_cast<size_t>(i)], 0) << "after the end";
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
  }
}

TEST(Mixer, LevelsAreClamped) {
  SoundMixer mixer(1);
  const int voice = mixer.ReserveVoice(mixer.AddSample(Ramp(4)));
  // Levels clamp to 0 through 255, even for values far outside that range.
  const int cases[][2] = {{275, 255}, {256, 255}, {255, 255}, {0, 0}, {-1, 0}, {-100000, 0}, {1 << 30, 255}};
  for (const auto& c : cases) {
    mixer.SetVoiceLevel(voice, c[0]);
    EXPECT_EQ(mixer.GetVoiceLevel(voice), c[1]) << c[0];
  }
}

TEST(Mixer, PauseHoldsThePositionAndRestartGoesBackToTheStart) {
  SoundMixer mixer(1);
  const std::vector<int16_t> ramp = Ramp(100);
  const int voice = mixer.ReserveVoice(mixer.AddSample(ramp));
  mixer.SetVoicePaused(voice, false);
  // Playing 30 frames leaves the position at 30. Pausing holds it there while the mix is silent,
  // and resuming plays ramp[30] next.
  MixLeft(mixer, 30);
  mixer.SetVoicePaused(voice, true);
  for (int16_t value : MixLeft(mixer, 10)) EXPECT_EQ(value, 0);
  EXPECT_EQ(mixer.GetVoicePosition(voice), 30);
  mixer.SetVoicePaused(voice, false);
  EXPECT_EQ(MixLeft(mixer, 1)[0], ramp[30]);
  mixer.RestartVoice(voice);
  const std::vector<int16_t> again = MixLeft(mixer, 3);
  EXPECT_EQ(again[0], ramp[0]);
  EXPECT_EQ(again[2], ramp[2]);
  // A finished sound restarts too.
  MixLeft(mixer, 200);
  EXPECT_FALSE(mixer.IsVoicePlaying(voice));
  mixer.RestartVoice(voice);
  EXPECT_TRUE(mixer.IsVoicePlaying(voice));
  EXPECT_EQ(MixLeft(mixer, 1)[0], ramp[0]);
}

TEST(Mixer, TwoSoundsAreSummedAndClamped) {
  SoundMixer mixer(4);
  const int a = mixer.ReserveVoice(mixer.AddSample(Constant(10, 1000)));
  const int b = mixer.ReserveVoice(mixer.AddSample(Constant(5, 3000)));
  const int loud = mixer.ReserveVoice(mixer.AddSample(Constant(20, 30000)));
  mixer.RestartVoice(a);
  mixer.RestartVoice(b);
  std::vector<int16_t> left = MixLeft(mixer, 12);
  // a (1000 for 10 frames) and b (3000 for 5) sum to 4000 while both play, then give 1000, then 0
  // at frame 10 once both have ended.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(left[static_cast<size_t>(i)], 4000);
  for (int i = 5; i < 10; ++i) EXPECT_EQ(left[static_cast<size_t>(i)], 1000);
  EXPECT_EQ(left[10], 0);
  // Two loud sounds clip at the top of the range instead of wrapping round.
  mixer.RestartVoice(a);
  mixer.RestartVoice(loud);
  left = MixLeft(mixer, 2);
  // 1000 + 30000 = 31000 still fits in 16 bits.
  EXPECT_EQ(left[0], 31000);
  mixer.SetVoicePaused(a, true);
  const int second = mixer.ReserveVoice(mixer.AddSample(Constant(20, 30000)));
  mixer.RestartVoice(second);
  // 30000 + 30000 = 60000 clamps to 32767; wrapped to 16 bits it would read -5536.
  EXPECT_EQ(MixLeft(mixer, 1)[0], 32767);
}

TEST(Mixer, LoopingVoiceWrapsAndAnOtherDoesNot) {
  SoundMixer mixer(2);
  const std::vector<int16_t> ramp = Ramp(7);
  const int voice = mixer.ReserveVoice(mixer.AddSample(ramp));
  mixer.SetVoiceLoop(voice, true);
  mixer.RestartVoice(voice);
  // 38 frames are five passes of the 7-frame ramp plus 3 more, with each frame equal to ramp[i %
  // 7]. The voice is still playing afterwards.
  const std::vector<int16_t> left = MixLeft(mixer, 7 * 5 + 3);
  for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i], ramp[i % 7]) << i;
  EXPECT_TRUE(mixer.IsVoicePlaying(voice));
  mixer.SetVoiceLoop(voice, false);
  const std::vector<int16_t> tail = MixLeft(mixer, 10);
  // With looping turned off at position 3, frames 3 to 6 play as tail[0] to tail[3], and silence
  // follows from tail[4].
  EXPECT_EQ(tail[3], ramp[6]);
  EXPECT_EQ(tail[4], 0);
}

TEST(Mixer, EverySoundKeepsItsOwnVoiceAndAFullMixerLeavesTheRestSilent) {
  SoundMixer mixer(3);
  const int sample = mixer.AddSample(Constant(100, 100));
  const int v1 = mixer.ReserveVoice(sample);
  const int v2 = mixer.ReserveVoice(sample);
  const int v3 = mixer.ReserveVoice(sample);
  EXPECT_NE(v1, v2);
  EXPECT_NE(v2, v3);
  // Three reservations fill a three-voice mixer.
  EXPECT_EQ(mixer.GetFreeVoiceCount(), 0);
  // Out of voices: no voice, and nothing playing is taken over.
  mixer.RestartVoice(v1);
  const int none = mixer.ReserveVoice(sample);
  EXPECT_EQ(none, -1);
  // Every call with the -1 handle is ignored.
  mixer.RestartVoice(none);
  mixer.SetVoicePaused(none, false);
  mixer.SetVoiceLevel(none, 255);
  mixer.SetVoiceLoop(none, true);
  mixer.ReleaseVoice(none);
  // Only v1 was started, so the mix gives 100, not the 300 of all three voices, and v1 keeps
  // playing.
  EXPECT_EQ(MixLeft(mixer, 1)[0], 100);
  EXPECT_TRUE(mixer.IsVoicePlaying(v1));
  EXPECT_FALSE(mixer.IsVoicePlaying(v2));
}

TEST(Mixer, StaleHandlesReachNothing) {
  SoundMixer mixer(1);
  const int sample = mixer.AddSample(Constant(100, 100));
  const int old = mixer.ReserveVoice(sample);
  mixer.ReleaseVoice(old);
  const int fresh = mixer.ReserveVoice(sample);
  ASSERT_GE(fresh, 0);
  // With a single slot, the fresh reservation reuses that slot yet gets a different handle, so a
  // handle identifies more than the slot.
  EXPECT_NE(fresh, old);
  mixer.RestartVoice(old);  // the released handle must not start the voice that took its slot
  EXPECT_FALSE(mixer.IsVoicePlaying(fresh));
  // A released handle reads level -1.
  EXPECT_EQ(mixer.GetVoiceLevel(old), -1);
  // Negative, huge and out-of-range handles are all ignored. Passed to ReserveVoice as sample ids,
  // they reserve nothing.
  for (int bad : {-1, -2, 0x7FFFFFFF, 5}) {
    mixer.RestartVoice(bad);
    mixer.SetVoiceLevel(bad, 3);
    EXPECT_EQ(mixer.ReserveVoice(bad), -1) << "not a sample";
  }
  EXPECT_FALSE(mixer.IsVoicePlaying(fresh));
}

TEST(Mixer, RemovingASampleReleasesItsVoices) {
  SoundMixer mixer(2);
  const int sample = mixer.AddSample(Constant(100, 100));
  const int voice = mixer.ReserveVoice(sample);
  mixer.RestartVoice(voice);
  // Removing a sample also releases its voices, even one that is playing. Both voices are then
  // free, the mix is silent, and the sample's id reserves nothing.
  mixer.RemoveSample(sample);
  EXPECT_EQ(mixer.GetFreeVoiceCount(), 2);
  EXPECT_EQ(MixLeft(mixer, 4)[0], 0);
  EXPECT_EQ(mixer.ReserveVoice(sample), -1);
  // An empty sample plays as silence, even looping.
  const int empty = mixer.ReserveVoice(mixer.AddSample({}));
  mixer.SetVoiceLoop(empty, true);
  mixer.RestartVoice(empty);
  // Restarted and looping, the zero-length sample still yields 0 for all 4 frames.
  EXPECT_EQ(MixLeft(mixer, 4)[3], 0);
}

TEST(Mixer, HandlesOfAnEarlierMixerReachNothing) {
  SoundMixer first(2);
  const int old = first.ReserveVoice(first.AddSample(Constant(10, 100)));
  SoundMixer second(2);
  const int sample = second.AddSample(Constant(10, 100));
  const int fresh = second.ReserveVoice(sample);
  // The first reservations of the two mixers get different handles. Restarting the first mixer's
  // handle on the second leaves the second's voice stopped.
  EXPECT_NE(old, fresh);
  second.RestartVoice(old);
  EXPECT_FALSE(second.IsVoicePlaying(fresh));
}

TEST(Mixer, MixingAllocatesNothing) {
  SoundMixer mixer(4);
  const int looping = mixer.ReserveVoice(mixer.AddSample(Ramp(300)));
  const int once = mixer.ReserveVoice(mixer.AddSample(Constant(6000, 7)));
  mixer.SetVoiceLoop(looping, true);
  mixer.RestartVoice(looping);
  mixer.RestartVoice(once);
  std::vector<int16_t> out(4096u * 2u);
  // The counter is read after all setup, so only allocations made during the two Mix calls count.
  const long before = gAllocations.load();
  mixer.Mix(out.data(), 4096, 2);
  mixer.Mix(out.data(), 1000, 2);
  EXPECT_EQ(gAllocations.load(), before);
  // Blocks join without a seam: frame 4096 + 1000 of the loop and of the constant.
  EXPECT_EQ(out[999u * 2u], static_cast<int16_t>(1000 + (4096 + 999) % 300 + 7));
}

TEST(MixerStream, PlaysWhatWasWrittenAfterTheVoicesAndCountsIt) {
  SoundMixer mixer(2);
  const int voice = mixer.ReserveVoice(mixer.AddSample(Constant(100, 10)));
  mixer.RestartVoice(voice);
  EXPECT_EQ(mixer.WriteStream(Ramp(4).data(), 4), 0);  // not open: nothing is taken
  // The ring holds 8 frames.
  mixer.OpenStream(8);
  const std::vector<int16_t> ramp = Ramp(12);
  EXPECT_EQ(mixer.WriteStream(ramp.data(), 12), 8);  // only what fits
  EXPECT_EQ(mixer.GetStreamQueued(), 8);
  EXPECT_EQ(mixer.GetStreamSpace(), 0);
  const std::vector<int16_t> left = MixLeft(mixer, 10);
  // Stream frames are added on top of the voice's constant 10.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(left[static_cast<size_t>(i)], 1000 + i + 10) << i;
  EXPECT_EQ(left[8], 10);  // run dry: the voices go on alone
  EXPECT_EQ(mixer.GetStreamFramesPlayed(), 8);
  // Writing wraps round the ring without a seam.
  EXPECT_EQ(mixer.WriteStream(ramp.data() + 8, 4), 4);
  // Eight frames are queued again, so only 4 of the 6 fit. They play after 1008 to 1011 as 1000 to
  // 1003.
  EXPECT_EQ(mixer.WriteStream(ramp.data(), 6), 4);
  const std::vector<int16_t> next = MixLeft(mixer, 8);
  EXPECT_EQ(next[0], 1008 + 10);
  EXPECT_EQ(next[3], 1011 + 10);
  EXPECT_EQ(next[4], 1000 + 10);
  EXPECT_EQ(next[7], 1003 + 10);
  // The played counter counts stream frames taken, 8 + 8 = 16, not all 18 mixed frames.
  EXPECT_EQ(mixer.GetStreamFramesPlayed(), 16);
}

TEST(MixerStream, ClosingSilencesItAtOnceAndReopeningStartsAfresh) {
  SoundMixer mixer(1);
  mixer.OpenStream(1000);
  EXPECT_EQ(mixer.WriteStream(Constant(1000, 500).data(), 1000), 1000);
  EXPECT_EQ(MixLeft(mixer, 4)[3], 500);
  // Closing drops the 996 frames still queued (1000 written, 4 played) at once.
  mixer.CloseStream();
  EXPECT_FALSE(mixer.IsStreamOpen());
  for (int16_t value : MixLeft(mixer, 16)) EXPECT_EQ(value, 0);
  EXPECT_EQ(mixer.GetStreamQueued(), 0);
  mixer.OpenStream(10);
  // Reopening resets the played counter, and the free space is the new size.
  EXPECT_EQ(mixer.GetStreamFramesPlayed(), 0);
  EXPECT_EQ(mixer.GetStreamSpace(), 10);
  for (int16_t value : MixLeft(mixer, 4)) EXPECT_EQ(value, 0);  // opened empty: silent
}

TEST(MixerStream, LoudStreamAndVoicesAreClamped) {
  SoundMixer mixer(1);
  const int voice = mixer.ReserveVoice(mixer.AddSample(Constant(10, 30000)));
  mixer.RestartVoice(voice);
  mixer.OpenStream(10);
  mixer.WriteStream(Constant(2, 30000).data(), 2);
  // The voice's 30000 plus the stream's 30000 clamps to 32767.
  EXPECT_EQ(MixLeft(mixer, 1)[0], 32767);
}

TEST(MixerStream, MixingTheStreamAllocatesNothing) {
  SoundMixer mixer(1);
  mixer.OpenStream(5000);
  const std::vector<int16_t> ramp = Ramp(5000, 0);
  std::vector<int16_t> out(3000u * 2u);
  const long before = gAllocations.load();
  // The write fills the 5000-frame ring exactly. The first Mix plays 0 to 2999 and frees 3000
  // frames, so the second write fits whole by wrapping to the front.
  mixer.WriteStream(ramp.data(), 5000);
  mixer.Mix(out.data(), 3000, 2);
  mixer.WriteStream(ramp.data(), 3000);
  mixer.Mix(out.data(), 3000, 2);
  EXPECT_EQ(gAllocations.load(), before);
  // The second Mix plays the remaining 3000 to 4999 in frames 0 to 1999, then the second write's
  // values from 0 at frame 2000.
  EXPECT_EQ(out[0], 3000);  // where the first write left off
  EXPECT_EQ(out[1999u * 2u], 4999);
  EXPECT_EQ(out[2000u * 2u], 0);  // the second write, after the ring wrapped
}
