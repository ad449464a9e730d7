// Recorded paths: step files read back, the closing line, numbering of new recordings and
// names that would leave base/paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/recorded_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Formats a step with the same kPathStepFormat the player parses, so the tests build files in the
// recorder's own layout; snprintf cuts anything past 255 characters.
std::string StepLine(float px, float py, float pz, float vx, float vy, float vz) {
  char line[256];
  snprintf(line, sizeof line, kPathStepFormat, px, py, pz, vx, vy, vz);
  return line;
}

// Every test works under base/paths relative to the current folder. TearDown closes gPathFile
// because an assertion that returns early can leave a recording open, and the global would
// otherwise carry into the next test.
class RecordedPaths : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories("base/paths"); }
  void TearDown() override {
    if (gPathFile) fclose(gPathFile);
    gPathFile = nullptr;
  }
  TempFolder folder_;
};

// Each read takes one line into the six fields. The third read finds the closing line instead of
// six numbers, so it closes the player and leaves the fields at the second step.
TEST_F(RecordedPaths, TwoStepsThenTheClosingLine) {
  WriteText("base/paths/flight.pth",
            StepLine(1.5f, 2, -3, 4, 5.25f, 6) + StepLine(-7, 8, 9, 10, 11, -12.5f) + kPathClosingLine);
  PathPlayer player;
  EXPECT_TRUE(player.OpenPath("flight"));
  EXPECT_EQ(player.open, 1);
  player.ReadPathStep();
  EXPECT_EQ(player.open, 1);
  EXPECT_EQ(player.positionX, 1.5f);
  EXPECT_EQ(player.positionY, 2.0f);
  EXPECT_EQ(player.positionZ, -3.0f);
  EXPECT_EQ(player.viewX, 4.0f);
  EXPECT_EQ(player.viewY, 5.25f);
  EXPECT_EQ(player.viewZ, 6.0f);
  player.ReadPathStep();
  EXPECT_EQ(player.open, 1);
  EXPECT_EQ(player.positionX, -7.0f);
  EXPECT_EQ(player.viewZ, -12.5f);
  player.ReadPathStep();  // the closing line is no step
  EXPECT_EQ(player.open, 0);
  EXPECT_EQ(player.file, nullptr);
  EXPECT_EQ(player.positionX, -7.0f) << "the last step stays";
  player.ReadPathStep();  // reading on after the close is harmless
  EXPECT_EQ(player.open, 0);
}

// With no closing line, reads past the end change nothing: open stays 1 and the fields keep the
// last step, so only ClosePath ends playback.
TEST_F(RecordedPaths, WithoutTheClosingLineThePlayerStaysOpen) {
  WriteText("base/paths/open.pth", StepLine(1, 2, 3, 4, 5, 6) + StepLine(7, 8, 9, 10, 11, 12));
  PathPlayer player;
  ASSERT_TRUE(player.OpenPath("open"));
  for (int i = 0; i < 4; ++i) player.ReadPathStep();
  EXPECT_EQ(player.open, 1) << "end of file is not a mismatch";
  EXPECT_EQ(player.positionX, 7.0f);
  player.ClosePath();
  EXPECT_EQ(player.open, 0);
}

// Every name here fails: the missing file, names with a folder part or either separator, the
// absolute, empty, dotted, 300-character and null names. OpenPath still sets open with a null
// file, and the first ReadPathStep is what clears it.
TEST_F(RecordedPaths, AMissingOrRefusedNameOpensNothing) {
  // A file beside base/paths that a name with a folder part would reach.
  WriteText("base/secret.pth", StepLine(1, 2, 3, 4, 5, 6));
  const std::string longName(300, 'a');
  const char* names[] = {"missing", "../secret",      "..",   "a/b", "a\\b", "/outside", "",
                         ".hidden", longName.c_str(), nullptr};
  for (const char* name : names) {
    PathPlayer player;
    EXPECT_FALSE(player.OpenPath(name)) << (name ? name : "(null)");
    EXPECT_EQ(player.open, 1) << "open is set whatever the file";
    EXPECT_EQ(player.file, nullptr);
    player.ReadPathStep();
    EXPECT_EQ(player.open, 0) << "the first read of nothing closes the player";
  }
}

// Numbering tries the prefix plus four digits from 0000 and takes the first name with no file,
// creating that file at once. The two existing files push this recording to 0002, and once 0001 is
// deleted it becomes the pick. CountPathFrame only counts, so a stopped recording holds nothing
// but the closing line.
TEST_F(RecordedPaths, RecordingTakesTheNextFreeNumber) {
  WriteText("base/paths/demo0000.pth", "");
  WriteText("base/paths/demo0001.pth", "");
  PathRecorder recorder;
  ASSERT_TRUE(recorder.StartPathRecording("demo"));
  EXPECT_EQ(recorder.recording, 1);
  EXPECT_STREQ(recorder.name, "demo0002.pth");
  EXPECT_EQ(recorder.frameCount, 0);
  EXPECT_TRUE(fs::exists("base/paths/demo0002.pth"));
  for (int i = 0; i < 3; ++i) recorder.CountPathFrame();
  EXPECT_EQ(recorder.frameCount, 3);
  recorder.StopPathRecording();
  EXPECT_EQ(recorder.recording, 0);
  EXPECT_EQ(recorder.frameCount, 0);
  EXPECT_EQ(gPathFile, nullptr);
  EXPECT_EQ(ReadText("base/paths/demo0002.pth"), "\n//Path ends here");

  // The first gap is taken, and a recording plays back as a path with no step.
  fs::remove("base/paths/demo0001.pth");
  ASSERT_TRUE(recorder.StartPathRecording("demo"));
  EXPECT_STREQ(recorder.name, "demo0001.pth");
  recorder.StopPathRecording();
  PathPlayer player;
  ASSERT_TRUE(player.OpenPath("demo0001"));
  player.ReadPathStep();
  EXPECT_EQ(player.open, 0);

  // Another prefix starts at 0000.
  ASSERT_TRUE(recorder.StartPathRecording("fly"));
  EXPECT_STREQ(recorder.name, "fly0000.pth");
  recorder.StopPathRecording();
}

// With p0000 to p9999 all present no number is free, so the recorder falls back to p9999 and
// truncates it: the old text is gone after the stop.
TEST_F(RecordedPaths, WhenAllNumbersAreTakenTheLastIsWrittenOver) {
  for (int n = 0; n < 10000; ++n) {
    char name[64];
    snprintf(name, sizeof name, "base/paths/p%04d.pth", n);
    std::ofstream touch(name);
  }
  WriteText("base/paths/p9999.pth", "old");
  PathRecorder recorder;
  ASSERT_TRUE(recorder.StartPathRecording("p"));
  EXPECT_STREQ(recorder.name, "p9999.pth");
  recorder.StopPathRecording();
  EXPECT_EQ(ReadText("base/paths/p9999.pth"), "\n//Path ends here");
}

// A refused prefix leaves recording at 0 and no global file, and nothing is created beside
// base/paths.
TEST_F(RecordedPaths, RefusedPrefixesRecordNothing) {
  const std::string longPrefix(300, 'a');
  for (const char* prefix :
       {"../escape", "a/b", "/outside", ".hidden", longPrefix.c_str(), static_cast<const char*>(nullptr)}) {
    PathRecorder recorder;
    EXPECT_FALSE(recorder.StartPathRecording(prefix)) << (prefix ? prefix : "(null)");
    EXPECT_EQ(recorder.recording, 0);
    EXPECT_EQ(gPathFile, nullptr);
    recorder.StopPathRecording();  // harmless without a file
  }
  EXPECT_FALSE(fs::exists("base/escape0000.pth"));
  // The empty prefix makes a plain name of digits.
  PathRecorder recorder;
  ASSERT_TRUE(recorder.StartPathRecording(""));
  EXPECT_STREQ(recorder.name, "0000.pth");
  recorder.StopPathRecording();
}

// Here recording is set to 1 even though the open fails, unlike a refused prefix.
// StopPathRecording must still reset it, and it creates no folder.
TEST_F(RecordedPaths, WithoutThePathsFolderNothingIsWritten) {
  fs::remove_all("base/paths");
  PathRecorder recorder;
  EXPECT_FALSE(recorder.StartPathRecording("demo"));
  EXPECT_EQ(recorder.recording, 1);
  EXPECT_EQ(gPathFile, nullptr);
  recorder.StopPathRecording();
  EXPECT_EQ(recorder.recording, 0);
  EXPECT_FALSE(fs::exists("base/paths"));
}

}  // namespace
