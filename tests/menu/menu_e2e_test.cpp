// The game end to end: the real Brivan on a generated base/ tree, on an X server of its own,
// driven with the mouse and keys through xdotool and judged by its screenshots, its log and
// its exit status.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/brivan_process.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/lvl_writer.h"

namespace {

using e2e::Sleep;
using e2e::WaitFor;

// A 24-bit TGA screenshot, with the counts these tests judge it by.
struct Shot : e2e::Tga {
  int Lit(int x0, int y0, int x1, int y1, int threshold) const {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += Sum(x, y) > threshold ? 1 : 0;
    return lit;
  }
  // Pixels near an RGB colour: the HUD's texts in their own colours, which no level texture has.
  int Near(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const {
    int near = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        near +=
            abs(At(x, y, 0) - r) <= tolerance && abs(At(x, y, 1) - g) <= tolerance && abs(At(x, y, 2) - b) <= tolerance
                ? 1
                : 0;
      }
    return near;
  }
  int White(int x0, int y0, int x1, int y1) const { return Near(x0, y0, x1, y1, 255, 255, 255, 20); }
  int Red(int x0, int y0, int x1, int y1) const {
    int red = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) red += At(x, y, 0) > 180 && At(x, y, 1) < 60 && At(x, y, 2) < 60 ? 1 : 0;
    return red;
  }
};

Shot ReadShot(const std::string& path) {
  Shot shot;
  static_cast<e2e::Tga&>(shot) = e2e::ReadTga(path);
  return shot;
}

class GameE2e : public e2e::DemoTreeTest {
protected:
  std::string Err() const { return brivan_.Err(); }

  void Settings(bool menuRun, bool debugPrint) {
    EngineCfgValues values;
    values.menuRun = menuRun;
    values.debugPrint = debugPrint;
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
  }

  // The next screenshot of F11, read once it is complete.
  Shot Screenshot() {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    const std::string path = Base(name);
    Press("F11");
    EXPECT_TRUE(
        WaitFor([&] { return Log().find(std::string("Wrote Screenshot: base/") + name) != std::string::npos; }, 30))
        << Log();
    Shot shot = ReadShot(path);
    EXPECT_TRUE(shot.ok()) << path;
    EXPECT_EQ(shot.width, 1024);
    return shot;
  }

  // Moves the pointer to (x, y) in the window and waits until the program has taken the move.
  // The menu reads the button as held at once but the pointer from its window messages, one a
  // pass, after the pass's update: a click a fixed 300 ms after the move landed where the
  // pointer had been when a busy machine held the program up meanwhile. A shot pressed after
  // the move is written only once every message before it has been taken.
  void PointAt(int x, int y) {
    Run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    Screenshot();
  }

  // Screenshots until one shows what done() looks for, or the time is up; the last one taken.
  // A pass on a loaded machine may take long, so a key's effect is waited for, not slept on.
  Shot ShotWhen(const std::function<bool(const Shot&)>& done, double seconds) {
    return e2e::TakeUntil<Shot>([&] { return Screenshot(); }, done, seconds);
  }

  // The loading screen has handed over to the game: the program says so on stderr, and the
  // engine log gains no line of its own for it. The loading takes 151 drawn passes, which a
  // loaded machine may take seconds to draw.
  void WaitForGame() {
    ASSERT_TRUE(
        WaitFor([&] { return brivan_.Reap() || Err().find("Brivan: Game running\n") != std::string::npos; }, 90))
        << Log();
    ASSERT_FALSE(brivan_.ended()) << Log() << Err();
    EXPECT_EQ(Log().find("Game running"), std::string::npos) << Log();
    Sleep(500);  // a few game passes
  }

  // Escape ends the program with status 0 through the normal shutdown.
  void QuitWithEscape() {
    Press("Escape", 250);
    ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
    EXPECT_TRUE(WIFEXITED(brivan_.status()));
    EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0) << Err();
    EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
  }

  int shots_ = 0;
};

// The level is on the screen: most of the picture is lit, in many colours (walls, floor,
// ceiling), and nothing of the menu's picture is left.
void ExpectLevelDrawn(const Shot& game) {
  int lit = 0, samples = 0;
  std::set<int> colours;
  for (int y = 20; y < 760; y += 24)
    for (int x = 16; x < 1024; x += 32) {
      ++samples;
      if (game.Sum(x, y) > 90) ++lit;
      colours.insert((game.At(x, y, 0) / 32) * 64 + (game.At(x, y, 1) / 32) * 8 + game.At(x, y, 2) / 32);
    }
  EXPECT_GT(lit * 10, samples * 7) << "the level fills the view";
  EXPECT_GE(colours.size(), 8u) << "walls, floor and ceiling";
}

void ExpectMenuGone(const Shot& game, const Shot& menu) {
  int changed = 0;
  for (int y = 80; y < 200; y += 4)
    for (int x = 200; x < 820; x += 4) changed += game.Sum(x, y) != menu.Sum(x, y) ? 1 : 0;
  EXPECT_GT(changed, 2000) << "the menu's picture is gone";
}

}  // namespace

TEST_F(GameE2e, TheMenuListsTheMissionsAndAClickStartsOne) {
  Settings(true, false);
  Start();
  const Shot menu = Screenshot();
  // "hall.lvl" and "test.lvl" buttons at y 350 and 380, Credits at 440, Exit at 470.
  for (int y : {362, 392, 452, 482}) {
    EXPECT_GT(menu.At(512, y, 2), menu.At(700, y, 2) + 60) << "a blue button at y " << y;
  }
  EXPECT_LT(menu.Sum(512, 422), 60) << "the empty slot between the missions and Credits";
  EXPECT_GT(menu.Lit(0, 0, 200, 14, 300), 20) << "the mouse position text";

  PointAt(512, 392);
  Run("xdotool mousedown 1");
  Sleep(200);
  Run("xdotool mouseup 1");
  WaitForGame();
  EXPECT_NE(Log().find("-==[ Incarc acum: base/missions/test.lvl\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("-==[ LVL map has: "), std::string::npos);
  const Shot game = Screenshot();
  ExpectMenuGone(game, menu);
  ExpectLevelDrawn(game);
  EXPECT_GT(game.White(0, 0, 100, 18), 10) << "the frame rate in white at the top left";

  Press("Pause");
  const Shot paused = ShotWhen([](const Shot& shot) { return shot.Red(400, 350, 720, 410) > 200; }, 30);
  EXPECT_GT(paused.Red(400, 350, 720, 410), 200) << "\"Jocul Oprit!\"";
  EXPECT_EQ(paused.Red(0, 0, 380, 340), 0);
  Press("Pause");
  const Shot running = ShotWhen([](const Shot& shot) { return shot.Red(400, 350, 720, 410) == 0; }, 30);
  EXPECT_EQ(running.Red(400, 350, 720, 410), 0) << "the notice is gone";

  QuitWithEscape();
}

TEST_F(GameE2e, WithoutTheMenuTheTestMissionStartsAtOnce) {
  Settings(false, false);
  Start();
  WaitForGame();
  EXPECT_NE(Log().find("-==[ Incarc acum: base/missions/test.lvl\n"), std::string::npos) << Log();
  const Shot game = Screenshot();
  ExpectLevelDrawn(game);
  EXPECT_GT(game.White(0, 0, 100, 18), 10) << "the frame rate in white at the top left";
  EXPECT_EQ(game.Near(880, 0, 1024, 18, 61, 172, 255, 25), 0) << "no debug overlay: its frame rate";
  EXPECT_EQ(game.Near(0, 40, 200, 120, 193, 245, 255, 25), 0) << "no debug overlay: the camera position";
  QuitWithEscape();
}

TEST_F(GameE2e, EscapeEndsThePausedGameToo) {
  Settings(false, false);
  Start();
  WaitForGame();
  Press("Pause");
  const Shot paused = ShotWhen([](const Shot& shot) { return shot.Red(400, 350, 720, 410) > 200; }, 30);
  ASSERT_GT(paused.Red(400, 350, 720, 410), 200) << "\"Jocul Oprit!\": the game is paused";
  QuitWithEscape();
}

TEST_F(GameE2e, DebugPrintDrawsTheOverlay) {
  Settings(false, true);
  Start();
  WaitForGame();
  const Shot game = Screenshot();
  ExpectLevelDrawn(game);
  EXPECT_GT(game.Near(880, 0, 1024, 18, 61, 172, 255, 25), 10) << "the frame rate at the top right";
  EXPECT_EQ(game.White(0, 0, 100, 18), 0) << "not the plain one at the top left";
  EXPECT_GT(game.Near(0, 58, 150, 118, 193, 245, 255, 25), 40) << "the camera position";
  EXPECT_GT(game.Near(0, 138, 150, 198, 255, 235, 193, 25), 40) << "the view point";
  EXPECT_GT(game.Near(0, 218, 250, 296, 193, 245, 255, 25), 40) << "the counters";
  EXPECT_GT(game.Near(860, 698, 1024, 738, 193, 245, 255, 25), 40) << "the delta time and the run time";
  EXPECT_GT(game.White(500, 372, 524, 396), 4) << "the crosshair";
  QuitWithEscape();
}

TEST_F(GameE2e, CreditsComeAndGoAndExitEndsTheProgram) {
  Settings(true, false);
  Start();
  // A click, and a wait for the program to take it.
  auto click = [&](int x, int y) {
    PointAt(x, y);
    Run("xdotool click 1");
    Sleep(500);
  };
  click(512, 452);  // Credits
  const Shot credits = Screenshot();
  EXPECT_GT(credits.White(200, 150, 900, 170), 30) << "the first credits line";
  EXPECT_LT(credits.At(512, 362, 2), 60) << "no mission buttons";
  EXPECT_LT(credits.At(512, 482, 2), 60) << "no Exit button";
  click(512, 452);  // "<-- Back"
  const Shot menu = Screenshot();
  EXPECT_EQ(menu.White(200, 150, 900, 170), 0) << "the credits are gone";
  EXPECT_GT(menu.At(512, 362, 2), 100) << "the mission buttons are back";

  click(512, 482);  // Exit
  ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0) << Err();
  EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
  EXPECT_EQ(Err().find("Game running"), std::string::npos) << "no mission started";
}

// A click on Credits flips the page once, on the press, however long the button is held: a
// person's click takes 80 to 150 ms, a slow one longer. Each click shows the credits or takes
// them away again ("<-- Back", the same button), and the page then stays as it is.
TEST_F(GameE2e, ACreditsClickFlipsThePageOnceHoweverLongItIsHeld) {
  Settings(true, false);
  Start();
  const auto creditsShown = [](const Shot& shot) { return shot.White(200, 150, 900, 170) > 30; };
  const auto menuShown = [](const Shot& shot) {
    return shot.White(200, 150, 900, 170) == 0 && shot.At(512, 362, 2) > 100;  // a mission button
  };
  PointAt(512, 452);  // Credits, and "<-- Back" in its place
  bool shown = false;
  for (int holdMs : {20, 100, 150, 300, 1000}) {
    SCOPED_TRACE("held " + std::to_string(holdMs) + " ms");
    Run("xdotool mousedown 1");
    Sleep(holdMs);
    Run("xdotool mouseup 1");
    shown = !shown;
    const auto flipped = [&](const Shot& shot) { return shown ? creditsShown(shot) : menuShown(shot); };
    ASSERT_TRUE(flipped(ShotWhen(flipped, 30))) << (shown ? "the credits show" : "the menu is back");
    // Let go, the page stays: it did not flip once more while held, nor after.
    EXPECT_TRUE(flipped(Screenshot())) << "still " << (shown ? "the credits" : "the menu");
  }
  QuitWithEscape();
}

// From the menu, a level that cannot be played shows one box for its one failure and the menu
// takes over again; the program keeps running.
TEST_F(GameE2e, AMissionThatCannotBePlayedLeavesTheMenuInPlace) {
  // A file in the missions folder that is no level: its button sorts first.
  {
    FILE* bad = fopen(Base("missions/bad.lvl").c_str(), "wb");
    ASSERT_NE(bad, nullptr);
    fputs("not a level at all", bad);
    fclose(bad);
  }
  Settings(true, false);
  Start();
  auto click = [&](int x, int y) {
    PointAt(x, y);
    Run("xdotool click 1");
  };
  // One failure, one box: the boxes shown so far are those expected, and the log names the file.
  std::vector<std::string> boxes;
  auto saysWhy = [&](const std::string& file, const std::string& reason, const std::string& box) {
    const std::string line = "-==[ Cannot play the level base/missions/" + file + ": " + reason + " at ";
    EXPECT_TRUE(WaitFor([&] { return Log().find(line) != std::string::npos; }, 60)) << Log();
    Sleep(1000);  // the menu's passes go on
    EXPECT_FALSE(brivan_.Reap()) << "the program keeps running\n" << Log();
    boxes.push_back(box);
    EXPECT_EQ(e2e::BoxLines(Err()), boxes) << Err();
    EXPECT_EQ(Err().find("Game running"), std::string::npos);
    EXPECT_EQ(Log().find("No Startpoint"), std::string::npos);
  };
  click(512, 362);  // bad.lvl
  saysWhy("bad.lvl", "the file is shorter than its header and lump directory (18 bytes)",
          "MessageBox [Error]: Cannot play the level base/missions/bad.lvl: the file is shorter than its header and "
          "lump directory (18 bytes)");
  const Shot menu = Screenshot();
  for (int y : {362, 392, 422}) {
    EXPECT_GT(menu.At(512, y, 2), menu.At(700, y, 2) + 60) << "the mission button at y " << y << " is back";
  }

  // The console's load takes the same way back; a file that is not there shows the loader's
  // box alone.
  Press("grave");
  Sleep(800);
  Run("xdotool type --delay 60 'load nowhere'");
  Sleep(1200 + 250 * 12);
  Press("Return", 250);
  saysWhy("nowhere.lvl", "the file cannot be opened", "MessageBox [Error]: Could not find LVL file!");
  Press("grave");
  Sleep(800);

  // test.lvl: a level that loads starts as ever, and from the menu its mission file is not
  // needed: without it the level starts with no box at all.
  std::filesystem::remove(Base("missions/test.cnt"));
  click(512, 422);
  WaitForGame();
  ExpectLevelDrawn(Screenshot());
  EXPECT_EQ(e2e::BoxLines(Err()), boxes) << Err();
  QuitWithEscape();
}

// A level that loads without a start point ends the program from the menu as well: after the
// pass that found it, with status 0 and without the shutdown steps, rather than going back to
// the menu as a level that cannot be read does.
TEST_F(GameE2e, AMissionWithoutAStartPointEndsTheProgram) {
  lvl::LvlContents level = lvl::BuildTestLevel();
  const size_t start = level.entities.find("info_player_deathmatch");
  ASSERT_NE(start, std::string::npos);
  level.entities.replace(start, strlen("info_player_deathmatch"), "info_player_elsewhere_");
  ASSERT_TRUE(lvl::SaveLvl(Base("missions/aaa.lvl"), level));  // its button sorts first
  Settings(true, false);
  Start();
  PointAt(512, 362);
  Run("xdotool click 1");
  ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running\n" << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0) << Err();
  const std::string log = Log();
  const size_t box =
      log.find("MessageBox [Engine Debug Message:]: No Startpoint in map! (info_player_deathmatch not found!)");
  const size_t missing = log.find("-==[ info_player_deathmatch missing! at ");
  const size_t shutdown = log.find("-==[ Engine shutdown at ");
  ASSERT_NE(box, std::string::npos) << log;
  ASSERT_NE(missing, std::string::npos) << log;
  ASSERT_NE(shutdown, std::string::npos) << log;
  EXPECT_LT(box, missing);
  EXPECT_LT(missing, shutdown);
  EXPECT_EQ(log.find("Engine shutdown->OK"), std::string::npos) << log;
  EXPECT_EQ(Err().find("Game running"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Base("settings/run"))) << "no first-run marker";
}

TEST_F(GameE2e, EscapeInTheMenuQuits) {
  Settings(true, false);
  Start();
  QuitWithEscape();
  EXPECT_EQ(Err().find("Game running"), std::string::npos);
}
