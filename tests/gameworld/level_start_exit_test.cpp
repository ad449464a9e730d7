// The level start when there is nothing to play. One failure shows one box: a missing level
// file shows the loader's own box and a missing mission file the mission's, while a refused
// level shows a box that names the file and why; the log always names the level file. The
// start returns false and no fatal error is raised: the menu decides what follows. Only a
// level that loads without a start point ends the program (covered end to end).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/core/settings.h"
#include "game/level_start.h"
#include "tests/gameworld/gameworld_support.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace {

struct UnplayableCase {
  const char* label;
  int menuRun;
  const char* name;                // what the menu passes
  const char* level;               // menu-less: the level named by base/missions/test.cnt; null: no test.cnt
  const char* written;             // a refused file written as base/missions/<written>, or null
  std::vector<std::string> boxes;  // every box shown, in order
  const char* logged;              // the line the log keeps, or null
};

const UnplayableCase kUnplayableCases[] = {
    {"menu: the level file is missing",
     1,
     "missing.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Could not find LVL file!"},
     "Cannot play the level base/missions/missing.lvl: the file cannot be opened"},
    {"menu: the level file is refused",
     1,
     "broken.lvl",
     nullptr,
     "broken.lvl",
     {"MessageBox [Error]: Cannot play the level base/missions/broken.lvl: the file is shorter than its header and "
      "lump directory (100 bytes)"},
     "Cannot play the level base/missions/broken.lvl: the file is shorter than its header and lump directory "
     "(100 bytes)"},
    {"menu: a typed name reaching out of base/",
     1,
     "../../up.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Cannot play the level base/missions/../../up.lvl: the name reaches out of base/"},
     "Cannot play the level base/missions/../../up.lvl: the name reaches out of base/"},
    {"menu: a typed name climbing out of base/ through a folder",
     1,
     "a/../../../up.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Cannot play the level base/missions/a/../../../up.lvl: the name reaches out of base/"},
     "Cannot play the level base/missions/a/../../../up.lvl: the name reaches out of base/"},
    {"menu: a typed name leading into another folder of base/ is looked for there",
     1,
     "../maps/missing.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Could not find LVL file!"},
     "Cannot play the level base/missions/../maps/missing.lvl: the file cannot be opened"},
    {"menu: a typed name in a folder below base/missions is looked for there",
     1,
     "sub/missing.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Could not find LVL file!"},
     "Cannot play the level base/missions/sub/missing.lvl: the file cannot be opened"},
    {"without the menu: the mission's level is missing",
     0,
     "ignored.lvl",
     "nowhere",
     nullptr,
     {"MessageBox [Error]: Could not find LVL file!"},
     "Cannot play the level base/missions/nowhere.lvl: the file cannot be opened"},
    {"without the menu: the mission's level is refused",
     0,
     "ignored.lvl",
     "broken",
     "broken.lvl",
     {"MessageBox [Error]: Cannot play the level base/missions/broken.lvl: the file is shorter than its header and "
      "lump directory (100 bytes)"},
     "Cannot play the level base/missions/broken.lvl: the file is shorter than its header and lump directory "
     "(100 bytes)"},
    {"without the menu: the mission's level reaches out of base/",
     0,
     "ignored.lvl",
     "../../x",
     nullptr,
     {"MessageBox [Error]: Cannot play the level base/missions/../../x.lvl: the name reaches out of base/"},
     "Cannot play the level base/missions/../../x.lvl: the name reaches out of base/"},
    {"without the menu: no mission file",
     0,
     "ignored.lvl",
     nullptr,
     nullptr,
     {"MessageBox [Error]: Mission file not found!"},
     nullptr},
};

// The boxes shown, but for those of the world's models: this folder holds none, and each
// missing model shows its own box whatever happened to the level (end to end, with the
// models present, every box is counted).
std::vector<std::string> LevelBoxes(const std::string& err) {
  std::vector<std::string> boxes;
  for (const std::string& box : e2e::BoxLines(err)) {
    const bool model = box.find("Unable to find the file: base/models/") != std::string::npos ||
                       box.find("Unable to load the model!") != std::string::npos;
    if (!model) boxes.push_back(box);
  }
  return boxes;
}

// Starts the level of case c, its file read ahead on another thread first when readAhead is
// set (as the loading screen does), and checks what the person and the log are told.
void ExpectOneBoxAndTheLogNamingTheFile(const UnplayableCase& c, bool readAhead) {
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
  if (readAhead) ReadMapAhead(c.name);
  const bool started = StartMap(c.name);
  const std::string err = testing::internal::GetCapturedStderr();
  gEngineLog.CloseEngineLog();
  EXPECT_FALSE(started);
  EXPECT_EQ(LevelBoxes(err), c.boxes) << err;
  int status = -1;
  EXPECT_FALSE(FatalErrorRaised(status)) << "the program is not ended from here";
  const std::string log = ReadText("base/engine.log");
  if (c.logged) {
    EXPECT_NE(log.find(std::string("-==[ ") + c.logged + " at "), std::string::npos) << log;
  } else {
    EXPECT_EQ(log.find("Cannot play"), std::string::npos) << "no level was asked for\n" << log;
  }
  EXPECT_EQ(log.find("info_player_deathmatch"), std::string::npos) << log;
}

TEST(LevelStart, OneFailureShowsOneBoxAndTheLogNamesTheFile) {
  ASSERT_STREQ(std::getenv("BRIVAN_HEADLESS"), "1") << "boxes must not wait for a person";
  for (const UnplayableCase& c : kUnplayableCases) ExpectOneBoxAndTheLogNamingTheFile(c, false);
  ResetMission();
}

// The loading screen reads the level file ahead while it draws: what a failure shows and logs
// at the level start is the same.
TEST(LevelStart, AFileReadAheadReportsItsFailureTheSameWay) {
  ASSERT_STREQ(std::getenv("BRIVAN_HEADLESS"), "1") << "boxes must not wait for a person";
  for (const UnplayableCase& c : kUnplayableCases) ExpectOneBoxAndTheLogNamingTheFile(c, true);
  ResetMission();
}

}  // namespace
