// Files written on a full disk: condump over an older dump and both kinds of screenshot. The
// disk is made full for this process alone by a file size limit (writes past it fail with
// EFBIG, as on a full disk); what was there before stays byte for byte, no empty or cut-short
// file is left, and a failed screenshot leaves its number to the next one.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screenshot.h"
#include "engine/ui/console.h"
#include "support/gl_test_context.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// While it lives, no file of this process grows past bytes (SIGXFSZ ignored, so a write past it
// fails instead of ending the process).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }
  bool ok() const { return ok_; }

private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool ok_ = false;
};

// Every file below folder with its size; names ending in ".tmp" included.
std::vector<std::pair<std::string, uintmax_t>> FilesBelow(const std::string& folder) {
  std::vector<std::pair<std::string, uintmax_t>> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) files.emplace_back(entry.path().string(), entry.file_size());
  return files;
}

enum class Writer { kConDump, kTgaShot, kJpegShot };

struct FullDiskCase {
  const char* label;
  Writer writer;
  const char* target;  // the file it writes when the disk has room
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    fs::create_directories("base/screenshot");
    ResetTimer();
    ResetSettings();
    gMenuClock = 100000.0f;
    console_ = std::make_unique<Console>();
    // Enough lines that the dump is far larger than the limit.
    for (int i = 0; i < 400; ++i) console_->PrintToConsole("line %d of the console, long enough to fill a disk\n", i);
    // Noise in the colour buffer, so that even a JPEG of it is far larger than the limit.
    std::vector<uint8_t> noise(320 * 240 * 3);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 214013u + 2531011u) >> 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2f(-1.0f, -1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(320, 240, GL_RGB, GL_UNSIGNED_BYTE, noise.data());
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  // Runs the writer; true when it reported success.
  bool Write(Writer writer) {
    gMenuClock += 1000.0f;  // past the console's debounce
    const int before = console_->current;
    switch (writer) {
      case Writer::kConDump: console_->ExecuteConsoleCommand("condump dump"); break;
      case Writer::kTgaShot: gShotAsTga = 1; return gScreenshotImage.TakeScreenshot("shot", 320, 240);
      case Writer::kJpegShot: gShotAsTga = 0; return gScreenshotImage.TakeScreenshot("shot", 320, 240);
    }
    return console_->current > before && std::string(console_->lines[console_->current]).rfind("wrote dump", 0) == 0;
  }

  GlTestContext& gl_ = Gl();
  TempFolder folder_;
  std::unique_ptr<Console> console_;
};

TEST_P(FullDisk, KeepsTheOldFileAndLeavesNothingHalfWritten) {
  const FullDiskCase& c = GetParam();
  const std::string old = "an older file, to be kept whole\n";
  if (c.writer == Writer::kConDump) WriteText(c.target, old);
  {
    FileSizeLimit full(4096);
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(Write(c.writer)) << "a write that ran out of disk is no success";
  }
  if (c.writer == Writer::kConDump) {
    EXPECT_EQ(ReadText(c.target), old) << "the old dump is kept byte for byte";
  } else {
    EXPECT_FALSE(fs::exists(c.target)) << "no empty or cut-short picture";
  }
  for (const auto& [path, size] : FilesBelow("base")) {
    EXPECT_NE(size, 0u) << path << " was left empty";
    EXPECT_EQ(path.find(".tmp"), std::string::npos) << path << " was left behind";
  }
  const Console& printed = c.writer == Writer::kConDump ? *console_ : gConsole;
  const std::string failed = printed.lines[printed.current];
  EXPECT_NE(failed.find("failed"), std::string::npos) << failed;

  // With room again the same name is written: a failed shot did not use up its number.
  ASSERT_TRUE(Write(c.writer));
  ASSERT_TRUE(fs::is_regular_file(c.target));
  EXPECT_GT(fs::file_size(c.target), 4096u);
  if (c.writer == Writer::kConDump) {
    EXPECT_NE(ReadText(c.target), old);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Io, FullDisk,
    ::testing::Values(FullDiskCase{"condump_over_an_old_dump", Writer::kConDump, "base/dump.txt"},
                      FullDiskCase{"tga_screenshot", Writer::kTgaShot, "base/screenshot/shot0000.tga"},
                      FullDiskCase{"jpeg_screenshot", Writer::kJpegShot, "base/screenshot/shot0000.jpg"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
