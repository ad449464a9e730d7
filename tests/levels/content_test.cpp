// The content builder's "levels" step: the demo missions load and hold what the game needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/world/level_map.h"
#include "engine/world/spawners.h"
#include "level_test_support.h"

namespace {

TEST(LevelContent, DemoMissionsLoad) {
  const char* build = getenv("BRIVAN_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  leveltest::TempWorkFolder folder;
  const std::string command = std::string(build) + "/brivan_content " + folder.path() + " > /dev/null";
  ASSERT_EQ(system(command.c_str()), 0);
  for (const char* mission : {"base/missions/test.lvl", "base/missions/hall.lvl"}) {
    SCOPED_TRACE(mission);
    ASSERT_TRUE(std::filesystem::exists(mission));
    ResetSpawnerTables();
    LevelMap map;
    ASSERT_TRUE(map.LoadLevel(mission, LevelLoadMode::DataOnly));
    EXPECT_GT(map.faceCount, 10);
    EXPECT_GE(gStartPointCount, 1);
  }
  ResetSpawnerTables();
  LevelMap test;
  ASSERT_TRUE(test.LoadLevel("base/missions/test.lvl", LevelLoadMode::DataOnly));
  EXPECT_EQ(gFireCount, 1);
  EXPECT_EQ(gSmokeCount, 1);
  EXPECT_EQ(gCoinCount, 3);
  EXPECT_EQ(gBotTestCount, 1);
  EXPECT_EQ(gWaypointCount, 3);
  EXPECT_EQ(test.patchCount, 1);
  // The images the level's shaders name are there.
  EXPECT_TRUE(std::filesystem::exists("base/textures/brivan/wall.tga"));
  EXPECT_TRUE(std::filesystem::exists("base/env/default_Bk.tga"));
  ResetSpawnerTables();
}

}  // namespace
