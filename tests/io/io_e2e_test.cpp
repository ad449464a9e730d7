// The real Brivan on a generated base/ tree, on an X server of its own (so that no other
// test's window can take the keyboard focus), driven with real key presses through xdotool:
// the console opens on its key, runs typed commands, and F11 writes a screenshot of the frame.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/brivan_process.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::Sleep;
using e2e::WaitFor;

// The console's panel or its red edge anywhere down the column at x 700.
bool ConsoleShown(const e2e::Tga& shot) {
  int rgb[3];
  shot.Pixel(700, 150, rgb);
  if (rgb[2] > 40 && rgb[2] > rgb[0]) return true;
  for (int row = 0; row < shot.height; ++row) {
    shot.Pixel(700, row, rgb);
    if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60) return true;
  }
  return false;
}

class BrivanE2e : public e2e::DemoTreeTest {
protected:
  // Typed keys, Enter among them, reach the open console's text entry as window messages,
  // one per pass: the queue must have drained before the result is looked at. On a busy
  // machine a pass of the software renderer may take a good part of a second, so no fixed
  // wait is enough: F11 goes through the same queue after the text, and once its screenshot
  // is written, every key typed before it has been taken.
  void Type(const std::string& text) {
    Run("xdotool type --delay 60 '" + text + "'");
    TakeShot();
  }

  // Presses F11 and waits until the program has written the shot; its path.
  std::string TakeShot() {
    char name[32];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    Press("F11");
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(Base(name)); }, 30)) << name << "\n" << Log();
    Sleep(300);  // written whole
    return name;
  }

  int shots_ = 0;  // F11 shots taken so far
};

}  // namespace

TEST_F(BrivanE2e, ConsoleRunsTypedCommandsAndF11WritesTheFrame) {
  Start();
  Press("grave");  // the console key
  Sleep(800);      // the panel slides down in about a third of a second
  Type("condump dump");
  Press("Return", 250);
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Base("dump.txt")); }, 60)) << Log();
  Sleep(200);
  const std::string dump = ReadText(Base("dump.txt"));
  EXPECT_NE(dump.find("Window initialized->OK\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Init OpenGL->OK\n"), std::string::npos) << dump;
  // Every line up to the newest (the typing's F11 shot).
  EXPECT_NE(dump.find("Render frames->OK\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Wrote Screenshot: base/screenshot/shot0000.tga\n"), std::string::npos)
      << "the newest line is dumped too";
  EXPECT_NE(Log().find("wrote dump file to base/dump.txt"), std::string::npos);

  const std::string name = TakeShot();
  EXPECT_NE(Log().find("Wrote Screenshot: base/" + name), std::string::npos);
  const e2e::Tga shot = e2e::ReadTga(Base(name));
  ASSERT_TRUE(shot.ok()) << shot.bytes.size();
  EXPECT_EQ(shot.width, 1024);
  // The frame as shown: the console's blue panel at the top, its red edge past 400 units
  // down (the slide stops on the first pass beyond 400), the menu's black below. The last
  // pass of the slide moves it by that pass's length: on a busy machine one slow pass can
  // carry the edge past the bottom of the screen, and the panel then fills the column.
  int rgb[3];
  shot.Pixel(700, 150, rgb);
  EXPECT_GT(rgb[2], 40) << "panel: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
  EXPECT_GT(rgb[2], rgb[0]);
  int edge = -1;
  for (int row = 380; row < 768 && edge < 0; ++row) {
    shot.Pixel(700, row, rgb);
    if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60) edge = row;
  }
  if (edge < 0) {
    shot.Pixel(700, 760, rgb);
    EXPECT_GT(rgb[2], rgb[0]) << "no red edge on the screen: the panel reaches the bottom";
  } else {
    EXPECT_GE(edge, 398) << "the red edge under the panel";
    if (edge + 10 < 768) {
      shot.Pixel(700, edge + 10, rgb);
      EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 30) << "below the panel";
    }
  }

  Type("quit");
  Run("xdotool key Return");  // a quick tap: pressed and released between two frames

  ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
  EXPECT_NE(Log().find("Shutting Down!"), std::string::npos);
  EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
}

TEST_F(BrivanE2e, KeysTypedAtOnceAfterOpeningAllReachThePromptAndEveryLineRuns) {
  Start();
  // The console key, then at once a command typed 50 ms a key while the panel still slides
  // down, a quick Enter, and the next command 50 ms after it.
  Run("xdotool key grave type --delay 50 'echo first'");
  Run("xdotool key Return sleep 0.05 type --delay 50 'echo second'");
  Run("xdotool key Return sleep 0.05 type --delay 50 'timefactor 5'");
  Run("xdotool key Return");
  auto logged = [&](const std::string& line) { return Log().find(line) != std::string::npos; };
  ASSERT_TRUE(WaitFor([&] { return logged("-==[ Setting timefactor to: 5 (default is 1000)"); }, 120)) << Log();
  const std::string log = Log();
  const size_t first = log.find("-==[ first\n"), second = log.find("-==[ second\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(log.find("unknown Command!"), std::string::npos) << "no line was cut short";

  // The panel slides in real time whatever the time factor: it closes and opens again at
  // once, and the factor can be typed back. The key toggles it only at the ends of its slide,
  // and a program held up by a busy machine takes keys pressed a second apart on consecutive
  // passes: the second press waits until a picture shows the panel gone.
  Press("grave");
  const e2e::Tga closed = e2e::TakeUntil<e2e::Tga>([&] { return e2e::ReadTga(Base(TakeShot())); },
                                                   [](const e2e::Tga& shot) { return !ConsoleShown(shot); }, 60);
  ASSERT_FALSE(ConsoleShown(closed)) << "the console key closed the console";
  Press("grave");
  Run("xdotool type --delay 50 'timefactor 1000'");
  Run("xdotool key Return sleep 0.05 type --delay 50 'echo third'");
  Run("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return logged("-==[ third\n"); }, 120)) << Log();
  EXPECT_TRUE(logged("-==[ Setting timefactor to: 1000 (default is 1000)")) << Log();

  Run("xdotool type --delay 50 quit");
  Run("xdotool key Return");
  ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
}

// Held past the keyboard's repeat delay, the console key opens the console once: its repeats
// do not shut it again at the end of the slide. The shot goes through the queue after the
// last repeat, so it shows the console as they left it.
TEST_F(BrivanE2e, TheConsoleKeyHeldDownOpensTheConsoleOnce) {
  Start();
  Press("grave", 1500);
  const std::string name = TakeShot();
  const e2e::Tga shot = e2e::ReadTga(Base(name));
  ASSERT_TRUE(shot.ok()) << shot.bytes.size();
  int rgb[3];
  shot.Pixel(700, 150, rgb);
  EXPECT_GT(rgb[2], 40) << "panel: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
  EXPECT_GT(rgb[2], rgb[0]);
  // Its repeats typed nothing into the prompt: the next line runs as typed.
  Run("xdotool type --delay 50 'echo held'");
  Run("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return Log().find("-==[ held\n") != std::string::npos; }, 120)) << Log();
  EXPECT_EQ(Log().find("unknown Command!"), std::string::npos) << Log();
  brivan_.Signal(SIGTERM);
  ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
}

TEST_F(BrivanE2e, AMissingFontIsReportedAndEndsWithAFailure) {
  std::filesystem::remove(Base("menu/font.fnt"));
  const std::string program = e2e::BuildDir() + "/Brivan";
  const std::string command = "cd " + folder_.path() + " && DISPLAY=" + display_.name() +
                              " BRIVAN_HEADLESS=1 SDL_AUDIODRIVER=dummy timeout 60 " + program +
                              " > out.txt 2> err.txt; echo $? > status.txt";
  ASSERT_EQ(system(command.c_str()), 0);
  EXPECT_EQ(ReadText(folder_.path() + "/status.txt"), "1\n") << "a failure, not an abort";
  const std::string err = ReadText(folder_.path() + "/err.txt");
  EXPECT_NE(err.find("FT_New_Face failed (there is probably a problem with your font file)"), std::string::npos) << err;
  EXPECT_NE(Log().find("FT_New_Face failed"), std::string::npos) << Log();
}
