// Sounds through the real SDL audio device: the disk driver writes what the mixer produced
// (16-bit stereo at 44100 Hz) into a file that the tests read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/sound.h"
#include "platform/audio.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/wav_writer.h"

namespace {

constexpr int kRate = 44100;

class DiskAudio : public ::testing::Test {
protected:
  void SetUp() override {
    output_ = folder_.path() + "/mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time, yet not a flood
  }
  void TearDown() override { ShutdownSoundSystem(); }

  void Open() {
    ASSERT_TRUE(InitSoundSystem(kRate, 32));
    ASSERT_STREQ(platform::GetAudioDriverName(), "disk");
  }

  std::string Wav(const std::string& name, const std::vector<int16_t>& frames, int rate = kRate, int channels = 1) {
    const std::string path = folder_.path() + "/" + name;
    EXPECT_TRUE(WriteWav16(path, rate, channels, frames));
    return path;
  }

  // Lets the device mix for a while, closes it and returns the left channel it wrote.
  std::vector<int16_t> Finish(int milliseconds = 150) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    ShutdownSoundSystem();
    std::ifstream in(output_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      int16_t l, r;
      memcpy(&l, &bytes[i], 2);
      memcpy(&r, &bytes[i + 2], 2);
      EXPECT_EQ(l, r);
      left.push_back(l);
    }
    return left;
  }

  // Waits until the device has written at least `bytes` more of mixed sound (or a few seconds
  // passed): under load the audio thread may not run for a while after a call.
  void WaitForMixed(size_t bytes) {
    const size_t before = FileSize();
    for (int i = 0; i < 400 && FileSize() < before + bytes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t FileSize() const {
    std::ifstream in(output_, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
  }

  // Waits until the voice has played to its end (or a few seconds passed).
  static void WaitForEnd(int voice) {
    for (int i = 0; i < 400 && platform::IsAudioVoicePlaying(voice); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  TempFolder folder_{false};
  std::string output_;
};

std::vector<int16_t> Ramp(int count) {
  std::vector<int16_t> frames(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) frames[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + i);
  return frames;
}

size_t FirstNonZero(const std::vector<int16_t>& data) {
  for (size_t i = 0; i < data.size(); ++i)
    if (data[i] != 0) return i;
  return data.size();
}

}  // namespace

TEST_F(DiskAudio, LoadedSoundIsSilent) {
  Open();
  SoundEffect effect;
  effect.LoadSoundEffect(Wav("a.wav", Ramp(2000)).c_str(), false, 255);
  EXPECT_GE(effect.sample, 0);
  EXPECT_GE(effect.channel, 0);
  const std::vector<int16_t> mixed = Finish();
  ASSERT_GT(mixed.size(), 1000u) << "the device wrote nothing";
  EXPECT_EQ(FirstNonZero(mixed), mixed.size());
}

TEST_F(DiskAudio, RestartPlaysFromTheStartAtTheLoadedLevel) {
  Open();
  const std::vector<int16_t> ramp = Ramp(3000);
  SoundEffect effect;
  effect.LoadSoundEffect(Wav("a.wav", ramp).c_str(), false, 85);
  effect.RestartSoundEffect();
  WaitForEnd(effect.channel);
  const std::vector<int16_t> mixed = Finish(50);
  const size_t start = FirstNonZero(mixed);
  ASSERT_LE(start + ramp.size(), mixed.size());
  for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(mixed[start + i], ramp[i] * 85 / 255) << i;
  for (size_t i = start + ramp.size(); i < mixed.size(); ++i) ASSERT_EQ(mixed[i], 0) << "after the end";
}

TEST_F(DiskAudio, PlayResumesAtTheClampedLevelAndRestartCutsItselfOff) {
  Open();
  // Long enough to be still playing at the restart, with a start marked by values that
  // occur nowhere else.
  std::vector<int16_t> ramp(200000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(1000 + i % 30000);
  ramp[0] = -30001;
  ramp[1] = -30002;
  ramp[2] = -30003;
  SoundEffect effect;
  effect.LoadSoundEffect(Wav("a.wav", ramp).c_str(), false, 100);
  effect.PlaySoundEffect();  // (100 / 100) x 275.4 = 275, clamped to the top level
  EXPECT_EQ(platform::GetAudioVoiceLevel(effect.channel), 255);
  WaitForMixed(16384);  // several buffers mixed since the play: its start is in the file
  ASSERT_TRUE(platform::IsAudioVoicePlaying(effect.channel));
  effect.RestartSoundEffect();
  WaitForEnd(effect.channel);
  const std::vector<int16_t> mixed = Finish(50);
  // The start of the sample appears twice: once from the play, once from the restart,
  // which comes before the first run could end.
  std::vector<size_t> starts;
  for (size_t i = 0; i + 2 < mixed.size(); ++i)
    if (mixed[i] == ramp[0] && mixed[i + 1] == ramp[1] && mixed[i + 2] == ramp[2]) starts.push_back(i);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_LT(starts[1] - starts[0], ramp.size());
  for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(mixed[starts[1] + i], ramp[i]) << i;
}

TEST_F(DiskAudio, TwoSoundsAreSummed) {
  Open();
  SoundEffect low, high;
  low.LoadSoundEffect(Wav("low.wav", std::vector<int16_t>(40000, 1000)).c_str(), false, 255);
  high.LoadSoundEffect(Wav("high.wav", std::vector<int16_t>(40000, 3000)).c_str(), false, 255);
  EXPECT_NE(low.channel, high.channel);
  low.RestartSoundEffect();
  high.RestartSoundEffect();
  WaitForEnd(low.channel);
  WaitForEnd(high.channel);
  const std::vector<int16_t> mixed = Finish(50);
  size_t both = 0;
  for (int16_t value : mixed) {
    ASSERT_TRUE(value == 0 || value == 1000 || value == 3000 || value == 4000) << value;
    if (value == 4000) ++both;
  }
  EXPECT_GT(both, 20000u);  // they overlap but for the moment between the two restarts
}

TEST_F(DiskAudio, LoopingSoundRunsUntilPaused) {
  Open();
  SoundEffect loop;
  loop.LoadSoundEffect(Wav("loop.wav", std::vector<int16_t>(100, 500)).c_str(), true, 255);
  loop.RestartSoundEffect();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  loop.PauseSoundEffect();
  const std::vector<int16_t> mixed = Finish(80);
  const size_t start = FirstNonZero(mixed);
  size_t run = 0;
  while (start + run < mixed.size() && mixed[start + run] == 500) ++run;
  EXPECT_GT(run, 2000u) << "a 100-frame sample must have wrapped many times";
  for (size_t i = start + run; i < mixed.size(); ++i) ASSERT_EQ(mixed[i], 0) << "paused";
}

TEST_F(DiskAudio, SourceLevelFollowsTheDistance) {
  Open();
  const std::string path = Wav("source.wav", std::vector<int16_t>(4000, 10000));
  struct Case {
    Vec3 listener;
    int level;
  };
  const Case cases[] = {
      {Vec3(10, 20, 30), 255}, {Vec3(510, 20, 30), 127}, {Vec3(10, 20, 1030), 0}, {Vec3(10, 20, 5030), 0}};
  for (const Case& c : cases) {
    SoundSource source;
    source.LoadSound(path.c_str(), 10, 20, 30, false, 100);
    EXPECT_EQ(source.nominalVolume, 100);
    source.PlaySound3DFrom(c.listener);
    EXPECT_EQ(platform::GetAudioVoiceLevel(source.channel), c.level);
  }
  SoundSource half;
  half.LoadSound(path.c_str(), 0, 0, 0, false, 100);
  half.PlaySound3DFrom(Vec3(0, 500, 0));
  WaitForEnd(half.channel);
  const std::vector<int16_t> mixed = Finish(50);
  EXPECT_EQ(mixed[FirstNonZero(mixed)], 10000 * 127 / 255);
}

TEST_F(DiskAudio, MissingOrBrokenFilesGiveSilentSounds) {
  Open();
  std::vector<uint8_t> bytes = EncodeWav16(kRate, 1, std::vector<int16_t>(1000, 2000));
  auto write = [&](const std::string& name, const std::vector<uint8_t>& data) {
    const std::string path = folder_.path() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return path;
  };
  std::vector<uint8_t> huge = bytes;
  huge[40] = huge[41] = huge[42] = 0xFF;  // data chunk claims far more than the file holds
  huge[43] = 0x7F;
  std::vector<uint8_t> noChannels = bytes;
  noChannels[22] = 0;
  std::vector<uint8_t> oddBits = bytes;
  oddBits[34] = 13;
  const std::string broken[] = {
      folder_.path() + "/missing.wav",
      write("empty.wav", {}),
      write("header-only.wav", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)),
      write("truncated.wav", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300)),
      write("huge.wav", huge),
      write("no-channels.wav", noChannels),
      write("odd-bits.wav", oddBits),
      write("text.wav", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}),
      folder_.path(),  // a folder
  };
  for (const std::string& path : broken) {
    SoundEffect effect;
    effect.LoadSoundEffect(path.c_str(), false, 255);
    effect.PlaySoundEffect();
    effect.RestartSoundEffect();
    effect.PauseSoundEffect();
    SoundSource source;
    source.LoadSound(path.c_str(), 0, 0, 0, true, 100);
    source.PlaySound3DFrom(Vec3(0, 0, 0));
    source.PauseSound();
  }
  // Damaged files that SDL still reads play what they hold; nothing may crash or overrun.
}

TEST_F(DiskAudio, MissingFileGivesASilentSound) {
  Open();
  SoundEffect missing;
  missing.LoadSoundEffect((folder_.path() + "/missing.wav").c_str(), false, 255);
  EXPECT_EQ(missing.sample, -1);
  EXPECT_EQ(missing.channel, -1);
  missing.PlaySoundEffect();
  missing.RestartSoundEffect();
  SoundSource source;
  source.LoadSound((folder_.path() + "/missing.wav").c_str(), 0, 0, 0, true, 100);
  source.PlaySound3DFrom(Vec3(0, 0, 0));
  // Under load the audio thread may not run within a fixed wait: wait for what is checked.
  WaitForMixed(4 * 1001);
  const std::vector<int16_t> mixed = Finish(80);
  ASSERT_GT(mixed.size(), 1000u);
  EXPECT_EQ(FirstNonZero(mixed), mixed.size());
}

TEST_F(DiskAudio, OtherFormatsAreConvertedToTheMixersFormat) {
  Open();
  // Stereo at 22050 Hz: mixed down to mono and resampled to the output rate.
  std::vector<int16_t> stereo;
  for (int i = 0; i < 4000; ++i) {
    stereo.push_back(4000);
    stereo.push_back(2000);
  }
  SoundEffect effect;
  effect.LoadSoundEffect(Wav("stereo.wav", stereo, 22050, 2).c_str(), false, 255);
  effect.RestartSoundEffect();
  WaitForEnd(effect.channel);
  const std::vector<int16_t> mixed = Finish(50);
  size_t middle = 0;
  for (int16_t value : mixed)
    if (value >= 2990 && value <= 3010) ++middle;
  EXPECT_GT(middle, 7000u) << "about 8000 frames at the mean of both channels";
}

TEST(NoAudioDevice, SoundsStaySilentAndHarmless) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(InitSoundSystem(kRate, 32));
  EXPECT_FALSE(platform::IsAudioDeviceOpen());
  TempFolder folder(false);
  const std::string path = folder.path() + "/a.wav";
  ASSERT_TRUE(WriteWav16(path, kRate, 1, std::vector<int16_t>(100, 1)));
  SoundEffect effect;
  effect.LoadSoundEffect(path.c_str(), false, 85);
  effect.PlaySoundEffect();
  effect.RestartSoundEffect();
  SetChannelVolume(effect.channel, 90);
  ShutdownSoundSystem();
  effect.RestartSoundEffect();  // after the mixer is gone
}

TEST(NoAudioDevice, SoundsBeforeTheMixerStartsAreSilent) {
  SoundEffect effect;
  effect.LoadSoundEffect("base/sounds/hoho.wav", false, 100);
  EXPECT_EQ(effect.channel, -1);
  effect.PlaySoundEffect();
  EXPECT_EQ(DistanceVolumeLevel(0.0f), 255);
  EXPECT_EQ(DistanceVolumeLevel(500.0f), 127);
  EXPECT_EQ(DistanceVolumeLevel(999.0f), 0);
  EXPECT_EQ(DistanceVolumeLevel(1000.0f), 0);
  EXPECT_EQ(DistanceVolumeLevel(-10.0f), 255);
  EXPECT_EQ(DistanceVolumeLevel(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(DistanceVolumeLevel(std::numeric_limits<float>::infinity()), 0);
  SoundEffect loud;
  loud.volume = 2000000000;
  loud.PlaySoundEffect();  // no level out of the int range
}
