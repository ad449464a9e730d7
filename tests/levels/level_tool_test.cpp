// The level tool end to end: the real brivan_level run on levels the builder wrote, its
// printed lines and exit status compared whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/levels/level_test_support.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/pk3_writer.h"
#include "tools/lib/scripted_level.h"

namespace {

using leveltest::TempWorkFolder;

// A game folder for the test level's shaders: "wall" as a file, "floor" in the archive,
// "water" through a script block whose image is a file, the rest nowhere.
void WriteGameFolder(const std::string& folder) {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 128);
  ASSERT_TRUE(WriteTga(folder + "/base/textures/brivan/wall.tga", 4, 4, 3, rgb.data(), false));
  ASSERT_TRUE(WriteTga(folder + "/base/textures/brivan/pool.tga", 4, 4, 3, rgb.data(), false));
  Pk3Writer archive;
  ASSERT_TRUE(archive.Open(folder + "/base/textures.pk3"));
  ASSERT_TRUE(archive.AddMember("textures/brivan/floor.jpg", EncodeJpeg(4, 4, rgb.data(), 90)));
  ASSERT_TRUE(archive.Close());
  std::filesystem::create_directories(folder + "/base/shaders");
  ASSERT_TRUE(
      WriteText(folder + "/base/shaders/level.shader", "textures/brivan/water\n{\nmap textures/brivan/pool\n}\n"));
}

// A game folder whose script gives "stone" the image rock.jpg, where only rock.tga exists:
// the load falls back to the other extensions, and so does the report.
void WriteFallbackGameFolder(const std::string& folder) {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 128);
  ASSERT_TRUE(WriteTga(folder + "/base/textures/brivan/rock.tga", 4, 4, 3, rgb.data(), false));
  std::filesystem::create_directories(folder + "/base/shaders");
  ASSERT_TRUE(
      WriteText(folder + "/base/shaders/level.shader", "textures/brivan/stone\n{\nmap textures/brivan/rock.jpg\n}\n"));
}

// A game folder whose scripts write their images from the root, as real scripts do: "water"
// and "stone" show them below base/; "wall" climbs out from there to a file beside base/, and
// stays not found.
void WriteRootedGameFolder(const std::string& folder) {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 128);
  ASSERT_TRUE(WriteTga(folder + "/base/textures/brivan/pool.tga", 4, 4, 3, rgb.data(), false));
  ASSERT_TRUE(WriteTga(folder + "/base/textures/brivan/rock.tga", 4, 4, 3, rgb.data(), false));
  ASSERT_TRUE(WriteTga(folder + "/wall.tga", 4, 4, 3, rgb.data(), false));
  std::filesystem::create_directories(folder + "/base/shaders");
  ASSERT_TRUE(WriteText(folder + "/base/shaders/level.shader",
                        "textures/brivan/water\n{\nmap /textures/brivan/pool.tga\n}\n"
                        "textures/brivan/stone\n{\n{\nclampMap \\textures/brivan/rock.tga\n}\n}\n"
                        "textures/brivan/wall\n{\nmap /../wall.tga\n}\n"));
}

std::string RunLevelTool(const std::string& arguments) {
  return e2e::Shell("'" + e2e::BuildDir() + "/brivan_level' " + arguments + " 2>/dev/null; echo \"status $?\"");
}

const char* const kTestLevelCounts =
    "faces: 29\nvertices: 127\npatches: 1\nshaders: 6\nlightmaps: 2\neffects: 1\nbrushes: 11\nentities: 12\n"
    "starts: 1\n";
const char* const kBridgeCounts =
    "faces: 13\nvertices: 63\npatches: 1\nshaders: 3\nlightmaps: 1\neffects: 0\nbrushes: 8\nentities: 2\nstarts: 1\n";

TEST(LevelTool, PrintsWhatTheEngineMakesOfALevel) {
  TempWorkFolder folder;
  ASSERT_TRUE(lvl::SaveLvl("test.lvl", lvl::BuildTestLevel()));
  ASSERT_TRUE(lvl::SaveLvl("bridge.lvl", lvl::BuildPatchFloorLevel()));
  std::vector<uint8_t> bytes = lvl::WriteLvl(lvl::BuildTestLevel());
  bytes.resize(300);
  ASSERT_TRUE(lvl::SaveFile("cut.lvl", bytes));
  std::filesystem::create_directories("game");
  WriteGameFolder(folder.path() + "/game");
  std::filesystem::create_directories("fallback");
  WriteFallbackGameFolder(folder.path() + "/fallback");
  ASSERT_TRUE(lvl::WriteScriptedLevelFolder(folder.path() + "/scripted"));
  std::filesystem::create_directories("rooted");
  WriteRootedGameFolder(folder.path() + "/rooted");

  struct Case {
    const char* what;
    std::string arguments;
    std::string output;  // every line, the exit status last
  };
  const Case cases[] = {
      {"a good level", "test.lvl", std::string("loaded: yes\n") + kTestLevelCounts + "status 0\n"},
      {"a good level's textures", "test.lvl --base game",
       std::string("loaded: yes\n") + kTestLevelCounts +
           "texture textures/brivan/wall: file base/textures/brivan/wall.tga\n"
           "texture textures/brivan/floor: archive textures/brivan/floor.jpg\n"
           "texture textures/brivan/ceiling: not found\n"
           "texture textures/brivan/stone: not found\n"
           "texture textures/brivan/water: script base/textures/brivan/pool.tga\n"
           "texture textures/brivan/arch: not found\n"
           "texture textures/brivan/glow (effect): not found, not drawn\n"
           "textures: 3 resolved, 3 not found\n"
           "status 0\n"},
      {"a script image named with an extension that is not the one on disk", "test.lvl --base fallback",
       std::string("loaded: yes\n") + kTestLevelCounts +
           "texture textures/brivan/wall: not found\n"
           "texture textures/brivan/floor: not found\n"
           "texture textures/brivan/ceiling: not found\n"
           "texture textures/brivan/stone: script base/textures/brivan/rock.tga\n"
           "texture textures/brivan/water: not found\n"
           "texture textures/brivan/arch: not found\n"
           "texture textures/brivan/glow (effect): not found, not drawn\n"
           "textures: 1 resolved, 5 not found\n"
           "status 0\n"},
      {"script images written from the root", "test.lvl --base rooted",
       std::string("loaded: yes\n") + kTestLevelCounts +
           "texture textures/brivan/wall: not found\n"
           "texture textures/brivan/floor: not found\n"
           "texture textures/brivan/ceiling: not found\n"
           "texture textures/brivan/stone: script base/textures/brivan/rock.tga\n"
           "texture textures/brivan/water: script base/textures/brivan/pool.tga\n"
           "texture textures/brivan/arch: not found\n"
           "texture textures/brivan/glow (effect): not found, not drawn\n"
           "textures: 2 resolved, 4 not found\n"
           "status 0\n"},
      {"drops onto a brush floor and into nothing, then from the start point",
       "test.lvl --drop 300 100 90 "
       "--drop 5000 5000 0 --drop-starts",
       std::string("loaded: yes\n") + kTestLevelCounts +
           "drop 300 100 90: lands at 24.03, fell 65.97, on brush\n"
           "drop 5000 5000 0: lands at -10000.00, fell 10000.00, on nothing\n"
           "drop 96 256 40: lands at 24.03, fell 15.97, on brush\n"
           "status 0\n"},
      {"a start point on a patch with nothing beneath, a ledge, the pit beside the bridge",
       "bridge.lvl --drop-starts --drop 100 256 200 --drop 512 60 40",
       std::string("loaded: yes\n") + kBridgeCounts +
           "drop 100 256 200: lands at 24.03, fell 175.97, on brush\n"
           "drop 512 60 40: lands at -8167.97, fell 8207.97, on brush\n"
           "drop 320 256 40: lands at 24.03, fell 15.97, on patch\n"
           "status 0\n"},
      {"a file cut short", "cut.lvl --drop-starts",
       "loaded: no: lump 0 (offset 144, length 721) lies outside the file of 300 bytes\nstatus 1\n"},
      {"no such file", "missing.lvl", "loaded: no: the file cannot be opened\nstatus 1\n"},
      {"a folder without base/", "test.lvl --base missing", "status 2\n"},
      {"a drop that is not three numbers", "test.lvl --drop 1 2 nan", "status 2\n"},
      {"no level", "--drop-starts", "status 2\n"},
      {"the usage", "--help",
       "usage: " + e2e::BuildDir() +
           "/brivan_level FILE.lvl [--base DIR] [--drop X Y Z]... [--drop-starts]\nstatus 0\n"},
      // Resolved as the game resolves them: the sky and the fog volume are drawn by no face, the
      // wall inside the fog shows its own texture, the scripts give their pictures, and a block
      // without one leaves its name's image in the archive.
      {"surfaces named as real levels name them", "scripted/base/missions/scripted.lvl --base scripted",
       "loaded: yes\n"
       "faces: 6\nvertices: 24\npatches: 0\nshaders: 7\nlightmaps: 0\neffects: 1\nbrushes: 7\nentities: 2\n"
       "starts: 1\n"
       "texture textures/real/tropicalsky: not found, not drawn\n"
       "texture textures/real/stone: file base/textures/real/stone.tga\n"
       "texture textures/real/anim: script base/textures/real/frame1.tga\n"
       "texture textures/real/shiny: script base/textures/real/metal.tga\n"
       "texture textures/real/noimage: archive textures/real/noimage.tga\n"
       "texture textures/real/floor: file base/textures/real/floor.tga\n"
       "texture textures/real/fog: not found, not drawn\n"
       "texture textures/real/fog (effect): not found, not drawn\n"
       "textures: 5 resolved, 0 not found\n"
       "status 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunLevelTool(c.arguments), c.output);
  }
  // The tool leaves the game folder as it found it, but for the entity dump the load writes.
  EXPECT_FALSE(std::filesystem::exists("game/base/temp"));
  EXPECT_FALSE(std::filesystem::exists("fallback/base/temp"));
  EXPECT_FALSE(std::filesystem::exists("scripted/base/temp"));
  EXPECT_FALSE(std::filesystem::exists("rooted/base/temp"));
}

// Start points stand 24 units above their floors, so the player's box touches the floor
// exactly (or, with rounding in the file, lies a little into it): the game keeps such a
// player standing, and the tool's drop lands on the floor where it stands, on a brush and on
// a patch alike, also from half a unit into the floor.
TEST(LevelTool, StartPointsTouchingTheirFloorsStandOnThem) {
  TempWorkFolder folder;
  lvl::LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int stone = b.AddShader("textures/brivan/stone");
  b.AddRoom(lvl::V3{0, 0, 0}, lvl::V3{1024, 512, 256}, wall);
  b.AddBlock(lvl::V3{0, 0, 0}, lvl::V3{200, 512, 32}, stone);  // a step with its top at z 32
  // A flat patch shelf at z 64 with the room's floor far beneath it.
  std::vector<lvl::V3> controls;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) controls.push_back({512.0f + 128.0f * i, 128.0f + 128.0f * j, 64.0f});
  b.AddPatch(3, 3, controls, stone);
  const char* const starts[] = {"300 256 24",   "350 256 23.6", "100 256 56",
                                "150 256 55.5", "640 256 88",   "700 256 87.6"};
  for (const char* origin : starts) b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", origin}});
  ASSERT_TRUE(lvl::SaveLvl("shelf.lvl", b.Build()));
  EXPECT_EQ(RunLevelTool("shelf.lvl --drop-starts"),
            "loaded: yes\n"
            "faces: 12\nvertices: 53\npatches: 1\nshaders: 2\nlightmaps: 0\neffects: 0\nbrushes: 7\nentities: 6\n"
            "starts: 6\n"
            "drop 300 256 24: lands at 24.00, fell 0.00, on brush\n"
            "drop 350 256 23.6: lands at 23.60, fell 0.00, on brush\n"
            "drop 100 256 56: lands at 56.00, fell 0.00, on brush\n"
            "drop 150 256 55.5: lands at 55.50, fell 0.00, on brush\n"
            "drop 640 256 88: lands at 88.00, fell 0.00, on patch\n"
            "drop 700 256 87.6: lands at 87.60, fell 0.00, on patch\n"
            "status 0\n");
}

}  // namespace
