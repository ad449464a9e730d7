// The real Brivan, started in a temporary folder on a generated base/ tree, run for a while,
// closed as the desktop closes it (SIGTERM becomes the window's close), and judged by what it
// leaves behind: its exit status, its log and the files it writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/brivan_runner.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines appear in this order (other lines may come between them).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& needles) {
  size_t at = 0;
  for (const std::string& needle : needles) {
    const size_t found = log.find(needle, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << needle << "\n--- log:\n" << log;
    at = found + needle.size();
  }
}

std::string ShaderText(const std::string& base) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base + "/shaders")) {
    if (entry.is_regular_file() && entry.path().extension() == ".shader") names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += ReadText(base + "/shaders/" + name);
  return text;
}

const std::string kTime = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}";

}  // namespace

TEST(BrivanEndToEnd, StartsRunsAndShutsDownInOrder) {
  TempFolder folder(false);
  ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
  const std::string base = folder.path() + "/base";
  ASSERT_FALSE(fs::exists(base + "/settings/run"));

  const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
  ASSERT_TRUE(run.ended) << "Brivan did not end on SIGTERM";
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.geometry, "1024x768");

  const std::vector<std::string> lines = LogLines(run.log);
  ASSERT_GE(lines.size(), 2u) << run.log;
  EXPECT_TRUE(std::regex_match(lines.front(), std::regex("-==\\[ Engine initialized at " + kTime))) << lines.front();
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("-==\\[ Engine shutdown at " + kTime))) << lines.back();
  ExpectInOrder(run.log, {"-==[ Engine initialized at ", "-==[ Window initialized->OK\n at ",
                          "-==[ Show Window->OK at ", "-==[ Init OpenGL->OK at ", "-==[ Render frames->OK at ",
                          "-==[ Engine shutdown->OK at ", "-==[ Engine shutdown at "});
  EXPECT_EQ(run.log.find("MessageBox"), std::string::npos) << "no box with a complete tree";
  // The log holds the engine's own lines only; the driver and the pass count go to standard error.
  EXPECT_EQ(run.log.find("Video driver"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Passes run"), std::string::npos) << run.log;
  ExpectInOrder(run.err, {"Brivan: Video driver: x11\n", "Brivan: Passes run: "});
  std::smatch passes;
  ASSERT_TRUE(std::regex_search(run.err, passes, std::regex("Passes run: (\\d+)")));
  EXPECT_GT(std::stoll(passes[1]), 0) << "it rendered frames";

  EXPECT_EQ(ReadText(base + "/settings/run"), "Fisier creat de Brivane 03");
  ASSERT_TRUE(fs::exists(base + "/settings/shaders.def"));
  const std::string shaders = ShaderText(base);
  const std::string dumped = ReadText(base + "/settings/shaders.def");
  // The store holds 10000 bytes; a larger set of scripts is dumped cut.
  if (shaders.size() < 9000) {
    EXPECT_EQ(dumped, shaders);
  } else {
    EXPECT_EQ(dumped, shaders.substr(0, dumped.size()));
  }

  // A second start begins a new log, keeps the first run's whole as engine.log.1 and finds the
  // first-run marker.
  const RunResult again = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(LogLines(again.log).front().rfind("-==[ Engine initialized at ", 0), 0u);
  EXPECT_EQ(again.log.find("Engine initialized", 10), std::string::npos) << "the log was truncated";
  EXPECT_EQ(ReadText(base + "/engine.log.1"), run.log);
}

TEST(BrivanEndToEnd, MissingSettingsShowTheBoxAndStartWithDefaults) {
  TempFolder folder(false);
  ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
  fs::remove(folder.path() + "/base/settings/engine.cfg");

  const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("MessageBox [Error]: engine.cfg not found!\n"), std::string::npos) << run.err;
  ExpectInOrder(run.log, {"-==[ Engine initialized at ", "-==[ MessageBox [Error]: engine.cfg not found! at ",
                          "-==[ Window size 0x0 unusable, using 640x480 at ", "-==[ Render frames->OK at ",
                          "-==[ Engine shutdown->OK at "});
  EXPECT_EQ(run.geometry, "640x480");
}

TEST(BrivanEndToEnd, NoWindowSystemEndsWithAnErrorStatus) {
  TempFolder folder(false);
  ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
  const RunResult run =
      RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=none_such"}, false);
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.log.find("-==[ No window system: "), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Window initialized->OK"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.path() + "/base/settings/run"));
}

TEST(BrivanEndToEnd, FullScreenSettings) {
  struct Case {
    int fullscreen, width, height;
    bool box;  // "Display mode failed"
  } cases[] = {
      {1, 800, 600, true},    // the virtual screen has no such mode: the box, then the popup window
      {2, 800, 600, false},   // a popup window without a mode change
      {1, 1024, 768, false},  // the screen's own mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fullscreen " + std::to_string(c.fullscreen) + " " + std::to_string(c.width));
    TempFolder folder(false);
    ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
    EngineCfgValues settings;
    settings.fullscreen = c.fullscreen;
    settings.width = c.width;
    settings.height = c.height;
    ASSERT_TRUE(WriteEngineCfg(folder.path() + "/base/settings/engine.cfg", settings));
    const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err.find("MessageBox: Display mode failed\n") != std::string::npos, c.box) << run.err;
    EXPECT_EQ(run.geometry, std::to_string(c.width) + "x" + std::to_string(c.height));
    ExpectInOrder(run.log, {"-==[ Render frames->OK at ", "-==[ Engine shutdown->OK at "});
  }
}

// A size no window can have (a typo such as 19200 for 1920) falls back to the largest size the
// display allows, says so in the log, and the program runs as usual.
TEST(BrivanEndToEnd, AWindowTooLargeForTheDisplayFallsBackToTheDesktop) {
  std::smatch screen;
  const std::string display = e2e::Shell("xdotool getdisplaygeometry");
  ASSERT_TRUE(std::regex_search(display, screen, std::regex("(\\d+) (\\d+)"))) << display;
  const std::string desktop = screen[1].str() + "x" + screen[2].str();
  const struct { int width, height; } cases[] = {{19200, 768}, {1024, 100000}, {20000, 20000}};
  for (const auto& c : cases) {
    const std::string asked = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(asked);
    TempFolder folder(false);
    ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
    EngineCfgValues settings;
    settings.width = c.width;
    settings.height = c.height;
    ASSERT_TRUE(WriteEngineCfg(folder.path() + "/base/settings/engine.cfg", settings));
    const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.geometry, desktop);
    ExpectInOrder(run.log, {"-==[ Window size " + asked + " too large for a window, using " + desktop + " at ",
                            "-==[ Render frames->OK at ", "-==[ Engine shutdown->OK at "});
  }
}

TEST(BrivanEndToEnd, AFatalLoaderErrorEndsWithItsReason) {
  TempFolder folder(false);
  ASSERT_TRUE(MakeDemoTree(folder.path())) << ReadText(folder.path() + "/content.txt");
  WriteText(folder.path() + "/base/menu/font.fnt", "not a font");  // the font loader cannot go on
  const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.exitedNormally) << "ended by a signal";
  EXPECT_EQ(run.exitStatus, 1);
  std::smatch reason;
  ASSERT_TRUE(std::regex_search(run.log, reason, std::regex("-==\\[ Fatal error: ([^\n]*) at "))) << run.log;
  EXPECT_NE(run.err.find("MessageBox [Error]: " + reason[1].str() + "\n"), std::string::npos) << run.err;
  EXPECT_TRUE(std::regex_search(LogLines(run.log).back(), std::regex("-==\\[ Engine shutdown at ")));
}

TEST(BrivanEndToEnd, AnEmptyFolderNeverCrashes) {
  TempFolder folder(false);  // no base/ at all: no settings, no log, no content
  const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true);
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(run.exitedNormally) << "ended by a signal";
  EXPECT_NE(run.err.find("MessageBox [Error]: engine.cfg not found!\n"), std::string::npos) << run.err;
  if (run.exitStatus != 0) {
    EXPECT_EQ(run.exitStatus, 1);
    // The reason is shown: a box beyond the settings one.
    EXPECT_NE(run.err.rfind("MessageBox [Error]: "), run.err.find("MessageBox [Error]: ")) << run.err;
  }
}
