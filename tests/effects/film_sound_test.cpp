// A film's sound through the mixer's stream on the real SDL audio device, without pictures:
// the disk driver writes what was mixed (16-bit stereo at 44100 Hz) into a file read back here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/film_sound.h"
#include "tests/effects/effects_test_folder.h"
#include "tone_meter.h"
#include "video_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerFrame = 4;

class FilmSoundDevice : public EffectsFolderTest {
protected:
  void TearDown() override {
    platform::CloseAudio();
    EffectsFolderTest::TearDown();
  }

  // In real time by default: a busy machine then never lets the stream run dry, which would
  // put gaps into the sound. Faster where only the order of events matters.
  void OpenDiskAudio(bool realTime = true) {
    capture_ = (dir / "mixed.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    if (realTime) {
      unsetenv("SDL_DISKAUDIODELAY");
    } else {
      setenv("SDL_DISKAUDIODELAY", "2", 1);
    }
    ASSERT_TRUE(platform::OpenAudio(kRate, 4));
    ASSERT_STREQ(platform::GetAudioDriverName(), "disk");
  }

  size_t CapturedFrames() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(capture_, error);
    return error ? 0 : static_cast<size_t>(size) / kBytesPerFrame;
  }

  std::vector<int16_t> FinishCapture() {
    platform::CloseAudio();
    std::ifstream in(capture_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left(bytes.size() / kBytesPerFrame);
    for (size_t i = 0; i < left.size(); ++i) memcpy(&left[i], &bytes[i * kBytesPerFrame], sizeof(int16_t));
    return left;
  }

  // Feeds the sound as the player does until all of it was played (or a generous while passed).
  static void PlayToTheEnd(platform::FilmSound& sound) {
    for (int i = 0; i < 4000 && !sound.Finished(); ++i) {
      sound.Feed();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string Film(const std::string& name, const TestTone& tone) {
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(WriteTestFilm(path, 32, 32, 10, std::vector<TestVideoFrame>(5, TestVideoFrame{9, 9, 9}), tone, &error))
        << error;
    return path;
  }

  static TestTone Tone(double seconds, double startSeconds = 0.0) {
    TestTone tone;
    tone.encoder = "pcm_f32le";
    tone.channels = 2;
    tone.sampleRate = 32000;
    tone.frequency = 770;
    tone.seconds = seconds;
    tone.startSeconds = startSeconds;
    return tone;
  }

  std::string capture_;
};

TEST_F(FilmSoundDevice, PlaysTheWholeSoundAndItsClockEndsAtItsLength) {
  const std::string film = Film("film.mkv", Tone(1.5));
  OpenDiskAudio();
  platform::FilmSound sound;
  ASSERT_EQ(sound.Start(film.c_str(), 0.0), platform::FilmSoundResult::kPlaying);
  EXPECT_NEAR(sound.Clock(), 0.0, 0.1);  // it starts where the pictures do
  PlayToTheEnd(sound);
  ASSERT_TRUE(sound.Finished());
  EXPECT_NEAR(sound.Clock(), 1.5, 0.03);
  EXPECT_STREQ(sound.Problem(), "");
  sound.Stop();

  const ToneSpan tone = FindTone(FinishCapture(), kRate);
  ASSERT_TRUE(tone.Heard());
  EXPECT_NEAR(tone.frequency, 770.0, 770.0 * 0.01);
  EXPECT_GE(tone.Seconds(kRate), 1.45);
  EXPECT_GE(tone.LoudSeconds(kRate), 1.45);
  EXPECT_LE(tone.LoudSeconds(kRate), 1.6);
}

TEST_F(FilmSoundDevice, ASoundThatBeginsAfterThePicturesIsPrecededBySilence) {
  const std::string film = Film("late.mkv", Tone(1.0, 0.5));
  OpenDiskAudio();
  platform::FilmSound sound;
  const size_t startedAt = CapturedFrames();
  ASSERT_EQ(sound.Start(film.c_str(), 0.0), platform::FilmSoundResult::kPlaying);
  PlayToTheEnd(sound);
  EXPECT_NEAR(sound.Clock(), 1.5, 0.03);
  sound.Stop();

  const ToneSpan tone = FindTone(FinishCapture(), kRate);
  ASSERT_TRUE(tone.Heard());
  EXPECT_NEAR(tone.LoudSeconds(kRate), 1.0, 0.03);
  // Half a second of silence after the start (the file may lag what was mixed a little).
  EXPECT_GE(static_cast<double>(tone.first - startedAt) / kRate, 0.4);
}

TEST_F(FilmSoundDevice, StoppingSilencesItAtOnce) {
  const std::string film = Film("long.mkv", Tone(20.0));
  OpenDiskAudio();
  platform::FilmSound sound;
  ASSERT_EQ(sound.Start(film.c_str(), 0.0), platform::FilmSoundResult::kPlaying);
  for (int i = 0; i < 4000 && sound.Clock() < 0.5; ++i) {
    sound.Feed();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sound.Stop();
  const size_t stoppedAt = CapturedFrames();
  const double played = sound.Clock();
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(platform::GetAudioStreamQueued(), 0);
  for (int i = 0; i < 1000 && CapturedFrames() < stoppedAt + kRate / 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::vector<int16_t> captured = FinishCapture();
  const ToneSpan tone = FindTone(captured, kRate);
  ASSERT_TRUE(tone.Heard());
  EXPECT_LT(played, 15.0);                            // of 20
  EXPECT_NEAR(tone.LoudSeconds(kRate), played, 0.1);  // what was played before the stop, no more
  // A device buffer mixed before the stop and the bytes the file had not taken yet at most.
  EXPECT_LE(tone.end, stoppedAt + kRate / 10);
  EXPECT_GE(captured.size(), tone.end + kRate / 4);
}

TEST_F(FilmSoundDevice, FilmsWithoutASoundToPlayStayQuiet) {
  TestTone none;
  const std::string silentFilm = Film("pictures_only.mkv", none);
  const std::string junk = (dir / "junk.mkv").string();
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("not a film", f);
  fclose(f);
  const std::string withSound = Film("film.mkv", Tone(1.0));

  // No device: a film with sound says so, and nothing is played.
  platform::FilmSound sound;
  EXPECT_EQ(sound.Start(withSound.c_str(), 0.0), platform::FilmSoundResult::kNoDevice);
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_TRUE(sound.Finished());

  OpenDiskAudio(false);
  struct Case {
    const char* what;
    std::string path;
    platform::FilmSoundResult expected;
  } cases[] = {
      {"pictures only", silentFilm, platform::FilmSoundResult::kNoSound},
      {"not media", junk, platform::FilmSoundResult::kUndecodable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound.Start(c.path.c_str(), 0.0), c.expected) << c.what;
    EXPECT_FALSE(sound.IsPlaying()) << c.what;
    EXPECT_TRUE(sound.Finished()) << c.what;
    sound.Feed();
  }
  EXPECT_FALSE(FindTone(FinishCapture(), kRate).Heard());
}

}  // namespace
