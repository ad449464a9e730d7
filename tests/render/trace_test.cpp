// Traces, the leaf lookup and the cluster visibility test on levels built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/level/level_map.h"
#include "engine/level/trace.h"
#include "tests/render/temp_work_folder.h"
#include "tests/render/test_level.h"
#include "tools/lib/demo_levels.h"
#include "tools/lib/lvl_writer.h"

namespace {

constexpr int kSolid = 1;
constexpr int kNotSolid = 0x10000;
constexpr float kEye = 64.0f;  // height of every horizontal sweep, between floor and ceiling

// Lanes with one obstacle each, spanning z -100 .. -80.
constexpr float kWaterLane = -150, kNotSolidLane = -50, kPillarLane = 150;

struct TraceLevel {
  TestLevel level;
  TraceLevel() {
    const int solid = level.AddShader(kSolid);
    const int water = level.AddShader(kSolid);
    const int notSolid = level.AddShader(kNotSolid);
    level.map().waterFlags[water] = 1;
    AddRoom(level, solid);
    level.AddBrush(Vec3(kWaterLane - 20, 0, -100), Vec3(kWaterLane + 20, kRoomHeight, -80), water);
    level.AddBrush(Vec3(kNotSolidLane - 20, 0, -100), Vec3(kNotSolidLane + 20, kRoomHeight, -80), notSolid);
    level.AddBrush(Vec3(kPillarLane - 20, 0, -100), Vec3(kPillarLane + 20, kRoomHeight, -80), solid);
    level.AddEmptyBrush(solid);
    level.Finish();
  }
  LevelMap& map() { return level.map(); }
};

enum class Sweep { Ray, Sphere, Box };

struct TraceCase {
  const char* what;
  Sweep sweep;
  Vec3 start, end;
  float reach;     // sphere radius, or the half size of a cube box
  float fraction;  // expected
  Vec3 normal;     // expected
  int startOut, allSolid;
};

float Hit(float distance, float travel) { return (distance - TraceEpsilon) / travel; }

void RunTraceTable(LevelMap& map) {
  // Each case starts with this normal left in the shared result: a sweep that hits nothing
  // keeps it.
  const Vec3 kept(7, 7, 7), towardsViewer(0, 0, 1), up(0, 1, 0);
  const TraceCase cases[] = {
      {"ray to a wall", Sweep::Ray, Vec3(0, kEye, 0), Vec3(0, kEye, -300), 0, Hit(256, 300), towardsViewer, 1, 0},
      {"ray ending 0.01 short of a wall", Sweep::Ray, Vec3(0, kEye, 0), Vec3(0, kEye, -255.99f), 0, 1, kept, 1, 0},
      {"ray dropped onto the floor", Sweep::Ray, Vec3(10, kEye, 10), Vec3(10, -100000, 10), 0, Hit(kEye, 100000 + kEye),
       up, 1, 0},
      {"ray through a water brush", Sweep::Ray, Vec3(kWaterLane, kEye, 0), Vec3(kWaterLane, kEye, -200), 0, 1, kept, 1,
       0},
      {"ray through a brush that is not solid", Sweep::Ray, Vec3(kNotSolidLane, kEye, 0),
       Vec3(kNotSolidLane, kEye, -200), 0, 1, kept, 1, 0},
      {"ray into a solid pillar", Sweep::Ray, Vec3(kPillarLane, kEye, 0), Vec3(kPillarLane, kEye, -200), 0,
       Hit(80, 200), towardsViewer, 1, 0},
      {"ray starting inside a wall and leaving it", Sweep::Ray, Vec3(0, kEye, -260), Vec3(0, kEye, 0), 0, 1, kept, 0,
       0},
      {"ray inside a wall all along", Sweep::Ray, Vec3(0, kEye, -260), Vec3(10, kEye, -265), 0, 1, kept, 0, 1},
      {"ray starting exactly on a wall's plane", Sweep::Ray, Vec3(0, kEye, -256), Vec3(0, kEye, 0), 0, 1, kept, 0, 0},
      {"ray starting within the epsilon, moving in", Sweep::Ray, Vec3(0, kEye, -255.99f), Vec3(0, kEye, -300), 0, 0,
       towardsViewer, 1, 0},
      {"ray starting within the epsilon, ending on the plane", Sweep::Ray, Vec3(0, kEye, -255.99f), Vec3(0, kEye, -256),
       0, 0, towardsViewer, 1, 0},
      {"sphere stops earlier by its radius", Sweep::Sphere, Vec3(0, kEye, 0), Vec3(0, kEye, -300), 8, Hit(248, 300),
       towardsViewer, 1, 0},
      {"player box stops earlier by its extent", Sweep::Box, Vec3(0, kEye, 0), Vec3(0, kEye, -300), 16, Hit(240, 300),
       towardsViewer, 1, 0},
      {"player box along a wall it does not touch", Sweep::Box, Vec3(0, kEye, 0), Vec3(200, kEye, 0), 16, 1, kept, 1,
       0},
      // A start on a brush or barely inside it: stopped at once going further in, free along
      // it or away from it; deeper inside, the brush no longer holds it.
      {"ray on a wall's plane, moving in", Sweep::Ray, Vec3(0, kEye, -256), Vec3(0, kEye, -300), 0, 0, towardsViewer, 0,
       0},
      {"box standing on the floor, pushed down", Sweep::Box, Vec3(10, 16, 10), Vec3(10, -100, 10), 16, 0, up, 0, 0},
      {"box sunk 0.4 into the floor, pushed down", Sweep::Box, Vec3(10, 15.6f, 10), Vec3(10, -100, 10), 16, 0, up, 0,
       0},
      {"box sunk 0.6 into the floor, pushed down", Sweep::Box, Vec3(10, 15.4f, 10), Vec3(10, -100, 10), 16, 1, kept, 0,
       0},
      {"box standing on the floor, moving along it", Sweep::Box, Vec3(10, 16, 10), Vec3(100, 16, 10), 16, 1, kept, 0,
       1},
      {"box standing on the floor, stepping up", Sweep::Box, Vec3(10, 16, 10), Vec3(10, 26, 10), 16, 1, kept, 0, 0},
      {"box against a wall, pushed into it", Sweep::Box, Vec3(0, kEye, -240), Vec3(0, kEye, -300), 16, 0, towardsViewer,
       0, 0},
      {"box against a wall, moving away", Sweep::Box, Vec3(0, kEye, -240), Vec3(0, kEye, 0), 16, 1, kept, 0, 0},
      {"box in a corner, pushed into the wall and deep into the floor", Sweep::Box, Vec3(0, 16, -240), Vec3(0, 0, -250),
       16, 0, up, 0, 1},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    gTraceResult.normal = kept;
    TraceResult r;
    switch (c.sweep) {
      case Sweep::Ray: r = map.TraceRay(c.start, c.end); break;
      case Sweep::Sphere: r = map.TraceSphere(c.start, c.end, c.reach); break;
      case Sweep::Box:
        r = map.TraceBox(c.start, c.end, Vec3(-c.reach, -c.reach, -c.reach), Vec3(c.reach, c.reach, c.reach));
        break;
    }
    EXPECT_NEAR(r.fraction, c.fraction, 1e-6);
    EXPECT_EQ(r.normal.x, c.normal.x);
    EXPECT_EQ(r.normal.y, c.normal.y);
    EXPECT_EQ(r.normal.z, c.normal.z);
    EXPECT_EQ(r.startOut, c.startOut);
    EXPECT_EQ(r.allSolid, c.allSolid);
    // The result is also left in the shared one.
    EXPECT_EQ(gTraceResult.fraction, r.fraction);
    // The end position lies on the sweep at the fraction.
    const Vec3 expectedEnd(c.start.x + (c.end.x - c.start.x) * r.fraction,
                           c.start.y + (c.end.y - c.start.y) * r.fraction,
                           c.start.z + (c.end.z - c.start.z) * r.fraction);
    EXPECT_NEAR(r.end.x, expectedEnd.x, 1e-3);
    EXPECT_NEAR(r.end.y, expectedEnd.y, 1e-3);
    EXPECT_NEAR(r.end.z, expectedEnd.z, 1e-3);
    if (r.fraction == 1.0f) {
      EXPECT_EQ(r.end.x, c.end.x);
      EXPECT_EQ(r.end.z, c.end.z);
    }
  }
}

TEST(Traces, TableOnARoomInMemory) {
  TraceLevel room;
  RunTraceTable(room.map());
}

// The same room written by the level builder (in map axes, z up) and read by the loader.
TEST(Traces, TableOnABuiltLevel) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  lvl::LevelBuilder builder;
  const int wall = builder.AddShader("textures/test/wall", lvl::kContentsSolid);
  const int water = builder.AddShader("textures/test/water", lvl::kContentsSolid);
  const int notSolid = builder.AddShader("textures/test/mist", kNotSolid);
  builder.AddRoom(lvl::V3{-kRoomHalf, -kRoomHalf, 0}, lvl::V3{kRoomHalf, kRoomHalf, kRoomHeight}, wall);
  // GL z from -100 to -80 is map y from 80 to 100; GL y is map z.
  builder.AddBrush(lvl::V3{kWaterLane - 20, 80, 0}, lvl::V3{kWaterLane + 20, 100, kRoomHeight}, water);
  builder.AddBrush(lvl::V3{kNotSolidLane - 20, 80, 0}, lvl::V3{kNotSolidLane + 20, 100, kRoomHeight}, notSolid);
  builder.AddBrush(lvl::V3{kPillarLane - 20, 80, 0}, lvl::V3{kPillarLane + 20, 100, kRoomHeight}, wall);
  const int empty = builder.AddBrush(lvl::V3{-10, -10, 0}, lvl::V3{10, 10, kRoomHeight}, wall);
  lvl::LvlContents contents = builder.Build();
  contents.brushes[empty].sideCount = 0;  // a brush with no sides stops nothing
  ASSERT_TRUE(lvl::SaveLvl("base/missions/room.lvl", contents));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/room.lvl", LevelLoadMode::DataOnly));
  ASSERT_EQ(map->waterFlags[water], 1);
  RunTraceTable(*map);
  // The empty brush stands where the table's rays start: without sides it holds nothing.
  EXPECT_EQ(map->TraceRay(Vec3(-50, kEye, 50), Vec3(50, kEye, -50)).fraction, 1.0f);
  // An unloaded level stops nothing and holds no leaf.
  map->UnloadLevel();
  EXPECT_EQ(map->TraceRay(Vec3(0, kEye, 0), Vec3(0, kEye, -300)).fraction, 1.0f);
  EXPECT_EQ(map->TraceBox(Vec3(0, kEye, 0), Vec3(0, kEye, -300), Vec3(-16, -16, -16), Vec3(16, 16, 16)).fraction, 1.0f);
  EXPECT_EQ(map->FindLeaf(Vec3(0, kEye, 0)), -1);
}

TEST(Traces, HitStopsTheEpsilonInFrontOfThePlane) {
  TraceLevel room;
  const TraceResult r = room.map().TraceRay(Vec3(0, kEye, 0), Vec3(0, kEye, -300));
  EXPECT_NEAR(r.end.z - (-kRoomHalf), TraceEpsilon, 1e-4);
  const TraceResult box =
      room.map().TraceBox(Vec3(0, kEye, 0), Vec3(0, kEye, -300), Vec3(-16, -16, -16), Vec3(16, 16, 16));
  EXPECT_NEAR(box.end.z - 16 - (-kRoomHalf), TraceEpsilon, 1e-4);
  // A diagonal ray stops the epsilon in front along the normal, not along the ray.
  const TraceResult diagonal = room.map().TraceRay(Vec3(0, kEye, 0), Vec3(300, kEye, 150));
  EXPECT_EQ(diagonal.normal.x, -1.0f);
  EXPECT_NEAR(kRoomHalf - diagonal.end.x, TraceEpsilon, 1e-4);
}

TEST(Traces, ZeroBoxIsARay) {
  TraceLevel room;
  const Vec3 zero(0, 0, 0);
  const Vec3 ends[] = {Vec3(0, kEye, -300), Vec3(300, kEye, -150), Vec3(kPillarLane, kEye, -300), Vec3(0, kEye, 100)};
  for (const Vec3& end : ends) {
    const Vec3 start(kPillarLane - 40, kEye, 0);
    const TraceResult ray = room.map().TraceRay(start, end);
    const TraceResult box = room.map().TraceBox(start, end, zero, zero);
    EXPECT_EQ(box.fraction, ray.fraction);
    EXPECT_EQ(box.end.x, ray.end.x);
    EXPECT_EQ(box.end.z, ray.end.z);
    EXPECT_EQ(box.normal.x, ray.normal.x);
    EXPECT_EQ(box.normal.z, ray.normal.z);
  }
}

TEST(Traces, AMissAfterAHitKeepsTheHitsNormal) {
  TraceLevel room;
  const TraceResult hit = room.map().TraceRay(Vec3(0, kEye, 0), Vec3(0, kEye, -300));
  ASSERT_LT(hit.fraction, 1.0f);
  ASSERT_NE(hit.normal.z, 0.0f);
  // Each kind of sweep starts with a fresh fraction and end but leaves the normal alone.
  for (int kind = 0; kind < 3; ++kind) {
    const Vec3 start(0, kEye, 0), end(0, kEye, -10);
    const TraceResult miss = kind == 0   ? room.map().TraceRay(start, end)
                             : kind == 1 ? room.map().TraceSphere(start, end, 2)
                                         : room.map().TraceBox(start, end, Vec3(-1, -1, -1), Vec3(1, 1, 1));
    EXPECT_EQ(miss.fraction, 1.0f) << kind;
    EXPECT_EQ(miss.end.z, -10.0f) << kind;
    EXPECT_EQ(miss.startOut, 1) << kind;
    EXPECT_EQ(miss.allSolid, 0) << kind;
    EXPECT_EQ(miss.normal.x, hit.normal.x) << kind;
    EXPECT_EQ(miss.normal.y, hit.normal.y) << kind;
    EXPECT_EQ(miss.normal.z, hit.normal.z) << kind;
    EXPECT_EQ(gTraceResult.normal.z, hit.normal.z) << kind;
  }
}

TEST(Traces, EmptyMapNeverStopsATrace) {
  auto map = std::make_unique<LevelMap>();
  const Vec3 start(1, 2, 3), end(4, 5, 6);
  for (int kind = 0; kind < 3; ++kind) {
    TraceResult r = kind == 0   ? map->TraceRay(start, end)
                    : kind == 1 ? map->TraceSphere(start, end, 5)
                                : map->TraceBox(start, end, Vec3(-1, -1, -1), Vec3(1, 1, 1));
    EXPECT_EQ(r.fraction, 1.0f) << kind;
    EXPECT_EQ(r.end.x, 4.0f);
    EXPECT_EQ(r.end.z, 6.0f);
    EXPECT_EQ(r.startOut, 1);
    EXPECT_EQ(r.allSolid, 0);
  }
}

// A level whose tree is a chain of `depth` nodes, all splitting at x = 0, with the chain on the
// front side and one leaf holding a solid block from x = -5 to -3. A ray from x = 10 to -10
// descends the whole chain on its near side before it reaches the block.
lvl::LvlContents DeepChainLevel(int depth) {
  lvl::LvlContents c;
  c.shaders.push_back(lvl::MakeShaderRecord("textures/test/wall"));
  c.planes.push_back(MapPlane{Vec3(1, 0, 0), 0});
  const MapPlane block[6] = {{Vec3(1, 0, 0), -3}, {Vec3(-1, 0, 0), 5}, {Vec3(0, 1, 0), 5},
                             {Vec3(0, -1, 0), 5}, {Vec3(0, 0, 1), 5},  {Vec3(0, 0, -1), 5}};
  for (const MapPlane& p : block) {
    c.brushSides.push_back(MapBrushSide{static_cast<int32_t>(c.planes.size()), 0});
    c.planes.push_back(p);
  }
  c.brushes.push_back(MapBrush{0, 6, 0});
  c.leafBrushes.push_back(0);
  MapLeaf leaf{};
  leaf.leafBrushCount = 1;
  c.leaves.push_back(leaf);
  for (int i = 0; i < depth; ++i) {
    MapNode node{};
    node.front = i + 1 < depth ? i + 1 : -1;
    node.back = -1;
    c.nodes.push_back(node);
  }
  c.hasVisibility = false;
  return c;
}

TEST(Traces, TreeDepthIsBoundedAtLoad) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    int depth;
    bool loads;
  };
  const Case cases[] = {{kMaxTreeDepth, true}, {kMaxTreeDepth + 1, false}, {300000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ASSERT_TRUE(lvl::SaveLvl("base/missions/deep.lvl", DeepChainLevel(c.depth)));
    auto map = std::make_unique<LevelMap>();
    ASSERT_EQ(map->LoadLevel("base/missions/deep.lvl", LevelLoadMode::DataOnly), c.loads);
    // Without the bound a deep enough chain runs the walk out of stack.
    const TraceResult r = map->TraceRay(Vec3(10, 0, 0), Vec3(-10, 0, 0));
    if (c.loads) {
      EXPECT_NEAR(r.fraction, Hit(13, 20), 1e-6) << "the walk reaches the block at the bottom";
      EXPECT_EQ(r.normal.x, 1.0f);
    } else {
      EXPECT_EQ(r.fraction, 1.0f);
    }
  }
}

// The patch bridge of BuildPatchFloorLevel in GL axes: x 256..768, y 0, z -384..-128, over a
// pit whose floor lies at y -kPatchFloorPitDepth. Nothing but the patch is beneath the bridge.
// A block of water floating in a room, clear of every wall: the leaves inside it hold no brush
// that stops a sweep, so the walk does not go into them. A ray through it still reaches the
// pillar behind it, and a box that starts in the water starts outside every brush.
TEST(Traces, WaterWithNothingSolidAroundIsSkippedAndPassed) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  lvl::LevelBuilder builder;
  const int wall = builder.AddShader("textures/test/wall", lvl::kContentsSolid);
  const int water = builder.AddShader("textures/test/water", lvl::kContentsSolid);
  builder.AddRoom(lvl::V3{-kRoomHalf, -kRoomHalf, 0}, lvl::V3{kRoomHalf, kRoomHalf, kRoomHeight}, wall);
  // Map y 40..100 is GL z -100..-40; GL y is map z.
  builder.AddBrush(lvl::V3{-30, 40, 40}, lvl::V3{30, 100, 90}, water);
  builder.AddBrush(lvl::V3{-20, 140, 0}, lvl::V3{20, 160, kRoomHeight}, wall);
  ASSERT_TRUE(lvl::SaveLvl("base/missions/pool.lvl", builder.Build()));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/pool.lvl", LevelLoadMode::DataOnly));
  ASSERT_EQ(map->waterFlags[water], 1);
  const TraceIndex& index = map->tracer.traceIndex;
  EXPECT_TRUE(std::any_of(index.nodes.begin(), index.nodes.end(), [](const TraceIndex::Node& node) {
    return node.front == TraceIndex::kNothing || node.back == TraceIndex::kNothing;
  }));
  const TraceResult ray = map->TraceRay(Vec3(0, kEye, 0), Vec3(0, kEye, -300));
  EXPECT_FLOAT_EQ(ray.fraction, Hit(140, 300));
  EXPECT_EQ(ray.normal.z, 1.0f);
  const TraceResult box = map->TraceBox(Vec3(0, kEye, -70), Vec3(0, kEye, -300), Vec3(-4, -4, -4), Vec3(4, 4, 4));
  EXPECT_EQ(box.startOut, 1);
  EXPECT_FLOAT_EQ(box.fraction, Hit(140 - 70 - 4, 230));
}

TEST(Traces, APatchFloorWithNothingBeneathIsSolid) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(lvl::SaveLvl("base/missions/bridge.lvl", lvl::BuildPatchFloorLevel()));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/bridge.lvl", LevelLoadMode::DataOnly));
  ASSERT_EQ(map->tracer.patchCollision.GetPatchCount(), 1);
  EXPECT_EQ(map->tracer.patchCollision.GetTriangleCount(), 4);

  // A miss writes no normal: it keeps whatever the trace before it left (here a marker).
  const Vec3 none(7, 7, 7), up(0, 1, 0), down(0, -1, 0);
  const float eps = TraceEpsilon;
  const float feet = 24, head = 32, half = 15;  // the player's box
  struct Case {
    const char* what;
    Sweep sweep;
    Vec3 start, end;
    float reach;  // sphere radius; a box is the player's box
    float fraction;
    Vec3 normal;
  };
  const Case cases[] = {
      {"ray dropped onto the middle", Sweep::Ray, Vec3(512, 100, -256), Vec3(512, -900, -256), 0, Hit(100, 1000), up},
      {"ray dropped onto a seam of triangles", Sweep::Ray, Vec3(384, 100, -256), Vec3(384, -900, -256), 0,
       Hit(100, 1000), up},
      {"ray up from below", Sweep::Ray, Vec3(512, -100, -256), Vec3(512, 100, -256), 0, Hit(100, 200), down},
      {"ray dropped past the bridge's side into the pit", Sweep::Ray, Vec3(512, 100, -100), Vec3(512, -900, -100), 0, 1,
       none},
      {"ray dropped on the very edge", Sweep::Ray, Vec3(512, 100, -128.01f), Vec3(512, -900, -128.01f), 0,
       Hit(100, 1000), up},
      {"ray grazing the surface", Sweep::Ray, Vec3(300, 0.01f, -256), Vec3(700, 0.01f, -256), 0, 1, none},
      {"ray along the surface's plane", Sweep::Ray, Vec3(300, 0, -256), Vec3(700, 0, -256), 0, 1, none},
      {"ray slanting down onto it", Sweep::Ray, Vec3(400, 100, -256), Vec3(600, -100, -256), 0, Hit(100, 200), up},
      {"sphere dropped onto it", Sweep::Sphere, Vec3(512, 100, -256), Vec3(512, -900, -256), 8, Hit(92, 1000), up},
      {"sphere up from below", Sweep::Sphere, Vec3(512, -100, -256), Vec3(512, 100, -256), 8, Hit(92, 200), down},
      {"box dropped onto it", Sweep::Box, Vec3(512, 100, -256), Vec3(512, -900, -256), 0, Hit(100 - feet, 1000), up},
      {"box up from below", Sweep::Box, Vec3(512, -100, -256), Vec3(512, 100, -256), 0, Hit(100 - head, 200), down},
      {"box overhanging the edge", Sweep::Box, Vec3(512, 100, -128 + half - 1), Vec3(512, -900, -128 + half - 1), 0,
       Hit(100 - feet, 1000), up},
      {"box clear of the edge", Sweep::Box, Vec3(512, 100, -128 + half + 1), Vec3(512, -900, -128 + half + 1), 0, 1,
       none},
      {"box walking along on it", Sweep::Box, Vec3(300, feet + eps, -256), Vec3(700, feet + eps, -256), 0, 1, none},
      {"box walking off its side", Sweep::Box, Vec3(512, feet + eps, -256), Vec3(512, feet + eps, -60), 0, 1, none},
      {"box already through it, moving along it", Sweep::Box, Vec3(512, 10, -256), Vec3(600, 10, -256), 0, 1, none},
      {"box passing beneath it", Sweep::Box, Vec3(512, -40, -30), Vec3(512, -40, -256), 0, 1, none},
      {"box coming at its edge from the side", Sweep::Box, Vec3(512, feet + eps, -30), Vec3(512, feet + eps, -256), 0,
       1, none},
      {"box sunk into it, pushed further in", Sweep::Box, Vec3(512, 10, -256), Vec3(512, -10, -256), 0, 0, up},
      {"box sunk into it, moving off it", Sweep::Box, Vec3(512, 10, -256), Vec3(512, 30, -256), 0, 1, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gTraceResult.normal = none;
    TraceResult r;
    switch (c.sweep) {
      case Sweep::Ray: r = map->TraceRay(c.start, c.end); break;
      case Sweep::Sphere: r = map->TraceSphere(c.start, c.end, c.reach); break;
      case Sweep::Box: r = map->TraceBox(c.start, c.end, Vec3(-half, -feet, -half), Vec3(half, head, half)); break;
    }
    EXPECT_NEAR(r.fraction, c.fraction, 1e-6);
    EXPECT_NEAR(r.normal.x, c.normal.x, 1e-6);
    EXPECT_NEAR(r.normal.y, c.normal.y, 1e-6);
    EXPECT_NEAR(r.normal.z, c.normal.z, 1e-6);
    EXPECT_EQ(r.startOut, 1) << "a surface has no inside";
    EXPECT_EQ(gTraceResult.fraction, r.fraction);
    EXPECT_NEAR(r.end.y, c.start.y + (c.end.y - c.start.y) * r.fraction, 1e-3);
  }
  // A hit leaves the sweep the epsilon above the surface, as on a brush floor.
  EXPECT_NEAR(map->TraceRay(Vec3(512, 100, -256), Vec3(512, -900, -256)).end.y, eps, 1e-4);
  // Dropped into the pit beside the bridge, the ray reaches the pit's floor.
  const TraceResult pit = map->TraceRay(Vec3(512, 100, -64), Vec3(512, -10000, -64));
  EXPECT_NEAR(pit.end.y, -lvl::kPatchFloorPitDepth + eps, 1e-3);
  // Unloading drops the patches with everything else.
  map->UnloadLevel();
  EXPECT_EQ(map->tracer.patchCollision.GetPatchCount(), 0);
  EXPECT_EQ(map->TraceRay(Vec3(512, 100, -256), Vec3(512, -900, -256)).fraction, 1.0f);
}

// Patches of every kind in one room (map axes when built): only a solid one with an area
// stops a trace, from whichever side it comes.
TEST(Traces, OnlySolidPatchesWithAnAreaStopTraces) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    int32_t contents;
    const char* shader;
    bool line;  // every control point on one line: no area
    bool stops;
  };
  const Case cases[] = {
      {"a solid wall", lvl::kContentsSolid, "textures/test/wall", false, true},
      {"a wall whose shader is not solid", kNotSolid, "textures/test/mist", false, false},
      {"a water surface", lvl::kContentsSolid | lvl::kContentsWater, "textures/test/water", false, false},
      {"a patch collapsed onto a line", lvl::kContentsSolid, "textures/test/wall", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lvl::LevelBuilder builder;
    const int wall = builder.AddShader("textures/test/room");
    const int shader = builder.AddShader(c.shader, c.contents);
    builder.AddRoom(lvl::V3{-kRoomHalf, -kRoomHalf, 0}, lvl::V3{kRoomHalf, kRoomHalf, kRoomHeight}, wall);
    // An upright patch across the room at map y 100 (GL z -100), x -50..50, z 0..200.
    std::vector<lvl::V3> controls;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) controls.push_back({-50.0f + 50 * i, 100.0f, c.line ? 100.0f : 100.0f * j});
    builder.AddPatch(3, 3, controls, shader);
    ASSERT_TRUE(lvl::SaveLvl("base/missions/upright.lvl", builder.Build()));
    auto map = std::make_unique<LevelMap>();
    ASSERT_TRUE(map->LoadLevel("base/missions/upright.lvl", LevelLoadMode::DataOnly));
    const TraceResult front = map->TraceRay(Vec3(0, kEye, 0), Vec3(0, kEye, -200));
    const TraceResult back = map->TraceSphere(Vec3(0, kEye, -200), Vec3(0, kEye, 0), 4);
    if (c.stops) {
      EXPECT_NEAR(front.fraction, Hit(100, 200), 1e-6);
      EXPECT_NEAR(front.normal.z, 1.0f, 1e-6);
      EXPECT_NEAR(back.fraction, Hit(96, 200), 1e-6);
      EXPECT_NEAR(back.normal.z, -1.0f, 1e-6);
    } else {
      EXPECT_EQ(map->tracer.patchCollision.GetTriangleCount(), 0);
      EXPECT_EQ(front.fraction, 1.0f);
      EXPECT_EQ(back.fraction, 1.0f);
    }
  }
}

// Writes contents as a level file in the work folder and loads it without textures; null when
// either fails.
std::unique_ptr<LevelMap> LoadBuiltLevel(const lvl::LvlContents& contents) {
  if (!lvl::SaveLvl("base/missions/random.lvl", contents)) return nullptr;
  auto map = std::make_unique<LevelMap>();
  if (!map->LoadLevel("base/missions/random.lvl", LevelLoadMode::DataOnly)) return nullptr;
  return map;
}

// The bounds of the level's vertices.
void LevelBounds(const LevelMap& map, Vec3& lo, Vec3& hi) {
  lo = Vec3(1e30f, 1e30f, 1e30f);
  hi = Vec3(-1e30f, -1e30f, -1e30f);
  for (int i = 0; i < map.vertexCount; ++i) {
    const Vec3& p = map.vertices[i].position;
    lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
}

// Random sweeps of every shape across the level's bounds: a third across the level, a third a
// few hundred units, a third a step; rays, spheres, the player's box and lopsided boxes. The
// generator is fixed, so the sweeps are the same everywhere; each result goes to take.
template <typename Take>
void RandomTraces(LevelMap& map, int count, Take&& take) {
  Vec3 lo, hi;
  LevelBounds(map, lo, hi);
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const auto point = [&] {
    return Vec3(lo.x + (hi.x - lo.x) * next(), lo.y + (hi.y - lo.y) * next(), lo.z + (hi.z - lo.z) * next());
  };
  for (int i = 0; i < count; ++i) {
    const Vec3 start = point();
    Vec3 end = point();
    const int length = i % 3;  // across the level, a few hundred units, a step
    if (length > 0) {
      const float share = length == 1 ? 0.2f : 0.01f;
      end = Vec3(start.x + (end.x - start.x) * share, start.y + (end.y - start.y) * share,
                 start.z + (end.z - start.z) * share);
    }
    switch ((i / 3) % 4) {
      case 0: take(map.TraceRay(start, end)); break;
      case 1: take(map.TraceSphere(start, end, 4 + 20 * next())); break;
      case 2: take(map.TraceBox(start, end, Vec3(-15, -24, -15), Vec3(15, 32, 15))); break;
      default: take(map.TraceBox(start, end, Vec3(-4 * next(), -30 * next(), -8), Vec3(8, 30 * next(), 4 * next())));
    }
  }
}

// The random sweeps on the built benchmark levels, summed up bit for bit in one figure each: a
// change that should make traces faster and nothing else must keep every fraction, end,
// normal and flag exactly as they were when these figures were recorded.
uint64_t SumOfRandomTraces(LevelMap& map, int count, int* hits) {
  uint64_t sum = 1469598103934665603ull;
  const auto add = [&sum](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 1099511628211ull;
  };
  *hits = 0;
  RandomTraces(map, count, [&](const TraceResult& r) {
    *hits += r.fraction < 1.0f;
    add(&r.fraction, sizeof r.fraction);
    add(&r.end, sizeof r.end);
    add(&r.normal, sizeof r.normal);
    add(&r.startOut, 1);
    add(&r.allSolid, 1);
  });
  return sum;
}

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameResult(const TraceResult& a, const TraceResult& b) {
  return std::memcmp(&a.fraction, &b.fraction, sizeof a.fraction) == 0 &&
         std::memcmp(&a.end, &b.end, sizeof a.end) == 0 && std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 &&
         a.startOut == b.startOut && a.allSolid == b.allSolid;
}

// What the same random sweeps give before and after change (which takes a shortcut of the
// traces away): how many results differ in any bit, and what the results after it show.
struct TwoRuns {
  int differ = 0;
  int hits = 0;
  int inside = 0;  // sweeps that start inside a brush
  int atOnce = 0;  // sweeps stopped at their start
};
template <typename Change>
TwoRuns CompareRandomTraces(LevelMap& map, int count, Change&& change) {
  std::vector<TraceResult> before, after;
  RandomTraces(map, count, [&](const TraceResult& r) { before.push_back(r); });
  change();
  RandomTraces(map, count, [&](const TraceResult& r) { after.push_back(r); });
  TwoRuns runs;
  for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
    runs.differ += !SameResult(before[i], after[i]);
    runs.hits += after[i].fraction < 1.0f;
    runs.inside += after[i].startOut == 0;
    runs.atOnce += after[i].fraction == 0.0f;
  }
  runs.differ += before.size() != after.size();
  return runs;
}

// The brushes' tree of boxes finds them in another order than the level's tree, and the result
// must not show it: on levels of boxes, of slanted brushes (as compilers write them, with
// their axis-aligned sides) and of patches, every random sweep ends exactly where the walk of
// the level's tree alone ends it.
TEST(Traces, TheBrushTreeGivesTheWalksResults) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    lvl::LvlContents contents;
  };
  const Case cases[] = {
      {"a large brush level", lvl::BuildLargeLevel(4000)},
      {"a level of slanted brushes", lvl::BuildSlopedLevel(12)},
      {"a level of curved patches", lvl::BuildPatchLevel(60)},
      {"the corridors", lvl::BuildCorridorLevel()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<LevelMap> map = LoadBuiltLevel(c.contents);
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->tracer.traceIndex.brushTree.Empty());
    const TwoRuns runs = CompareRandomTraces(*map, 30000, [&] { map->tracer.traceIndex.brushTree.Clear(); });
    EXPECT_EQ(runs.differ, 0);
    // The sweeps hit things, and some start inside brushes.
    EXPECT_GT(runs.hits, 3000);
    EXPECT_GT(runs.inside, 0);
  }
}

// The patches' tree of boxes meets their triangles in its own order, and the result must not
// show it: every random sweep ends exactly where testing every triangle in the level's order
// ends it, with the same normal where several triangles stop it at one fraction (a shape that
// starts overlapping a curved surface is stopped at once by each triangle it overlaps).
TEST(Traces, ThePatchTreeGivesEveryTrianglesResults) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    lvl::LvlContents contents;
    int traces;
  };
  const Case cases[] = {
      {"a level of curved patches", lvl::BuildPatchLevel(60), 8000},
      {"the test mission", demo::BuildTestMissionLevel(), 10000},
      {"a bulging patch", lvl::BuildPatchBomb(1), 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<LevelMap> map = LoadBuiltLevel(c.contents);
    ASSERT_NE(map, nullptr);
    ASSERT_GT(map->tracer.patchCollision.GetTriangleCount(), 0);
    const TwoRuns runs = CompareRandomTraces(*map, c.traces, [&] { map->tracer.patchCollision.UseTree(false); });
    EXPECT_EQ(runs.differ, 0);
    EXPECT_GT(runs.hits, c.traces / 10);
    // Where the order would show: sweeps that start overlapping the curves.
    if (c.traces >= 8000) {
      EXPECT_GT(runs.atOnce, 0);
    }
  }
}

// Where the order in which brushes are met decides the result (two brushes hit at one
// fraction with different normals; a start inside one brush while another stops the sweep at
// once), the tree must give the walk's result, whichever of the two brushes comes first.
TEST(Traces, TheBrushTreeKeepsTheWalksOrderWhereItMatters) {
  // A corner of two walls: one facing -x at x = 100, one facing -z at z = 100.
  const Vec3 xWall[2] = {Vec3(100, 0, -50), Vec3(150, kRoomHeight, 150)};
  const Vec3 zWall[2] = {Vec3(-50, 0, 100), Vec3(150, kRoomHeight, 150)};
  const Vec3 box(16, 16, 16);
  struct Case {
    const char* what;
    Vec3 start, end;
    float reach;  // 0 for a ray, else the half size of a cube box
  };
  const Case cases[] = {
      {"a box into the corner, both walls at once", Vec3(0, kEye, 0), Vec3(200, kEye, 200), 16},
      {"a ray into the corner's edge", Vec3(0, kEye, 0), Vec3(200, kEye, 200), 0},
      {"a box inside one wall, the other's epsilon ahead", Vec3(120, kEye, 100 - 16 - 0.01f), Vec3(120, kEye, 140), 16},
      {"a box inside one wall, touching the other", Vec3(120, kEye, 100 - 16), Vec3(120, kEye, 140), 16},
      {"a box inside both walls", Vec3(120, kEye, 120), Vec3(0, kEye, 0), 16},
  };
  for (bool xFirst : {true, false}) {
    TestLevel level;
    const int solid = level.AddShader(kSolid);
    level.AddBrush(xFirst ? xWall[0] : zWall[0], xFirst ? xWall[1] : zWall[1], solid);
    level.AddBrush(xFirst ? zWall[0] : xWall[0], xFirst ? zWall[1] : xWall[1], solid);
    AddRoom(level, solid);
    LevelMap& map = level.Finish();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (xFirst ? ", x wall listed first" : ", z wall listed first"));
      const Vec3 reach = c.reach > 0 ? box : Vec3(0, 0, 0);
      map.tracer.BuildTraceIndex();
      ASSERT_FALSE(map.tracer.traceIndex.brushTree.Empty());
      gTraceResult.normal = Vec3(7, 7, 7);
      const TraceResult withTree = map.TraceBox(c.start, c.end, Vec3(-reach.x, -reach.y, -reach.z), reach);
      map.tracer.traceIndex.brushTree.Clear();
      gTraceResult.normal = Vec3(7, 7, 7);
      const TraceResult walked = map.TraceBox(c.start, c.end, Vec3(-reach.x, -reach.y, -reach.z), reach);
      EXPECT_TRUE(SameResult(withTree, walked))
          << "tree: " << withTree.fraction << " (" << withTree.normal.x << " " << withTree.normal.z << ") "
          << int(withTree.startOut) << ", walk: " << walked.fraction << " (" << walked.normal.x << " "
          << walked.normal.z << ") " << int(walked.startOut);
    }
  }
}

TEST(Traces, RandomSweepsGiveTheRecordedResults) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* what;
    lvl::LvlContents contents;
    int hits;
    uint64_t sum;
  };
  const Case cases[] = {
      {"a large brush level", lvl::BuildLargeLevel(4000), 11818, 0xa025bcdddc94cdeull},
      {"a level of curved patches", lvl::BuildPatchLevel(60), 6992, 0xf0ec95c790a50bd0ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<LevelMap> map = LoadBuiltLevel(c.contents);
    ASSERT_NE(map, nullptr);
    int hits = 0;
    const uint64_t sum = SumOfRandomTraces(*map, 30000, &hits);
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(sum, c.sum) << std::hex << "0x" << sum;
  }
}

// Sweeps from, to and of what a float holds beyond any level: ends 1e30 and 3e38 out and at
// the float's limits, shapes that large or turned inside out, and ends or shapes that are not
// numbers at all. Each gives a result within 0..1 without reading outside the trees (the
// sanitizers watch), and the result the walk of the level's tree and a test of every patch
// triangle give. A sweep from the middle out stops at the level's walls; one that comes from
// 1e30 out may pass them, as a wall is thinner than a float's step of its fraction there. A
// sweep from, to or of something that is not a finite number goes nowhere and hits nothing:
// fraction 1, its end its start, the shared normal kept.
TEST(Traces, FarHugeAndUndefinedSweepsEndAsTheWalkEndsThem) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  const float far = 1e30f, huge = 3e38f, most = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Level {
    const char* what;
    lvl::LvlContents contents;
  };
  const Level levels[] = {
      {"a large brush level", lvl::BuildLargeLevel(4000)},
      {"a level of slanted brushes", lvl::BuildSlopedLevel(12)},
      {"a level of curved patches", lvl::BuildPatchLevel(60)},
      {"the test mission", demo::BuildTestMissionLevel()},
  };
  enum class Ends { Anyhow, Hits, Misses, Nowhere };
  struct Case {
    const char* what;
    Sweep sweep;
    Vec3 start, end;  // from the middle of the level, or where the middle is lost in rounding
    Vec3 mins, maxs;  // a box's; a sphere's radius is maxs.x
    Ends ends;
  };
  const Vec3 none(0, 0, 0), player[2] = {Vec3(-15, -24, -15), Vec3(15, 32, 15)};
  const Case cases[] = {
      {"ray from -1e30 to 1e30 on every axis", Sweep::Ray, Vec3(-far, -far, -far), Vec3(far, far, far), none, none,
       Ends::Anyhow},
      {"box from -1e30 to 1e30 on every axis", Sweep::Box, Vec3(-far, -far, -far), Vec3(far, far, far), player[0],
       player[1], Ends::Anyhow},
      {"box from the middle to 1e30 on every axis", Sweep::Box, none, Vec3(far, far, far), player[0], player[1],
       Ends::Hits},
      {"ray through the middle from 1e30 out on x", Sweep::Ray, Vec3(-far, 0, 0), Vec3(far, 0, 0), none, none,
       Ends::Anyhow},
      {"box through the middle from 1e30 out on z", Sweep::Box, Vec3(0, 0, far), Vec3(0, 0, -far), player[0], player[1],
       Ends::Anyhow},
      {"ray from 1e30 out into the middle", Sweep::Ray, Vec3(far, 0, 0), none, none, none, Ends::Anyhow},
      {"ray from the middle to 3e38 on every axis", Sweep::Ray, none, Vec3(huge, huge, huge), none, none, Ends::Hits},
      {"ray from the middle down to -3e38", Sweep::Ray, none, Vec3(0, -huge, 0), none, none, Ends::Hits},
      {"sphere through the middle from 3e38 out on x", Sweep::Sphere, Vec3(-huge, 0, 0), Vec3(huge, 0, 0), none,
       Vec3(8, 0, 0), Ends::Anyhow},
      {"ray from the float's lowest to its highest on every axis", Sweep::Ray, Vec3(-most, -most, -most),
       Vec3(most, most, most), none, none, Ends::Anyhow},
      {"box through the middle from the float's highest to its lowest on y", Sweep::Box, Vec3(0, most, 0),
       Vec3(0, -most, 0), player[0], player[1], Ends::Anyhow},
      {"a step 1e30 out beside the level", Sweep::Box, Vec3(far, 0, 0), Vec3(far, 0, 100), player[0], player[1],
       Ends::Misses},
      {"a step 3e38 out", Sweep::Ray, Vec3(huge, huge, huge), Vec3(huge, huge, huge + 1e33f), none, none, Ends::Misses},
      {"a box 1e30 wide standing in the middle", Sweep::Box, none, none, Vec3(-far, -far, -far), Vec3(far, far, far),
       Ends::Anyhow},
      {"a box 3e38 wide moving along x", Sweep::Box, none, Vec3(100, 0, 0), Vec3(-huge, -huge, -huge),
       Vec3(huge, huge, huge), Ends::Anyhow},
      {"a box as wide as a float moving along y", Sweep::Box, none, Vec3(0, 100, 0), Vec3(-most, -most, -most),
       Vec3(most, most, most), Ends::Anyhow},
      {"a box 2e38 to 3e38 off its position", Sweep::Box, none, Vec3(100, 100, 100), Vec3(2e38f, 2e38f, 2e38f),
       Vec3(huge, huge, huge), Ends::Anyhow},
      {"a box turned inside out", Sweep::Box, Vec3(-200, 0, 0), Vec3(200, 0, 0), Vec3(16, 16, 16), Vec3(-16, -16, -16),
       Ends::Anyhow},
      {"a sphere 1e30 across", Sweep::Sphere, Vec3(-100, 0, 0), Vec3(100, 0, 0), none, Vec3(far, 0, 0), Ends::Anyhow},
      {"a sphere of negative radius", Sweep::Sphere, Vec3(-2000, 0, 0), Vec3(2000, 0, 0), none, Vec3(-8, 0, 0),
       Ends::Anyhow},
      {"ray from NaN", Sweep::Ray, Vec3(nan, 0, 0), none, none, none, Ends::Nowhere},
      {"ray to NaN", Sweep::Ray, none, Vec3(0, 0, nan), none, none, Ends::Nowhere},
      {"ray from infinity into the middle", Sweep::Ray, Vec3(inf, 0, 0), none, none, none, Ends::Nowhere},
      {"ray from the middle down to -infinity", Sweep::Ray, none, Vec3(0, -inf, 0), none, none, Ends::Nowhere},
      {"ray from infinity to infinity", Sweep::Ray, Vec3(inf, inf, inf), Vec3(inf, inf, inf), none, none,
       Ends::Nowhere},
      {"box with a NaN corner", Sweep::Box, none, Vec3(100, 0, 0), Vec3(-15, nan, -15), player[1], Ends::Nowhere},
      {"box reaching to infinity", Sweep::Box, none, Vec3(100, 0, 0), player[0], Vec3(15, 32, inf), Ends::Nowhere},
      {"sphere of NaN radius", Sweep::Sphere, none, Vec3(100, 0, 0), none, Vec3(nan, 0, 0), Ends::Nowhere},
      {"sphere of infinite radius", Sweep::Sphere, none, Vec3(100, 0, 0), none, Vec3(inf, 0, 0), Ends::Nowhere},
  };
  const Vec3 kept(7, 7, 7);
  for (const Level& level : levels) {
    SCOPED_TRACE(level.what);
    const std::unique_ptr<LevelMap> map = LoadBuiltLevel(level.contents);
    ASSERT_NE(map, nullptr);
    Vec3 lo, hi;
    LevelBounds(*map, lo, hi);
    const Vec3 middle((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    const auto at = [&middle](const Vec3& p) { return Vec3(middle.x + p.x, middle.y + p.y, middle.z + p.z); };
    const auto run = [&](const Case& c) {
      gTraceResult.normal = kept;
      switch (c.sweep) {
        case Sweep::Ray: return map->TraceRay(at(c.start), at(c.end));
        case Sweep::Sphere: return map->TraceSphere(at(c.start), at(c.end), c.maxs.x);
        case Sweep::Box: return map->TraceBox(at(c.start), at(c.end), c.mins, c.maxs);
      }
      return TraceResult{};
    };
    std::vector<TraceResult> withTrees;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const TraceResult r = run(c);
      withTrees.push_back(r);
      EXPECT_TRUE(r.fraction >= 0.0f && r.fraction <= 1.0f) << r.fraction;
      EXPECT_LE(r.startOut, 1);
      EXPECT_LE(r.allSolid, 1);
      const Vec3 start = at(c.start), end = at(c.end);
      switch (c.ends) {
        case Ends::Anyhow: break;
        case Ends::Hits: EXPECT_LT(r.fraction, 1.0f); break;
        case Ends::Misses:
          EXPECT_EQ(r.fraction, 1.0f);
          EXPECT_TRUE(SameBits(r.end, end));
          EXPECT_TRUE(SameBits(r.normal, kept));
          break;
        case Ends::Nowhere:
          EXPECT_EQ(r.fraction, 1.0f);
          EXPECT_TRUE(SameBits(r.end, start)) << "the sweep stays where it starts";
          EXPECT_TRUE(SameBits(r.normal, kept));
          EXPECT_EQ(r.startOut, 1);
          EXPECT_EQ(r.allSolid, 0);
          break;
      }
    }
    // The same sweeps without the trees: the walk of the level's tree finds the brushes, and
    // every patch triangle is tested in the level's order.
    map->tracer.traceIndex.brushTree.Clear();
    map->tracer.patchCollision.UseTree(false);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].what);
      const TraceResult walked = run(cases[i]);
      EXPECT_TRUE(SameResult(withTrees[i], walked))
          << "trees: " << withTrees[i].fraction << " (" << withTrees[i].normal.x << " " << withTrees[i].normal.y << " "
          << withTrees[i].normal.z << ") " << int(withTrees[i].startOut) << int(withTrees[i].allSolid)
          << ", walk: " << walked.fraction << " (" << walked.normal.x << " " << walked.normal.y << " "
          << walked.normal.z << ") " << int(walked.startOut) << int(walked.allSolid);
    }
  }
}

// Whether the point moving from start to end comes within a box, worked out in doubles.
bool SegmentTouchesBox(const float start[3], const float end[3], const TreeBox& box) {
  double enter = 0, leave = 1;
  for (int a = 0; a < 3; ++a) {
    const double move = static_cast<double>(end[a]) - start[a];
    if (move == 0) {
      if (start[a] < box.mins[a] || start[a] > box.maxs[a]) return false;
      continue;
    }
    const double u = (box.mins[a] - static_cast<double>(start[a])) / move;
    const double v = (box.maxs[a] - static_cast<double>(start[a])) / move;
    enter = std::max(enter, std::min(u, v));
    leave = std::min(leave, std::max(u, v));
  }
  return enter <= leave;
}

// The items a ray from start to end is offered by the tree.
std::vector<int32_t> ItemsReached(const BoxTree& tree, const float start[3], const float end[3]) {
  const float point[3] = {0, 0, 0};
  BoxTree::Sweep sweep;
  std::vector<int32_t> items;
  if (!BoxTree::MakeSweep(start, end, point, point, TraceEpsilon, sweep)) return items;
  const float nearest = 1.0f;
  tree.Visit(sweep, nearest, [&items](int32_t item) {
    items.push_back(item);
    return true;
  });
  return items;
}

// Rays that start a float's step or two outside a box's side and cross it shortly before they
// leave the box's stretch on another axis, far from the origin, where a step is longer than
// the margin the boxes are widened by: the tree still offers the box, as the ray touches it.
TEST(BoxTree, AGrazingSweepFarOutReachesTheBox) {
  struct Case {
    TreeBox box;
    float start[3], end[3];
  };
  // clang-format off
  const Case cases[] = {
      {{{13620660, 2779241.75f, 39358452}, {25282910, 7263676, 53313504}},
       {15615355, 4279086.5f, 53313508}, {11320935, 5916909, 53313496}},
      {{{32873182, 31376252, -46669640}, {51295348, 46035496, -33157718}},
       {51295352, 38871688, -40778004}, {51295340, 53564272, -20059794}},
      {{{-4.20762127e18f, -2.80891972e19f, 3.62228564e19f}, {3.948639e18f, -2.80018498e19f, 4.49252886e19f}},
       {3.94863955e18f, -2.80055221e19f, 4.31905364e19f}, {3.94863873e18f, -2.80998031e19f, 4.30214579e19f}},
      {{{-2.3629955e29f, -1.8365423e29f, -4.59461249e29f}, {-6.62923635e28f, -7.08221896e28f, -3.62138112e29f}},
       {-2.02443412e29f, -7.08221849e28f, -3.65685213e29f}, {-1.94794614e29f, -7.08221991e28f, -3.57556434e29f}},
      {{{4.23339286e35f, 4.10768748e35f, 3.86406246e35f}, {5.61428031e35f, 4.8627588e35f, 4.77894016e35f}},
       {5.61428071e35f, 4.1827934e35f, 4.72908465e35f}, {5.61427952e35f, 4.29067839e35f, 4.85442757e35f}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.maxs[0]);
    ASSERT_TRUE(SegmentTouchesBox(c.start, c.end, c.box));
    BoxTree tree;
    tree.Build({c.box}, {0});
    EXPECT_EQ(ItemsReached(tree, c.start, c.end), std::vector<int32_t>{0});
  }
}

// A node of the tree holds four boxes; with fewer items some of its lanes hold nothing. Rays
// from and to 1e30 out, and rays that reach any box at all, are offered the items there are
// and nothing else.
TEST(BoxTree, EmptyLanesAreNeverFollowed) {
  const float far = 1e30f;
  const float rays[][2][3] = {
      {{-far, -far, -far}, {far, far, far}},
      {{0, 0, 0}, {far, far, far}},
      {{far, far, far}, {far, far, 0}},
      {{far, far, far}, {-far, -far, -far}},
      {{-far, 0, 0}, {far, 0, 0}},
      {{5, 5, 5}, {5, 5, 5}},
      {{1e38f, 1e38f, 1e38f}, {-1e38f, -1e38f, -1e38f}},
  };
  for (int count = 1; count <= 6; ++count) {
    std::vector<TreeBox> boxes;
    std::vector<int32_t> items;
    for (int i = 0; i < count; ++i) {
      boxes.push_back(TreeBox{{i * 20.0f, 0, 0}, {i * 20.0f + 10, 10, 10}});
      items.push_back(i);
    }
    BoxTree tree;
    tree.Build(boxes, items);
    for (const auto& ray : rays) {
      for (int32_t item : ItemsReached(tree, ray[0], ray[1])) {
        EXPECT_TRUE(item >= 0 && item < count) << count << " boxes: " << item;
      }
    }
  }
}

TEST(FindLeaf, BothSidesOfASplitAndOnIt) {
  TestLevel level;
  level.AddShader(kSolid);
  LevelMap& map = level.Finish();
  struct Case {
    float x;
    int leaf;
  };
  const Case cases[] = {{5, 0}, {-5, 1}, {0, 0}, {-0.0f, 0}, {-1e-6f, 1}, {1e6f, 0}};
  for (const Case& c : cases) EXPECT_EQ(map.FindLeaf(Vec3(c.x, 3, -7)), c.leaf) << c.x;
  auto empty = std::make_unique<LevelMap>();
  EXPECT_EQ(empty->FindLeaf(Vec3(0, 0, 0)), -1);
}

TEST(IsClusterVisible, AsymmetricMatrix) {
  auto map = std::make_unique<LevelMap>();
  EXPECT_NE(map->IsClusterVisible(0, 2), 0) << "no visibility data: everything visible";
  map->clusterCount = 3;
  map->bytesPerCluster = 1;
  // 0 sees 0 and 1 (and has bit 7 set); 1 sees 1 and 2; 2 sees only itself.
  map->visibilityBits = {0x83, 0x06, 0x04};
  struct Case {
    int from, to;
    bool visible;
    const char* what;
  };
  const Case cases[] = {
      {0, 1, true, "0 sees 1"},
      {1, 0, false, "1 does not see 0"},
      {1, 2, true, "1 sees 2"},
      {2, 1, false, "2 does not see 1"},
      {2, 2, true, "2 sees itself"},
      {0, 2, false, "0 does not see 2"},
      {-1, 0, true, "from outside the world: visible"},
      {-5, 1, true, "any negative source: visible"},
      {0, -1, true, "target -1 reads bit 7 of the row's first byte (set in row 0)"},
      {1, -1, false, "target -1 reads bit 7 of the row's first byte (clear in row 1)"},
      {0, -9, true, "a target below -1 reads as -1"},
      {1, -100000, false, "a target far below -1 reads as -1"},
      {3, 0, true, "source past the clusters: as without data"},
      {0, 8, true, "target past the row: as without data"},
      {0, 1 << 30, true, "huge target"},
      {1 << 30, 0, true, "huge source"},
  };
  for (const Case& c : cases) EXPECT_EQ(map->IsClusterVisible(c.from, c.to) != 0, c.visible) << c.what;
}

}  // namespace
