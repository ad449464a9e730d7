// The mission list of a base/missions folder with more levels than the menu has room for:
// at most 500 names of up to 127 characters, buttons for the first 97, Credits and Exit in
// the last two of the 100 slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "game/main_menu.h"
#include "support/gl_test_context.h"
#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

using e2e::BuildDir;

// A GL context and a working folder holding the demo tree, whose missions each test rewrites.
class MissionList : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_EQ(system((BuildDir() + "/brivan_content . > content.txt 2>&1").c_str()), 0) << ReadText("content.txt");
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  GlTestContext gl;
  TempFolder folder{true};
};

TEST_F(MissionList, IsBoundedByTheNameAndButtonArrays) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator("base/missions")) fs::remove(entry.path());
  for (int i = 0; i < 510; ++i) {
    char name[64];
    snprintf(name, sizeof name, "base/missions/m%03d.lvl", i);
    WriteText(name, "");
  }
  const std::string longest(127 - 4, 'a');  // 127 characters with ".lvl": kept
  const std::string tooLong(128 - 4, 'b');  // 128: left out
  WriteText("base/missions/" + longest + ".lvl", "");
  WriteText("base/missions/" + tooLong + ".lvl", "");
  WriteText("base/missions/0UPPER.LVL", "");  // the extension in any letter case
  WriteText("base/missions/0notes.txt", "");
  fs::create_directories("base/missions/0folder.lvl");  // a folder is no level

  gScreenWidth = 1024;
  gScreenHeight = 768;
  gMenuRun = 1;
  gMainMenu.InitMainMenu();

  EXPECT_EQ(gMissionCount, kMaxMissionNames);
  EXPECT_STREQ(gMissionNames[0], "0UPPER.LVL");
  EXPECT_EQ(std::string(gMissionNames[1]), longest + ".lvl") << "sorted by name";
  EXPECT_STREQ(gMissionNames[2], "m000.lvl") << "the 128-character name left out";
  EXPECT_STREQ(gMissionNames[499], "m497.lvl") << "the last names beyond 500 left out";
  for (int i = 0; i < gMissionCount; ++i) ASSERT_LT(strlen(gMissionNames[i]), 128u) << i;

  EXPECT_EQ(gMissionButtonCount, 97);
  EXPECT_STREQ(gMenuButtons[96].label, "m094.lvl");
  EXPECT_EQ(gMenuButtons[96].y, 350 + 30 * 96);
  EXPECT_EQ(gMenuButtons[97].label[0], 0) << "the empty slot";
  EXPECT_STREQ(gMenuButtons[98].label, "Credits");
  EXPECT_EQ(gMenuButtons[98].y, 350 + 30 * 98);
  EXPECT_STREQ(gMenuButtons[99].label, "Exit");
  EXPECT_EQ(gMenuButtons[99].y, 350 + 30 * 99);
}

TEST_F(MissionList, LongNamesAreKeptUpToTheirArray) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator("base/missions")) fs::remove(entry.path());
  const std::string longest(127 - 4, 'a');
  const std::string tooLong(128 - 4, 'b');
  WriteText("base/missions/" + longest + ".lvl", "");
  WriteText("base/missions/" + tooLong + ".lvl", "");

  gMainMenu.InitMainMenu();
  ASSERT_EQ(gMissionCount, 1);
  EXPECT_EQ(std::string(gMissionNames[0]), longest + ".lvl");
  EXPECT_EQ(gMissionButtonCount, 1);
  EXPECT_EQ(std::string(gMenuButtons[0].label), longest + ".lvl");
  EXPECT_EQ(gMenuButtons[0].width, static_cast<int>(127 * 10.5));
  EXPECT_STREQ(gMenuButtons[2].label, "Credits");
  EXPECT_STREQ(gMenuButtons[3].label, "Exit");
}

TEST_F(MissionList, NoMissionsLeaveCreditsAndExitInSlotsOneAndTwo) {
  std::filesystem::remove_all("base/missions");
  for (MenuButton& button : gMenuButtons) button.label[0] = 0;
  gMainMenu.InitMainMenu();
  EXPECT_EQ(gMissionCount, 0);
  EXPECT_EQ(gMissionButtonCount, 0);
  EXPECT_EQ(gMenuButtons[0].label[0], 0);
  EXPECT_STREQ(gMenuButtons[1].label, "Credits");
  EXPECT_EQ(gMenuButtons[1].y, 380);
  EXPECT_STREQ(gMenuButtons[2].label, "Exit");
  EXPECT_EQ(gMenuButtons[2].y, 410);
}
