// A level without a start point ends the program: the message box, the two log lines and
// exit status 0. Each case runs in a child process.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_log.h"
#include "engine/settings.h"
#include "game/level_start.h"
#include "tests/gameworld/gameworld_support.h"
#include "tools/lib/mission_writer.h"

namespace {

struct ExitCase {
  const char* label;
  int menuRun;
  const char* name;
  bool missionFile;  // menu-less: base/missions/test.cnt naming a level that is not there
  const char* boxes; // what the headless boxes print, in order (a regular expression)
};

const ExitCase kExitCases[] = {
    {"menu: the level file is missing", 1, "missing.lvl", false,
     "No Startpoint in map! \\(info_player_deathmatch not found!\\)"},
    {"without the menu: no mission file", 0, "ignored.lvl", false,
     "Mission file not found!(.|\n)*No Startpoint in map! \\(info_player_deathmatch not found!\\)"},
    {"without the menu: the mission's level is missing", 0, "ignored.lvl", true,
     "No Startpoint in map! \\(info_player_deathmatch not found!\\)"},
};

TEST(LevelStartDeathTest, NoStartPointEndsTheProgramWithStatusZero) {
  ASSERT_STREQ(std::getenv("BRIVAN_HEADLESS"), "1") << "boxes must not wait for a person";
  for (const ExitCase& c : kExitCases) {
    SCOPED_TRACE(c.label);
    GameWorldFolder folder;
    ASSERT_TRUE(folder.ok());
    if (c.missionFile) {
      MissionFileSettings test;
      test.level = "nowhere";
      ASSERT_TRUE(WriteMissionFile("base/missions/test.cnt", test));
    }
    gMenuRun = static_cast<uint8_t>(c.menuRun);
    ResetSpawnerTables();
    EXPECT_EXIT(
        {
          gEngineLog.OpenEngineLog();
          StartMap(c.name);
        },
        testing::ExitedWithCode(0), c.boxes);
    // The child wrote the log of this folder: the box, the missing entity, the shutdown line.
    const std::string log = ReadText("base/engine.log");
    const size_t box = log.find("No Startpoint in map! (info_player_deathmatch not found!)");
    const size_t missing = log.find("-==[ info_player_deathmatch missing! at ");
    const size_t shutdown = log.find("-==[ Engine shutdown at ");
    EXPECT_NE(box, std::string::npos) << log;
    ASSERT_NE(missing, std::string::npos) << log;
    ASSERT_NE(shutdown, std::string::npos) << log;
    EXPECT_LT(box, missing);
    EXPECT_LT(missing, shutdown);
    EXPECT_EQ(log.find("-==[ ", shutdown + 1), std::string::npos) << "nothing after the shutdown line";
  }
}

}  // namespace
