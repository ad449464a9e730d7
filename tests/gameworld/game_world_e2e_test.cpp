// The game world end to end: the real Brivan, started without the menu on a generated base/
// tree, on the X server the test runner gives it alone. A mission in thick green fog shows as
// green on its screenshot and keeps running while the gun fires; a mission that cannot start
// shows one box for its one failure and ends the program by itself: status 1 when a file is
// missing or refused, status 0 for a level without a start point.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace {

using e2e::Shell;
using e2e::Sleep;
using e2e::WaitFor;

class GameWorldE2e : public DemoMissionTest {
protected:
  void Start() { ASSERT_TRUE(brivan_.Start(folder_.path())); }

  // Waits until the game runs, then gives the window the focus so that it reads the input.
  void WaitForGame() {
    ASSERT_TRUE(
        WaitFor([&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running") != std::string::npos; }, 60))
        << Log();
    ASSERT_FALSE(brivan_.ended()) << "Brivan ended early\n" << Log();
    ASSERT_FALSE(brivan_.FocusWindow().empty()) << "no window";
    Sleep(500);
  }

  void Press(const std::string& key) const { e2e::PressKey(key); }

  // Pixels of a 24-bit TGA screenshot whose green stands clearly above red and blue.
  static double GreenShare(const e2e::Tga& shot) {
    if (!shot.ok()) return 0.0;
    size_t green = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (shot.At(x, y, 1) > 150 && shot.At(x, y, 0) < 90 && shot.At(x, y, 2) < 90) ++green;
    return static_cast<double>(green) / (static_cast<double>(shot.width) * shot.height);
  }

  // Mean absolute difference per channel between two screenshots over the square of side
  // 2 x half around (cx, cy) (cy counted from the top); -1 when the files do not fit.
  static double Change(const e2e::Tga& one, const e2e::Tga& two, int cx, int cy, int half) {
    if (!one.ok() || !two.ok() || one.width != two.width || one.height != two.height) return -1.0;
    double sum = 0.0;
    for (int y = cy - half; y < cy + half; ++y)
      for (int x = cx - half; x < cx + half; ++x)
        for (int c = 0; c < 3; ++c) sum += std::abs(one.At(x, y, c) - two.At(x, y, c));
    return sum / (3.0 * 4.0 * half * half);
  }

  void Screenshot(int number) {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", number);
    Press("F11");
    // The log names the file once it is whole.
    ASSERT_TRUE(
        WaitFor([&] { return Log().find(std::string("Wrote Screenshot: base/") + name) != std::string::npos; }, 30))
        << Log();
  }
};

TEST_F(GameWorldE2e, AFoggedMissionIsDrawnInItsFogAndTheGunFires) {
  MissionFileSettings fogged = DemoTestMission();
  fogged.fog = 1;
  fogged.fogDensity = 60.0f;  // a GL density of 0.06: everything past a few dozen units is fog
  fogged.fogColour[0] = 0.0f;
  fogged.fogColour[1] = 1.0f;
  fogged.fogColour[2] = 0.0f;
  ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), fogged));
  Start();
  WaitForGame();

  Screenshot(0);
  const double share = GreenShare(e2e::ReadTga(Base("screenshot/shot0000.tga")));
  EXPECT_GT(share, 0.6) << "the level is drawn in the mission's green fog";

  // The left button held for two seconds fires a few shots; the game goes on running.
  Shell("xdotool mousedown 1");
  Sleep(2000);
  Shell("xdotool mouseup 1");
  Sleep(500);
  EXPECT_FALSE(brivan_.Reap()) << Log();

  brivan_.Signal(SIGTERM);  // the window's close box
  ASSERT_TRUE(brivan_.WaitForExit(30));
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
  EXPECT_NE(Log().find("Engine shutdown"), std::string::npos) << Log();
}

TEST_F(GameWorldE2e, ShotsLeaveAnImpactWhereTheViewMeetsTheWall) {
  // A light red fog: the wall in front (about 400 units away) keeps most of its own colour,
  // and the impact image, drawn with fog on, shows on it.
  MissionFileSettings fogged = DemoTestMission();
  fogged.fog = 1;
  fogged.fogDensity = 1.0f;
  fogged.fogColour[0] = 1.0f;
  fogged.fogColour[1] = 0.0f;
  fogged.fogColour[2] = 0.0f;
  ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), fogged));
  Start();
  WaitForGame();
  Screenshot(0);
  Shell("xdotool mousedown 1");
  Sleep(1200);
  Shell("xdotool mouseup 1");
  const e2e::Tga before = e2e::ReadTga(Base("screenshot/shot0000.tga"));
  // The impact lies on the wall near the middle of the picture (the eye the view is drawn
  // from need not be the point the shot is traced from): the most changed 8 x 8 patch there.
  auto impact = [&](const e2e::Tga& after) {
    double most = 0.0;
    for (int y = 304; y <= 464; y += 4)
      for (int x = 432; x <= 592; x += 4) most = std::max(most, Change(before, after, x, y, 4));
    return most;
  };
  // The shots fly about 560 units a second of game time, which a loaded machine draws in
  // few passes: pictures are taken until the impact shows, or the time is up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(30 * e2e::WaitScale());
  e2e::Tga after;
  double centre = 0.0;
  for (int number = 1; centre <= 20.0; ++number) {
    if (number > 1) {
      if (std::chrono::steady_clock::now() >= end) break;
      Sleep(200);
    }
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", number);
    Screenshot(number);
    if (HasFatalFailure()) return;
    after = e2e::ReadTga(Base(name));
    centre = impact(after);
  }
  const double beside = Change(before, after, 850, 300, 4);  // the near pillar, far from it
  EXPECT_GT(centre, 20.0) << "the impact shows on the wall the shots hit";
  EXPECT_LT(beside, 3.0) << "and only there";
  brivan_.Signal(SIGTERM);
  ASSERT_TRUE(brivan_.WaitForExit(30));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
}

// A mission that cannot be played at start-up: one failure, one box, and the program ends by
// itself. A missing or refused file ends through the normal shutdown with status 1 and the log
// names the level file; a level that loads without a start point ends as it always has, with
// status 0 after the pass that found it and without the shutdown steps.
TEST_F(GameWorldE2e, AMissionThatCannotStartShowsOneBoxAndEndsWithItsStatus) {
  enum class Fault { kNoLevelFile, kRefusedLevel, kNoMissionFile, kNoStartPoint };
  struct Case {
    const char* label;
    Fault fault;
    std::vector<std::string> boxes;  // every box shown, in order
    int status;
    const char* logged;  // the log's line naming the level, or null for none
  };
  const char* const kRefused =
      "Cannot play the level base/missions/test.lvl: the file is shorter than its header and lump directory (100 "
      "bytes)";
  const Case cases[] = {
      {"the level file is missing",
       Fault::kNoLevelFile,
       {"MessageBox [Error]: Could not find LVL file!"},
       1,
       "Cannot play the level base/missions/test.lvl: the file cannot be opened"},
      {"the level file is refused",
       Fault::kRefusedLevel,
       {std::string("MessageBox [Error]: ") + kRefused},
       1,
       kRefused},
      {"the mission file is missing",
       Fault::kNoMissionFile,
       {"MessageBox [Error]: Mission file not found!"},
       1,
       nullptr},
      {"the level has no start point",
       Fault::kNoStartPoint,
       {"MessageBox [Engine Debug Message:]: No Startpoint in map! (info_player_deathmatch not found!)"},
       0,
       nullptr},
  };
  const std::string level = ReadText(Base("missions/test.lvl"));
  const std::string mission = ReadText(Base("missions/test.cnt"));
  ASSERT_FALSE(level.empty());
  ASSERT_FALSE(mission.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from the demo's own mission and changes one thing.
    ASSERT_TRUE(WriteText(Base("missions/test.lvl"), level));
    ASSERT_TRUE(WriteText(Base("missions/test.cnt"), mission));
    if (c.fault == Fault::kNoLevelFile) {
      std::filesystem::remove(Base("missions/test.lvl"));
    } else if (c.fault == Fault::kRefusedLevel) {
      ASSERT_TRUE(lvl::SaveFile(Base("missions/test.lvl"), std::vector<uint8_t>(100, 7)));
    } else if (c.fault == Fault::kNoMissionFile) {
      std::filesystem::remove(Base("missions/test.cnt"));
    } else {
      lvl::LvlContents noStart = lvl::BuildTestLevel();
      const size_t start = noStart.entities.find("info_player_deathmatch");
      ASSERT_NE(start, std::string::npos);
      noStart.entities.replace(start, strlen("info_player_deathmatch"), "info_player_elsewhere_");
      ASSERT_TRUE(lvl::SaveLvl(Base("missions/test.lvl"), noStart));
    }
    std::filesystem::remove(Base("engine.log"));
    std::filesystem::remove(Base("settings/run"));
    Start();
    ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running\n" << Log();
    EXPECT_TRUE(WIFEXITED(brivan_.status()));
    EXPECT_EQ(WEXITSTATUS(brivan_.status()), c.status);
    EXPECT_EQ(e2e::BoxLines(brivan_.Err()), c.boxes) << brivan_.Err();
    EXPECT_EQ(brivan_.Err().find("Game running"), std::string::npos);
    const std::string log = Log();
    const size_t box = log.find(c.boxes.back());
    const size_t shutdown = log.find("-==[ Engine shutdown at ");
    ASSERT_NE(box, std::string::npos) << log;
    ASSERT_NE(shutdown, std::string::npos) << log;
    EXPECT_LT(box, shutdown);
    if (c.logged) {
      const size_t logged = log.find(std::string("-==[ ") + c.logged + " at ");
      ASSERT_NE(logged, std::string::npos) << log;
      EXPECT_LT(logged, shutdown);
    } else {
      EXPECT_EQ(log.find("Cannot play"), std::string::npos) << log;
    }
    if (c.status == 0) {
      // The start point's own ending: its log line, no shutdown steps, no first-run marker.
      const size_t missing = log.find("-==[ info_player_deathmatch missing! at ");
      ASSERT_NE(missing, std::string::npos) << log;
      EXPECT_LT(box, missing);
      EXPECT_LT(missing, shutdown);
      EXPECT_EQ(log.find("Engine shutdown->OK"), std::string::npos) << log;
      EXPECT_FALSE(std::filesystem::exists(Base("settings/run")));
    } else {
      EXPECT_EQ(log.find("info_player_deathmatch"), std::string::npos) << log;
      EXPECT_NE(log.find("Engine shutdown->OK"), std::string::npos) << "the normal shutdown\n" << log;
      EXPECT_TRUE(std::filesystem::exists(Base("settings/run"))) << "the normal shutdown writes the marker";
    }
  }
}

}  // namespace
