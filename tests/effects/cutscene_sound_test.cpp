// Cut-scenes with sound, heard through the real SDL audio device: the disk driver writes what
// the mixer produced (16-bit stereo at 44100 Hz, in real time) into a file that the tests read
// back. The tone of the film must be there for the film's length, stop when the film is ended,
// and the pictures must come with it.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/media/cutscene.h"
#include "engine/media/sound.h"
#include "platform/audio.h"
#include "platform/messages.h"
#include "tests/support/engine_window.h"
#include "tests/support/temp_folder.h"
#include "tone_meter.h"
#include "video_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerFrame = 4;  // 16-bit stereo
constexpr int kFps = 25;

const TestVideoFrame kRed{220, 20, 20};
const TestVideoFrame kBlue{20, 20, 220};

struct ShownFrame {
  int index;
  unsigned char rgb[3];
  size_t capturedBytes;  // how much sound the device had written when the frame was drawn
};
std::vector<ShownFrame> gShown;
std::string gCapturePath;
// Posted when the first frame from gEndAtFrame on is drawn (frames may be left out under
// load), whose number goes to gEndedAtFrame.
int gEndAtFrame = -1;
int gEndedAtFrame = -1;
platform::Message gEndMessage;

size_t CapturedBytes() {
  std::error_code error;
  const auto size = fs::file_size(gCapturePath, error);
  return error ? 0 : static_cast<size_t>(size);
}

void RecordFrame(int frameIndex) {
  ShownFrame shown{};
  shown.index = frameIndex;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(400, 300, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, shown.rgb);
  shown.capturedBytes = CapturedBytes();
  gShown.push_back(shown);
  if (gEndAtFrame >= 0 && frameIndex >= gEndAtFrame) {
    platform::PostMessage(gMainWindow, gEndMessage.message, gEndMessage.wParam, 0);
    gEndAtFrame = -1;
    gEndedAtFrame = frameIndex;
  }
}

class CutsceneSound : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder(false);
    dir = folder_->path();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    gShown.clear();
    gEndAtFrame = -1;
    SetCutsceneFrameHook(RecordFrame);
    OpenEngineWindow("cut-scene test");
  }
  void TearDown() override {
    SetCutsceneFrameHook(nullptr);
    ShutdownSoundSystem();
  }

  // By default the device writes in real time, as a listener would hear it; a delay in
  // milliseconds per buffer of 1024 frames (23 ms of sound) makes it slower or faster.
  void OpenDiskAudio(const std::string& name, const char* delay = nullptr) {
    gCapturePath = (dir / name).string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", gCapturePath.c_str(), 1);
    if (delay) {
      setenv("SDL_DISKAUDIODELAY", delay, 1);
    } else {
      unsetenv("SDL_DISKAUDIODELAY");
    }
    ASSERT_TRUE(InitSoundSystem(kRate, 32));
    ASSERT_STREQ(platform::GetAudioDriverName(), "disk");
  }

  // Waits until the device has written `seconds` more sound (or a generous while passed).
  static void WaitForCaptured(double seconds) {
    const size_t target = CapturedBytes() + static_cast<size_t>(seconds * kRate) * kBytesPerFrame;
    for (int i = 0; i < 1000 && CapturedBytes() < target; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Closes the device and returns the left channel of everything it wrote.
  static std::vector<int16_t> FinishCapture() {
    ShutdownSoundSystem();
    std::ifstream in(gCapturePath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> left(bytes.size() / kBytesPerFrame);
    for (size_t i = 0; i < left.size(); ++i) memcpy(&left[i], &bytes[i * kBytesPerFrame], sizeof(int16_t));
    return left;
  }

  static std::string Film(const std::string& name, int frames, const TestTone& tone) {
    std::vector<TestVideoFrame> pictures(static_cast<size_t>(frames), kRed);
    for (int i = frames / 2; i < frames; ++i) pictures[static_cast<size_t>(i)] = kBlue;
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(WriteTestFilm(path, 160, 120, kFps, pictures, tone, &error)) << error;
    return path;
  }

  static TestTone Tone(double seconds, double frequency) {
    TestTone tone;
    tone.encoder = "pcm_s16le";
    tone.sampleRate = 48000;  // not the mixer's rate: the sound is converted
    tone.channels = 2;
    tone.frequency = frequency;
    tone.seconds = seconds;
    return tone;
  }

  static double SecondsOf(size_t frames) { return static_cast<double>(frames) / kRate; }

  static inline TempFolder* folder_ = nullptr;  // one for the suite
  static inline fs::path dir;
};

// The pictures keep to the sound whatever its pace: a device slower than real time holds
// them back, a faster one makes them leave pictures out to keep up.
TEST_F(CutsceneSound, TheToneSoundsForTheFilmsLengthAndThePicturesFollowIt) {
  const std::string film = Film("film.mkv", 40, Tone(1.6, 660));  // 1.6 s of pictures and of sound
  struct Pace {
    const char* what;
    const char* delay;
  } paces[] = {{"real time", nullptr}, {"slow device", "40"}, {"fast device", "10"}};
  for (const Pace& pace : paces) {
    SCOPED_TRACE(pace.what);
    gShown.clear();
    OpenDiskAudio(std::string("film_") + (pace.delay ? pace.delay : "0") + ".raw", pace.delay);
    EXPECT_EQ(PlayCutscene(film.c_str(), nullptr), kCutsceneOk);
    const size_t returnedAt = CapturedBytes() / kBytesPerFrame;
    const std::vector<int16_t> sound = FinishCapture();

    const ToneSpan tone = FindTone(sound, kRate);
    ASSERT_TRUE(tone.Heard());
    EXPECT_NEAR(tone.frequency, 660.0, 660.0 * 0.015);
    // A busy machine may let the stream run dry for a moment: a gap, never a loss.
    EXPECT_GE(tone.LoudSeconds(kRate), 1.5);
    EXPECT_LE(tone.LoudSeconds(kRate), 1.8);
    EXPECT_GE(tone.Seconds(kRate), 1.5);
    // The film ended with its sound: it returned once the tone was over, not before.
    EXPECT_GE(SecondsOf(returnedAt), SecondsOf(tone.end) - 0.15);

    // Each picture came once its time had been reached in the sound (the file lags what was
    // mixed by a device buffer and a write buffer at most). A busy machine may hold a picture
    // up, but the pictures catch up: most come close to their time.
    ASSERT_FALSE(gShown.empty());
    EXPECT_EQ(gShown.back().index, 39);  // the last picture is never left out
    std::vector<double> lateness;
    for (const ShownFrame& shown : gShown) {
      const double heard = SecondsOf(shown.capturedBytes / kBytesPerFrame) - SecondsOf(tone.first);
      const double due = static_cast<double>(shown.index) / kFps;
      EXPECT_GE(heard, due - 0.1) << "frame " << shown.index;
      lateness.push_back(heard - due);
      const unsigned char expected = shown.index < 20 ? kRed.r : kBlue.r;
      EXPECT_NEAR(shown.rgb[0], expected, 15) << "frame " << shown.index;
    }
    std::nth_element(lateness.begin(), lateness.begin() + lateness.size() / 2, lateness.end());
    EXPECT_LT(lateness[lateness.size() / 2], 0.3) << "median lateness";
  }
}

TEST_F(CutsceneSound, ASoundLongerThanThePicturesPlaysToItsEndUnderTheLastPicture) {
  const std::string film = Film("long_sound.mkv", 10, Tone(3.0, 440));  // 0.4 s of pictures
  OpenDiskAudio("long_sound.raw");
  EXPECT_EQ(PlayCutscene(film.c_str(), nullptr), kCutsceneOk);
  const size_t returnedAt = CapturedBytes() / kBytesPerFrame;
  const std::vector<int16_t> sound = FinishCapture();

  const ToneSpan tone = FindTone(sound, kRate);
  ASSERT_TRUE(tone.Heard());
  EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.015);
  EXPECT_GE(tone.LoudSeconds(kRate), 2.9);
  EXPECT_LE(tone.LoudSeconds(kRate), 3.2);
  ASSERT_FALSE(gShown.empty());
  EXPECT_EQ(gShown.back().index, 9);
  EXPECT_NEAR(gShown.back().rgb[2], kBlue.b, 15);
  // The last picture was drawn well before the sound ended, and stayed until it had.
  EXPECT_LT(SecondsOf(gShown.back().capturedBytes / kBytesPerFrame), SecondsOf(tone.end) - 0.5);
  EXPECT_GE(SecondsOf(returnedAt), SecondsOf(tone.end) - 0.15);
}

TEST_F(CutsceneSound, EndingTheFilmEarlyStopsTheSoundAtOnce) {
  const std::string film = Film("escape.mkv", 125, Tone(5.0, 550));
  struct Ending {
    const char* what;
    uint32_t message;
    uintptr_t key;
  } endings[] = {
      {"Escape", WM_KEYDOWN, VK_ESCAPE},
      {"Enter", WM_KEYDOWN, VK_RETURN},
      {"Space", WM_KEYDOWN, VK_SPACE},
      {"a close request", WM_CLOSE, 0},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    gShown.clear();
    gEndAtFrame = 10;
    gEndedAtFrame = -1;
    gEndMessage.message = ending.message;
    gEndMessage.wParam = ending.key;
    OpenDiskAudio(std::string("ended_") + std::to_string(&ending - endings) + ".raw");
    EXPECT_EQ(PlayCutscene(film.c_str(), nullptr), kCutsceneOk);
    const size_t returnedAt = CapturedBytes() / kBytesPerFrame;
    WaitForCaptured(0.4);  // the device goes on writing: what comes now must be silence
    const std::vector<int16_t> sound = FinishCapture();

    const ToneSpan tone = FindTone(sound, kRate);
    ASSERT_TRUE(tone.Heard());
    EXPECT_NEAR(tone.frequency, 550.0, 550.0 * 0.015);
    EXPECT_LT(tone.LoudSeconds(kRate), 3.0);  // of the film's 5 s
    // Silent from the return on: at most the buffer mixed before the film ended and the
    // bytes the file had not taken yet come after that point.
    EXPECT_LE(SecondsOf(tone.end), SecondsOf(returnedAt) + 0.1);
    EXPECT_GE(SecondsOf(sound.size()), SecondsOf(tone.end) + 0.3);
    ASSERT_FALSE(gShown.empty());
    EXPECT_EQ(gShown.back().index, gEndedAtFrame);
    // A close request is handed back to the main loop, which would end the program.
    platform::Message message;
    bool closeReposted = false;
    while (platform::PeekMessage(message)) closeReposted = closeReposted || message.message == WM_CLOSE;
    EXPECT_EQ(closeReposted, ending.message == WM_CLOSE);
  }
}

TEST_F(CutsceneSound, WithoutAnAudioDeviceTheFilmPlaysSilentlyOnItsOwnClock) {
  const std::string film = Film("silent.mkv", 10, Tone(6.0, 440));
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(InitSoundSystem(kRate, 32));
  // The engine's log, in a folder of its own, says why the film is silent.
  const fs::path previous = fs::current_path();
  fs::create_directories(dir / "run" / "base");
  fs::current_path(dir / "run");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayCutscene(film.c_str(), nullptr), kCutsceneOk);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  gEngineLog.CloseEngineLog();
  fs::current_path(previous);
  std::ifstream logFile(dir / "run" / "base" / "engine.log");
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("silent.mkv plays without sound: no audio device"), std::string::npos) << log;
  ASSERT_EQ(gShown.size(), 10u);
  EXPECT_NEAR(gShown[9].rgb[2], kBlue.b, 15);
  EXPECT_LT(seconds, 5.0);  // the pictures' 0.4 s, not the unheard sound's 6 s
}

}  // namespace
