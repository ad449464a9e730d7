// The game world end to end: the real Brivan, started without the menu on a generated base/
// tree, on the X server the test runner gives it alone. A mission in thick green fog shows as
// green on its screenshot and keeps running while the gun fires; without its mission file the
// program ends by itself with status 0 and says why in its log; with a level file that is no
// level it says which file and why, and ends with status 1.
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

// The mission's level cannot be played: the program says which file and why, and ends through
// its normal shutdown with status 1. A level that loads without a start point ends as before.
TEST_F(GameWorldE2e, AnUnplayableLevelEndsTheProgramWithItsReason) {
  struct Case {
    const char* label;
    bool refused;  // a file that is no level; otherwise a level without a start point
    int status;
    const char* says;  // the message box's line in the log
  };
  const Case cases[] = {
      {"refused", true, 1,
       "MessageBox [Error]: Cannot play the level base/missions/test.lvl: the file is shorter than its header and lump "
       "directory "
       "(100 bytes)"},
      {"no start point", false, 0,
       "MessageBox [Engine Debug Message:]: No Startpoint in map! (info_player_deathmatch not found!)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.refused) {
      ASSERT_TRUE(lvl::SaveFile(Base("missions/test.lvl"), std::vector<uint8_t>(100, 7)));
    } else {
      lvl::LvlContents level = lvl::BuildTestLevel();
      const size_t start = level.entities.find("info_player_deathmatch");
      ASSERT_NE(start, std::string::npos);
      level.entities.replace(start, strlen("info_player_deathmatch"), "info_player_elsewhere_");
      ASSERT_TRUE(lvl::SaveLvl(Base("missions/test.lvl"), level));
    }
    std::filesystem::remove(Base("engine.log"));
    Start();
    ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running\n" << Log();
    EXPECT_TRUE(WIFEXITED(brivan_.status()));
    EXPECT_EQ(WEXITSTATUS(brivan_.status()), c.status);
    const std::string log = Log();
    const size_t says = log.find(c.says);
    const size_t shutdown = log.find("-==[ Engine shutdown at ");
    ASSERT_NE(says, std::string::npos) << log;
    ASSERT_NE(shutdown, std::string::npos) << log;
    EXPECT_LT(says, shutdown);
    if (c.refused) {
      EXPECT_EQ(log.find("No Startpoint"), std::string::npos) << log;
      EXPECT_NE(log.find("Engine shutdown->OK"), std::string::npos) << "the normal shutdown\n" << log;
    }
    EXPECT_EQ(brivan_.Err().find("Game running"), std::string::npos);
  }
}

TEST_F(GameWorldE2e, WithoutItsMissionFileTheProgramEndsWithStatusZero) {
  std::filesystem::remove(Base("missions/test.cnt"));
  Start();
  ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running\n" << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
  const std::string log = Log();
  const size_t missing = log.find("Mission file not found!");
  const size_t noStart = log.find("No Startpoint in map! (info_player_deathmatch not found!)");
  const size_t line = log.find("-==[ info_player_deathmatch missing! at ");
  const size_t shutdown = log.find("-==[ Engine shutdown at ");
  ASSERT_NE(missing, std::string::npos) << log;
  ASSERT_NE(noStart, std::string::npos) << log;
  ASSERT_NE(line, std::string::npos) << log;
  ASSERT_NE(shutdown, std::string::npos) << log;
  EXPECT_LT(missing, noStart);
  EXPECT_LT(noStart, line);
  EXPECT_LT(line, shutdown);
  EXPECT_EQ(brivan_.Err().find("Game running"), std::string::npos);
}

}  // namespace
