#include "tools/lib/demo_levels.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lib/lit_level.h"

namespace demo {
namespace {

using lvl::LitLevel;
using lvl::PointLight;
using lvl::V3;

struct Shaders {
  int stone, metal, wood, tiles, plaster, water, lava, panel, sky;
};

Shaders AddShaders(LitLevel& level) {
  Shaders s{};
  s.stone = level.AddShader(kStoneShader, 128);
  s.metal = level.AddShader(kMetalShader, 128);
  s.wood = level.AddShader(kWoodShader, 192);
  s.tiles = level.AddShader(kTilesShader, 128);
  s.plaster = level.AddShader(kPlasterShader, 256);
  s.water = level.AddShader(kWaterShader, 128, lvl::kContentsWater);
  s.lava = level.AddShader(kLavaShader, 128);
  s.panel = level.AddShader(kPanelShader, 128);
  s.sky = level.AddShader(kSkyShader, 128);
  return s;
}

std::string Vector(float x, float y, float z) {
  char text[64];
  snprintf(text, sizeof text, "%g %g %g", x, y, z);
  return text;
}

void AddEntity(LitLevel& level, const char* classname, V3 origin,
               std::vector<std::pair<std::string, std::string>> extra = {}) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"classname", classname},
                                                            {"origin", Vector(origin.x, origin.y, origin.z)}};
  pairs.insert(pairs.end(), extra.begin(), extra.end());
  level.builder().AddEntity(pairs);
}

// A fire on its hearth with smoke above it and the warm light it throws.
void AddFire(LitLevel& level, V3 at, int size) {
  AddEntity(level, "misc_fire", at, {{"size", std::to_string(size)}, {"_color", "1 0.55 0.2"}});
  AddEntity(level, "misc_smoke", {at.x, at.y, at.z + 56}, {{"_color", "0.3 0.3 0.3"}});
  level.AddLight({{at.x, at.y, at.z + 40}, 560, 1.7f, 1.05f, 0.55f});
}

// A two-sided patch: the same surface twice, its rows in opposite orders, so that it shows
// from both sides whatever way the engine culls it.
void AddTwoSidedPatch(LitLevel& level, int width, int height, const std::vector<V3>& controls, int shader) {
  level.AddPatch(width, height, controls, shader);
  std::vector<V3> flipped;
  for (int j = height - 1; j >= 0; --j)
    for (int i = 0; i < width; ++i) flipped.push_back(controls[j * width + i]);
  level.AddPatch(width, height, flipped, shader);
}

// A basin: a rim of four boxes around an inner area whose surface quad lies at surfaceZ.
void AddBasin(LitLevel& level, V3 lo, V3 hi, float rim, int rimShader, int surfaceShader, float surfaceZ, bool lit) {
  level.AddBox({lo.x, lo.y, lo.z}, {hi.x, lo.y + rim, hi.z}, rimShader);
  level.AddBox({lo.x, hi.y - rim, lo.z}, {hi.x, hi.y, hi.z}, rimShader);
  level.AddBox({lo.x, lo.y + rim, lo.z}, {lo.x + rim, hi.y - rim, hi.z}, rimShader);
  level.AddBox({hi.x - rim, lo.y + rim, lo.z}, {hi.x, hi.y - rim, hi.z}, rimShader);
  const float x0 = lo.x + rim, x1 = hi.x - rim, y0 = lo.y + rim, y1 = hi.y - rim;
  level.AddQuad({V3{x0, y0, surfaceZ}, V3{x1, y0, surfaceZ}, V3{x1, y1, surfaceZ}, V3{x0, y1, surfaceZ}}, {0, 0, 1},
                surfaceShader, lit);
}

}  // namespace

// Map of the test level (x east, y north, z up):
//   room A  x 0..768,    y 0..640, floor 0,  ceiling 288: start, fire, pool, gork, coins
//   wall    x 768..800 with a ramp opening (y 40..168) and a stair opening under an arch
//           (y 256..384), both reaching room B's floor at 64
//   room B  x 800..1344, y 0..640, floor 64, ceiling 416: wavy floor under a skylight
//           (x 1024..1152, y 256..384, sky at 544), two columns, a brazier, lava basin,
//           light panel
lvl::LvlContents BuildTestMissionLevel() {
  LitLevel level;
  const Shaders s = AddShaders(level);
  level.SetAmbient(0.22f, 0.21f, 0.22f);
  using lvl::kSideMaxX;
  using lvl::kSideMaxY;
  using lvl::kSideMaxZ;
  using lvl::kSideMinX;
  using lvl::kSideMinY;
  using lvl::kSideMinZ;

  // Room A's shell.
  level.AddBox({0, 0, -32}, {768, 640, 0}, s.tiles, kSideMaxZ);
  level.AddBox({-32, -32, -32}, {0, 672, 320}, s.stone, kSideMaxX);
  level.AddBox({0, -32, -32}, {768, 0, 320}, s.stone, kSideMaxY);
  level.AddBox({0, 640, -32}, {768, 672, 320}, s.stone, kSideMinY);
  level.AddBox({0, 0, 288}, {768, 640, 320}, s.wood, kSideMinZ);
  // The wall between the rooms, its two openings, their sills and lintels.
  level.AddBox({768, -32, -32}, {800, 40, 448}, s.stone, kSideMinX | kSideMaxX | kSideMaxY);
  level.AddBox({768, 168, -32}, {800, 256, 448}, s.stone, kSideMinX | kSideMaxX | kSideMinY | kSideMaxY);
  level.AddBox({768, 384, -32}, {800, 672, 448}, s.stone, kSideMinX | kSideMaxX | kSideMinY);
  level.AddBox({768, 40, 224}, {800, 168, 448}, s.stone, kSideMinX | kSideMaxX | kSideMinZ);
  level.AddBox({768, 256, 224}, {800, 384, 448}, s.stone, kSideMinX | kSideMaxX);
  level.AddBox({768, 40, -32}, {800, 168, 64}, s.metal, kSideMaxZ);
  level.AddBox({768, 256, -32}, {800, 384, 64}, s.metal, kSideMaxZ);
  // The arch over the stairs: a barrel vault and the two walls that fill its corners.
  std::vector<V3> vault, westFill, eastFill;
  for (float x : {768.0f, 784.0f, 800.0f}) {
    vault.insert(vault.end(), {V3{x, 256, 176}, V3{x, 320, 272}, V3{x, 384, 176}});
  }
  for (float x : {768.0f, 800.0f}) {
    std::vector<V3>& fill = x < 780 ? westFill : eastFill;
    fill = {V3{x, 256, 176}, V3{x, 320, 272}, V3{x, 384, 176}, V3{x, 256, 200}, V3{x, 320, 248},
            V3{x, 384, 200}, V3{x, 256, 224}, V3{x, 320, 224}, V3{x, 384, 224}};
  }
  AddTwoSidedPatch(level, 3, 3, vault, s.stone);
  AddTwoSidedPatch(level, 3, 3, westFill, s.stone);
  AddTwoSidedPatch(level, 3, 3, eastFill, s.stone);
  // Stairs of eight 8-unit steps up to room B.
  for (int k = 0; k < 8; ++k) {
    const float x = 672.0f + 12.0f * k;
    level.AddBox({x, 256, 0}, {768, 384, 8.0f * (k + 1)}, s.metal, kSideMinX | kSideMaxZ | kSideMinY | kSideMaxY);
  }
  // The ramp: a sloped face over 4-unit steps that the walk climbs.
  for (int k = 0; k < 16; ++k) level.AddBrush({576.0f + 12.0f * k, 40, 0}, {768, 168, 4.0f * (k + 1)}, s.wood);
  level.AddQuad({V3{576, 40, 0}, V3{768, 40, 64}, V3{768, 168, 64}, V3{576, 168, 0}}, {-64, 0, 192}, s.wood);
  level.AddQuad({V3{576, 40, 0}, V3{768, 40, 0}, V3{768, 40, 64}, V3{768, 40, 64}}, {0, -1, 0}, s.metal);
  level.AddQuad({V3{576, 168, 0}, V3{768, 168, 0}, V3{768, 168, 64}, V3{768, 168, 64}}, {0, 1, 0}, s.metal);
  // The fire's hearth and the pool.
  level.AddBox({488, 296, 0}, {552, 360, 12}, s.stone);
  AddBasin(level, {96, 448, 0}, {288, 608, 16}, 16, s.stone, s.water, 12, false);
  level.AddBrush({112, 464, 0}, {272, 592, 12}, s.water);
  // A cold window of light on the north wall.
  level.AddQuad({V3{300, 639, 96}, V3{460, 639, 96}, V3{460, 639, 208}, V3{300, 639, 208}}, {0, -1, 0}, s.panel, false);
  level.AddLight({{380, 600, 150}, 520, 0.55f, 0.75f, 1.15f});
  level.AddLight({{160, 120, 250}, 520, 1.0f, 0.8f, 0.55f});  // a lamp over the start

  // Room B's shell, the ceiling around the skylight and its shaft up to the sky.
  level.AddBox({800, 0, -32}, {1344, 640, 64}, s.metal, kSideMaxZ);
  level.AddBox({800, -32, -32}, {1344, 0, 448}, s.plaster, kSideMaxY);
  level.AddBox({800, 640, -32}, {1344, 672, 448}, s.plaster, kSideMinY);
  level.AddBox({1344, -32, -32}, {1376, 672, 448}, s.plaster, kSideMinX);
  level.AddBox({800, 0, 416}, {1024, 640, 448}, s.plaster, kSideMinZ);
  level.AddBox({1152, 0, 416}, {1344, 640, 448}, s.plaster, kSideMinZ);
  level.AddBox({1024, 0, 416}, {1152, 256, 448}, s.plaster, kSideMinZ);
  level.AddBox({1024, 384, 416}, {1152, 640, 448}, s.plaster, kSideMinZ);
  level.AddBox({992, 224, 416}, {1024, 416, 576}, s.plaster, kSideMaxX);
  level.AddBox({1152, 224, 416}, {1184, 416, 576}, s.plaster, kSideMinX);
  level.AddBox({1024, 224, 416}, {1152, 256, 576}, s.plaster, kSideMaxY);
  level.AddBox({1024, 384, 416}, {1152, 416, 576}, s.plaster, kSideMinY);
  level.AddBox({1024, 256, 544}, {1152, 384, 576}, s.sky, kSideMinZ);
  level.AddLight({{1088, 320, 400}, 720, 0.75f, 0.9f, 1.25f});
  // The wavy floor under the skylight: a patch just above the floor brush.
  std::vector<V3> waves;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      const bool inner = i > 0 && i < 4 && j > 0 && j < 4;
      const float lift = inner && (i + j) % 2 == 0 ? 22.0f : 0.0f;
      waves.push_back({960.0f + 64.0f * i, 192.0f + 64.0f * j, 65.0f + lift});
    }
  }
  level.AddPatch(5, 5, waves, s.tiles);
  // The lava basin in the north-east corner and its glow; a light panel on the east wall.
  AddBasin(level, {1184, 480, 64}, {1344, 640, 80}, 16, s.stone, s.lava, 76, false);
  level.AddLight({{1264, 560, 110}, 420, 1.6f, 0.6f, 0.2f});
  level.AddQuad({V3{1343, 120, 150}, V3{1343, 232, 150}, V3{1343, 232, 262}, V3{1343, 120, 262}}, {-1, 0, 0}, s.panel,
                false);
  level.AddLight({{1300, 176, 206}, 480, 0.6f, 0.8f, 1.1f});

  // Two columns and a brazier by the east wall.
  for (float y : {120.0f, 500.0f}) {
    level.AddBox({1080, y - 40, 64}, {1160, y + 40, 80}, s.metal);
    level.AddBox({1088, y - 32, 80}, {1152, y + 32, 416}, s.stone, kSideMinX | kSideMaxX | kSideMinY | kSideMaxY);
  }
  level.AddBox({1236, 296, 64}, {1284, 344, 88}, s.metal);
  AddFire(level, {1260, 320, 88}, 9);

  level.builder().AddCluster({0, 0, 0}, {768, 640, 288});
  level.builder().AddCluster({768, 0, 64}, {1344, 640, 576});
  level.builder().SetAllVisible(true);

  level.builder().AddEntity({{"classname", "worldspawn"}, {"message", "Brivan"}});
  AddEntity(level, "info_player_deathmatch", {80, 200, 40});
  AddFire(level, {520, 328, 12}, 11);
  for (V3 coin : {V3{250, 190, 24}, V3{330, 214, 24}, V3{410, 238, 24}, V3{720, 320, 88}, V3{1088, 320, 110},
                  V3{1250, 140, 88}}) {
    AddEntity(level, "item_coin", coin, {{"amount", "5"}});
  }
  // The gork paces the north side of the room, in view from the start and clear of the way
  // to the stairs.
  AddEntity(level, "bot_test", {560, 520, 24});
  for (V3 point : {V3{420, 430, 24}, V3{640, 560, 24}, V3{520, 600, 24}}) AddEntity(level, "bot_test_waypoint", point);
  return level.Build();
}

// The hall: x 0..2304, y 0..832, floor 0, ceiling 416; two rows of seven pillars at y 256
// and 576, braziers between them, light panels along the ceiling.
lvl::LvlContents BuildHallMissionLevel() {
  LitLevel level;
  const Shaders s = AddShaders(level);
  level.SetAmbient(0.2f, 0.18f, 0.19f);
  level.AddLight({{40, 416, 300}, 900, 1.1f, 0.85f, 0.6f});  // a lamp over the entrance
  using lvl::kSideMaxX;
  using lvl::kSideMaxY;
  using lvl::kSideMaxZ;
  using lvl::kSideMinX;
  using lvl::kSideMinY;
  using lvl::kSideMinZ;
  const float length = 2304, width = 832, height = 416;
  // Floor, ceiling and long walls in four sections, so that each gets fine lightmap texels.
  for (int k = 0; k < 4; ++k) {
    const float x0 = length / 4 * k, x1 = length / 4 * (k + 1);
    level.AddBox({x0, 0, -32}, {x1, width, 0}, s.tiles, kSideMaxZ);
    level.AddBox({x0, 0, height}, {x1, width, height + 32}, s.wood, kSideMinZ);
    level.AddBox({x0, -32, -32}, {x1, 0, height + 32}, s.stone, kSideMaxY);
    level.AddBox({x0, width, -32}, {x1, width + 32, height + 32}, s.stone, kSideMinY);
  }
  level.AddBox({-32, -32, -32}, {0, width + 32, height + 32}, s.plaster, kSideMaxX);
  level.AddBox({length, -32, -32}, {length + 32, width + 32, height + 32}, s.plaster, kSideMinX);
  for (int k = 0; k < 7; ++k) {
    const float x = 288.0f + 288.0f * k;
    for (float y : {256.0f, 576.0f}) {
      level.AddBox({x - 48, y - 48, 0}, {x + 48, y + 48, 16}, s.metal);
      level.AddBox({x - 32, y - 32, 16}, {x + 32, y + 32, height}, s.stone,
                   kSideMinX | kSideMaxX | kSideMinY | kSideMaxY);
    }
  }
  const V3 fires[6] = {{432, 256, 24}, {1008, 256, 24}, {1584, 256, 24},
                       {720, 576, 24}, {1296, 576, 24}, {1872, 576, 24}};
  for (const V3& f : fires) {
    level.AddBox({f.x - 24, f.y - 24, 0}, {f.x + 24, f.y + 24, 24}, s.metal);
    AddFire(level, f, 9);
  }
  for (float x : {576.0f, 1152.0f, 1728.0f}) {
    level.AddQuad({V3{x - 64, 352, height - 1}, V3{x + 64, 352, height - 1}, V3{x + 64, 480, height - 1},
                   V3{x - 64, 480, height - 1}},
                  {0, 0, -1}, s.panel, false);
    level.AddLight({{x, 416, height - 40}, 640, 0.55f, 0.7f, 1.0f});
  }
  level.builder().AddCluster({0, 0, 0}, {length, width, height});

  level.builder().AddEntity({{"classname", "worldspawn"}, {"message", "Sala"}});
  AddEntity(level, "info_player_deathmatch", {64, 330, 40});
  for (int k = 0; k < 13; ++k) {
    const float x = 300.0f + 150.0f * k;
    AddEntity(level, "item_coin", {x, 416.0f + 48.0f * std::sin(k * 0.9f), 24}, {{"amount", "5"}});
  }
  for (V3 gork : {V3{800, 420, 24}, V3{1200, 380, 24}, V3{1600, 440, 24}, V3{2000, 410, 24}}) {
    AddEntity(level, "bot_test", gork);
  }
  for (V3 point : {V3{500, 400, 24}, V3{900, 450, 24}, V3{1300, 380, 24}, V3{1700, 440, 24}, V3{2100, 400, 24}}) {
    AddEntity(level, "bot_test_waypoint", point);
  }
  return level.Build();
}

MissionFileSettings HallMissionSettings() {
  MissionFileSettings hall;
  hall.withLevel = false;
  hall.music = "none";
  hall.enemycount = 4;
  hall.fog = 1;
  hall.fogDensity = 0.9f;
  hall.fogColour[0] = 0.22f;
  hall.fogColour[1] = 0.2f;
  hall.fogColour[2] = 0.24f;
  return hall;
}

}  // namespace demo
