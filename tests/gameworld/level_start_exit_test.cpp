// The level start when there is nothing to play. A mission whose level file is missing or
// refused says which file and why, and the start returns false (the menu decides what
// follows). A mission without its mission file still ends the program for want of a start
// point: the message box, the two log lines and exit status 0, in a child process that ends
// the way the shell does after the pass, with the status of the fatal error raised in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/engine_log.h"
#include "engine/errors.h"
#include "engine/settings.h"
#include "game/level_start.h"
#include "tests/gameworld/gameworld_support.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace {

struct UnplayableCase {
  const char* label;
  int menuRun;
  const char* name;     // what the menu passes
  const char* level;    // menu-less: the level named by base/missions/test.cnt
  const char* written;  // a refused file written as base/missions/<written>, or null
  const char* box;      // the Error box's text
};

const UnplayableCase kUnplayableCases[] = {
    {"menu: the level file is missing", 1, "missing.lvl", nullptr, nullptr,
     "Cannot play the level base/missions/missing.lvl: the file cannot be opened"},
    {"menu: the level file is refused", 1, "broken.lvl", nullptr, "broken.lvl",
     "Cannot play the level base/missions/broken.lvl: the file is shorter than its header and lump directory "
     "(100 bytes)"},
    {"menu: a typed name reaching out of the folder", 1, "../up.lvl", nullptr, nullptr,
     "Cannot play the level base/missions/../up.lvl: the name reaches out of base/missions"},
    {"without the menu: the mission's level is missing", 0, "ignored.lvl", "nowhere", nullptr,
     "Cannot play the level base/missions/nowhere.lvl: the file cannot be opened"},
    {"without the menu: the mission's level is refused", 0, "ignored.lvl", "broken", "broken.lvl",
     "Cannot play the level base/missions/broken.lvl: the file is shorter than its header and lump directory "
     "(100 bytes)"},
};

TEST(LevelStart, AnUnplayableLevelSaysWhichFileAndWhy) {
  ASSERT_STREQ(std::getenv("BRIVAN_HEADLESS"), "1") << "boxes must not wait for a person";
  for (const UnplayableCase& c : kUnplayableCases) {
    SCOPED_TRACE(c.label);
    GameWorldFolder folder;
    ASSERT_TRUE(folder.ok());
    ResetMission();
    ResetSpawnerTables();
    if (c.level) {
      MissionFileSettings test;
      test.level = c.level;
      ASSERT_TRUE(WriteMissionFile("base/missions/test.cnt", test));
    }
    if (c.written) {
      ASSERT_TRUE(lvl::SaveFile(std::string("base/missions/") + c.written, std::vector<uint8_t>(100, 7)));
    }
    gMenuRun = static_cast<uint8_t>(c.menuRun);
    ASSERT_TRUE(gEngineLog.OpenEngineLog());
    testing::internal::CaptureStderr();
    const bool started = StartMap(c.name);
    const std::string boxes = testing::internal::GetCapturedStderr();
    gEngineLog.CloseEngineLog();
    EXPECT_FALSE(started);
    EXPECT_NE(boxes.find(std::string("MessageBox [Error]: ") + c.box), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("No Startpoint"), std::string::npos) << boxes;
    const std::string log = ReadText("base/engine.log");
    EXPECT_NE(log.find(std::string("-==[ ") + c.box), std::string::npos) << log;
  }
  ResetMission();
}

TEST(LevelStartDeathTest, WithoutItsMissionFileNoStartPointEndsTheProgramWithStatusZero) {
  ASSERT_STREQ(std::getenv("BRIVAN_HEADLESS"), "1") << "boxes must not wait for a person";
  GameWorldFolder folder;
  ASSERT_TRUE(folder.ok());
  gMenuRun = 0;
  ResetSpawnerTables();
  EXPECT_EXIT(
      {
        gEngineLog.OpenEngineLog();
        const bool started = StartMap("ignored.lvl");
        int status = -1;
        std::exit(!started && FatalErrorRaised(status) ? status : 99);
      },
      testing::ExitedWithCode(0),
      "Mission file not found!(.|\n)*No Startpoint in map! \\(info_player_deathmatch not found!\\)");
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
  EXPECT_EQ(log.find("Cannot play"), std::string::npos) << "no level was asked for";
}

}  // namespace
