// The content builder's "levels" step: the demo missions load, hold what the game needs,
// find an image for every surface, carry shaped light, and come out the same on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "level_test_support.h"
#include "tools/lib/demo_levels.h"

namespace {

// Command line for the builder in the build folder, with its output discarded. Without
// BRIVAN_BUILD_DIR it is the shell command false, which exits nonzero, so the build assertions
// fail.
std::string Build(const std::string& folder) {
  const char* build = getenv("BRIVAN_BUILD_DIR");
  return build ? std::string(build) + "/brivan_content " + folder + " > /dev/null" : "false";
}

// An image counts under any of the three extensions, looked up under base/ in the working folder.
bool HasImage(const std::string& name) {
  for (const char* extension : {".jpg", ".tga", ".bmp"}) {
    if (std::filesystem::exists("base/" + name + extension)) return true;
  }
  return false;
}

TEST(LevelContent, DemoMissionsLoad) {
  leveltest::TempWorkFolder folder;
  ASSERT_EQ(system(Build(folder.path()).c_str()), 0);

  struct Mission {
    const char* file;
    int fires, smokes, coins, gorks, waypoints, patches;
  };
  // Expected count of each spawner kind and of patches per mission; hall has no patches.
  const Mission missions[] = {
      {"base/missions/test.lvl", 2, 2, 6, 1, 3, 7},
      {"base/missions/hall.lvl", 6, 6, 13, 4, 5, 0},
  };
  for (const Mission& mission : missions) {
    SCOPED_TRACE(mission.file);
    // The spawner counts are globals, so they are reset before each mission and once more after
    // the loop.
    ResetSpawnerTables();
    LevelMap map;
    ASSERT_TRUE(map.LoadLevel(mission.file, LevelLoadMode::DataOnly));
    EXPECT_GT(map.faceCount, 100);
    EXPECT_EQ(gStartPointCount, 1);
    EXPECT_EQ(gFireCount, mission.fires);
    EXPECT_EQ(gSmokeCount, mission.smokes);
    EXPECT_EQ(gCoinCount, mission.coins);
    EXPECT_EQ(gBotTestCount, mission.gorks);
    EXPECT_EQ(gWaypointCount, mission.waypoints);
    EXPECT_EQ(map.patchCount, mission.patches);
    // Every surface has an image of its own name on disk (the scripts' blocks map each name
    // to itself), so nothing falls back to the not-found texture.
    for (int i = 0; i < map.shaderCount; ++i) {
      const std::string name = RecordName(map.shaderRecords[i].name).text;
      EXPECT_TRUE(HasImage(name)) << name;
    }
    // Each mission needs at least two lightmap pages.
    EXPECT_GE(map.lightmapCount, 2);
  }
  // Every material image the demo library names must exist, whether or not a mission uses it.
  for (const std::string& name : demo::MaterialImageNames()) EXPECT_TRUE(HasImage(name)) << name;
  ResetSpawnerTables();
}

TEST(LevelContent, LightmapsHaveShapeAndColour) {
  const lvl::LvlContents test = demo::BuildTestMissionLevel();
  std::set<int> shades;
  int warm = 0, cold = 0, dark = 0, bright = 0;
  // Steps through the lightmap bytes as RGB triples; the i + 2 bound skips a trailing partial
  // triple.
  for (size_t i = 0; i + 2 < test.lightmaps.size(); i += 3) {
    const int r = test.lightmaps[i], g = test.lightmaps[i + 1], b = test.lightmaps[i + 2];
    if (r + g + b == 0) continue;  // unused space on a page
    // Packs the colour into one int so the set counts distinct colours.
    shades.insert(r * 65536 + g * 256 + b);
    // A texel may count in several groups; the margins of 12 and 8 keep near-grey texels out of
    // warm and cold.
    if (r > b + 12) ++warm;
    if (b > r + 8) ++cold;
    if (r + g + b < 60) ++dark;
    if (r + g + b > 180) ++bright;
  }
  EXPECT_GT(shades.size(), 1000u) << "light that falls off, not one colour";
  EXPECT_GT(warm, 1000) << "the fire and the lamp";
  EXPECT_GT(cold, 1000) << "the window, the skylight and the panel";
  EXPECT_GT(dark, 100) << "shadowed corners";
  EXPECT_GT(bright, 100) << "lit patches near the lights";
}

TEST(LevelContent, TheBuilderWritesTheSameTreeEveryTime) {
  leveltest::TempWorkFolder first;
  ASSERT_EQ(system(Build(first.path()).c_str()), 0);
  const std::string again = first.path() + "/again";
  // A second build into a subfolder of the first, whose files are compared with the first build's.
  ASSERT_EQ(system(Build(again).c_str()), 0);
  for (const char* file : {"missions/test.lvl", "missions/hall.lvl", "textures/materials/stone_blocks.jpg",
                           "models/gork/gork_lower.md3", "models/gork/skin.tga"}) {
    SCOPED_TRACE(file);
    const std::string one = ReadText(first.path() + "/base/" + file);
    // Two empty reads would compare equal, so each file must have content.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, ReadText(again + "/base/" + file));
  }
}

}  // namespace
