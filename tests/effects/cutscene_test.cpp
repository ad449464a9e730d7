// Cut-scenes played in the real engine window: the film shows its colours, ends by itself,
// and ends early on Escape.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/cutscene.h"
#include "engine/shell.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "tests/support/engine_window.h"
#include "tests/support/temp_folder.h"
#include "video_writer.h"

namespace fs = std::filesystem;

namespace {

struct SeenFrame {
  unsigned char rgb[3];
  int width, height;        // the window's client size while the frame was drawn
  unsigned char corner[3];  // the top right corner of the window
};
std::vector<SeenFrame> gSeen;
int gEscapeAtFrame = -1;

void RecordFrame(int frameIndex) {
  SeenFrame seen{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(400, 300, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, seen.rgb);
  platform::GetClientSize(gMainWindow, seen.width, seen.height);
  glReadPixels(seen.width - 4, seen.height - 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, seen.corner);
  gSeen.push_back(seen);
  if (frameIndex == gEscapeAtFrame) platform::PostMessage(gMainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
}

class Cutscene : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder(false);
    dir = folder_->path();
    std::vector<TestVideoFrame> frames(20, TestVideoFrame{220, 20, 20});
    for (size_t i = 10; i < frames.size(); ++i) frames[i] = TestVideoFrame{20, 20, 220};
    std::string error;
    ASSERT_TRUE(WriteTestVideo((dir / "film.avi").string(), 160, 120, 25, frames, &error)) << error;
    // Ten frames whose stamps start at 4 s, as films cut from a longer one do.
    frames.resize(10);
    ASSERT_TRUE(WriteTestVideo((dir / "late.mkv").string(), 160, 120, 25, frames, &error, 100)) << error;
    ASSERT_TRUE(WriteTestWav((dir / "sound.wav").string()));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    gSeen.clear();
    gEscapeAtFrame = -1;
    SetCutsceneFrameHook(RecordFrame);
  }

  static inline TempFolder* folder_ = nullptr;  // one for the suite
  static inline fs::path dir;
};

TEST_F(Cutscene, RefusedWithoutANameOrAWindow) {
  EXPECT_EQ(PlayCutscene(nullptr, nullptr), kCutsceneNullName);
  if (!gMainWindow) {
    EXPECT_EQ(PlayCutscene((dir / "film.avi").c_str(), nullptr), kCutsceneNoWindow);
  }
}

TEST_F(Cutscene, PlaysToItsEndShowingItsColours) {
  OpenEngineWindow("cut-scene test");
  ASSERT_NE(gMainWindow, nullptr);
  EXPECT_EQ(PlayCutscene((dir / "film.avi").c_str(), nullptr), kCutsceneOk);
  ASSERT_EQ(gSeen.size(), 20u);
  EXPECT_NEAR(gSeen[2].rgb[0], 220, 15);
  EXPECT_NEAR(gSeen[2].rgb[2], 20, 15);
  EXPECT_NEAR(gSeen[15].rgb[2], 220, 15);
  EXPECT_NEAR(gSeen[15].rgb[0], 20, 15);
  EXPECT_EQ(gCutscenePlaying, 0);
}

TEST_F(Cutscene, PlaysFullScreenAndGivesTheWindowItsSizeBack) {
  OpenEngineWindow("cut-scene test");
  ASSERT_NE(gMainWindow, nullptr);
  int screenWidth = 0, screenHeight = 0;
  ASSERT_TRUE(platform::GetDesktopSize(screenWidth, screenHeight));
  ASSERT_GT(screenWidth, 800) << "the screen must be larger than the window";
  EXPECT_EQ(PlayCutscene((dir / "film.avi").c_str(), nullptr), kCutsceneOk);
  ASSERT_EQ(gSeen.size(), 20u);
  for (size_t i = 0; i < gSeen.size(); ++i) {
    EXPECT_EQ(gSeen[i].width, screenWidth) << i;
    EXPECT_EQ(gSeen[i].height, screenHeight) << i;
  }
  // The picture fills the whole screen, not the window's old corner of it.
  EXPECT_NEAR(gSeen[2].corner[0], 220, 15);
  EXPECT_NEAR(gSeen[15].corner[2], 220, 15);
  int width = 0, height = 0;
  platform::GetClientSize(gMainWindow, width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // A second film goes full screen again and comes back the same.
  gSeen.clear();
  EXPECT_EQ(PlayCutscene((dir / "late.mkv").c_str(), nullptr), kCutsceneOk);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen[0].width, screenWidth);
  platform::GetClientSize(gMainWindow, width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

TEST_F(Cutscene, AFilmWhoseStampsStartLateShowsItsFirstFrameAtOnce) {
  OpenEngineWindow("cut-scene test");
  ASSERT_NE(gMainWindow, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayCutscene((dir / "late.mkv").c_str(), nullptr), kCutsceneOk);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(gSeen.size(), 10u);
  EXPECT_NEAR(gSeen[0].rgb[0], 220, 15);
  // Ten frames take 0.4 s; waiting for the first stamp would take 4 s more.
  EXPECT_LT(seconds, 3.0);
}

TEST_F(Cutscene, EscapeEndsItEarly) {
  OpenEngineWindow("cut-scene test");
  ASSERT_NE(gMainWindow, nullptr);
  gEscapeAtFrame = 1;
  EXPECT_EQ(PlayCutscene((dir / "film.avi").c_str(), nullptr), kCutsceneOk);
  EXPECT_EQ(gSeen.size(), 2u);  // the key arrives while the third frame waits for its time
}

TEST_F(Cutscene, FilesItCannotPlayReturnTheirFailureCodes) {
  OpenEngineWindow("cut-scene test");
  ASSERT_NE(gMainWindow, nullptr);
  EXPECT_EQ(PlayCutscene((dir / "missing.avi").c_str(), nullptr), kCutsceneFileNotFound);
  EXPECT_EQ(PlayCutscene((dir / "sound.wav").c_str(), nullptr), kCutsceneNoInterface);
  const std::string junk = (dir / "junk.avi").string();
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("this is not a video at all", f);
  fclose(f);
  EXPECT_EQ(PlayCutscene(junk.c_str(), nullptr), kCutsceneUnsupported);
  EXPECT_TRUE(gSeen.empty());
}

}  // namespace
