// The level a mission file names, end to end: the real Brivan, started without the menu, on a
// demo tree whose mission "test" names its level in several ways. A playable copy of the
// demo's level lies wherever a refused name would lead (beside base/, and in base/ itself):
// watches on those folders show that a refused name is never opened, while the program shows
// the mission's box for it and ends as for a missing level. Names that stay inside base/ play
// the level they lead to.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"
#include "tests/support/folder_watch.h"
#include "tools/lib/mission_writer.h"

namespace {

using e2e::WaitFor;

// How many times the file name was opened or read, as the watch saw it.
int Opens(const FolderOpenWatch& watch, const std::string& name) {
  int count = 0;
  for (const std::string& opened : watch.Opened()) count += opened == name ? 1 : 0;
  return count;
}

class MissionNamesE2e : public DemoMissionTest {};

TEST_F(MissionNamesE2e, ALevelNameThatLeavesBaseIsNeverOpenedAndTheMissionIsNotPlayed) {
  enum Where { kNowhere, kInMissions, kInBase };
  struct Case {
    const char* level;  // the mission file's "level" line
    Where plays;        // the copy it plays, or none
  };
  const Case cases[] = {
      {"../../x", kNowhere},           // beside base/
      {"/proc/self/cwd/x", kNowhere},  // the same file, named from the root
      {"a/../../../x", kNowhere},      // beside base/, through a folder
      {"..\\..\\x", kNowhere},
      {"C:x", kNowhere},
      {"sub/../x", kInMissions},
      {"x", kInMissions},
      {"../x", kInBase},  // base/x.lvl: another folder of base/ is still inside it
      {"a/../../x", kInBase},
  };
  const std::string level = ReadText(Base("missions/test.lvl"));
  ASSERT_FALSE(level.empty());
  for (const char* copy : {"/x.lvl", "/base/x.lvl", "/base/missions/x.lvl"})
    ASSERT_TRUE(WriteText(folder_.path() + copy, level));
  // The folders the names pass through exist, so that nothing but the rule keeps them out.
  std::filesystem::create_directories(Base("missions/sub"));
  std::filesystem::create_directories(Base("missions/a"));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    MissionFileSettings mission = DemoTestMission();
    mission.level = c.level;
    ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), mission));
    std::filesystem::remove(Base("engine.log"));
    FolderOpenWatch beside(folder_.path());
    FolderOpenWatch inBase(Base(""));
    FolderOpenWatch inMissions(Base("missions"));
    ASSERT_TRUE(beside.ok() && inBase.ok() && inMissions.ok());

    ASSERT_TRUE(brivan_.Start(folder_.path()));
    if (c.plays != kNowhere) {
      ASSERT_TRUE(WaitFor(
          [&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running") != std::string::npos; }, 60))
          << Log();
      ASSERT_FALSE(brivan_.ended()) << "Brivan ended\n" << brivan_.Err() << Log();
      brivan_.Signal(SIGTERM);
      ASSERT_TRUE(brivan_.WaitForExit(30));
      EXPECT_TRUE(WIFEXITED(brivan_.status())) << brivan_.status();
      EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
      EXPECT_EQ(e2e::BoxLines(brivan_.Err()), std::vector<std::string>{}) << brivan_.Err();
      EXPECT_GT(Opens(c.plays == kInMissions ? inMissions : inBase, "x.lvl"), 0) << "not the level the name leads to";
      EXPECT_EQ(Opens(c.plays == kInMissions ? inBase : inMissions, "x.lvl"), 0) << "another level was opened";
    } else {
      ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running\n" << Log();
      // As for a missing level: one box, the log names the file and why, status 1 after the
      // normal shutdown.
      const std::string why =
          std::string("Cannot play the level base/missions/") + c.level + ".lvl: the name reaches out of base/";
      EXPECT_TRUE(WIFEXITED(brivan_.status()));
      EXPECT_EQ(WEXITSTATUS(brivan_.status()), 1);
      EXPECT_EQ(e2e::BoxLines(brivan_.Err()), std::vector<std::string>{"MessageBox [Error]: " + why}) << brivan_.Err();
      EXPECT_EQ(brivan_.Err().find("Game running"), std::string::npos);
      const std::string log = Log();
      EXPECT_NE(log.find("-==[ " + why + " at "), std::string::npos) << log;
      EXPECT_NE(log.find("Engine shutdown->OK"), std::string::npos) << log;
      EXPECT_EQ(log.find("info_player_deathmatch"), std::string::npos) << log;
      EXPECT_EQ(Opens(inMissions, "x.lvl"), 0);
      EXPECT_EQ(Opens(inBase, "x.lvl"), 0) << "the level in base/ was opened";
    }
    EXPECT_EQ(Opens(beside, "x.lvl"), 0) << "the level beside base/ was opened";
  }
  // The watches see an open of these files, or their silence would prove nothing.
  FolderOpenWatch beside(folder_.path());
  FolderOpenWatch inBase(Base(""));
  EXPECT_FALSE(ReadText(folder_.path() + "/x.lvl").empty());
  EXPECT_FALSE(ReadText(Base("x.lvl")).empty());
  EXPECT_GT(Opens(beside, "x.lvl"), 0);
  EXPECT_GT(Opens(inBase, "x.lvl"), 0);
}

}  // namespace
