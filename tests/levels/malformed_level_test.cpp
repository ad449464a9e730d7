// Malformed level files: each one is refused (or the bad part skipped) before anything else
// happens, and none crashes, hangs or reads outside its arrays. Run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "level_test_support.h"
#include "tools/lib/lvl_writer.h"

namespace {

using leveltest::TempWorkFolder;

class Malformed : public ::testing::Test {
protected:
  void SetUp() override { ResetSpawnerTables(); }
  void TearDown() override { ResetSpawnerTables(); }

  std::string Save(const std::vector<uint8_t>& bytes) {
    const std::string path = folder_.path() + "/base/missions/bad.lvl";
    EXPECT_TRUE(lvl::SaveFile(path, bytes));
    return path;
  }

  // Refused: false, the map empty, no entity dump, no spawner entries.
  void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    std::remove("base/settings/entities.def");
    ResetSpawnerTables();
    const std::string path = Save(bytes);
    LevelMap map;
    EXPECT_FALSE(map.LoadLevel(path.c_str(), LevelLoadMode::DataOnly));
    EXPECT_EQ(map.vertexCount, 0);
    EXPECT_EQ(map.faceCount, 0);
    EXPECT_EQ(map.shaderCount, 0);
    EXPECT_TRUE(map.vertices.empty());
    EXPECT_TRUE(map.nodes.empty());
    EXPECT_FALSE(map.entityList);
    EXPECT_TRUE(map.shaderTextures.empty());
    EXPECT_FALSE(std::filesystem::exists("base/settings/entities.def"));
    EXPECT_EQ(gStartPointCount, 0);
    EXPECT_EQ(gCoinCount, 0);
  }

  bool Loads(const std::vector<uint8_t>& bytes) {
    LevelMap map;
    ResetSpawnerTables();
    return map.LoadLevel(Save(bytes).c_str(), LevelLoadMode::DataOnly);
  }

  TempWorkFolder folder_;
};

TEST_F(Malformed, MissingFile) {
  LevelMap map;
  EXPECT_FALSE(map.LoadLevel("base/missions/none.lvl", LevelLoadMode::DataOnly));
  EXPECT_FALSE(map.LoadLevel(nullptr, LevelLoadMode::DataOnly));
  EXPECT_FALSE(map.LoadLevel("base/missions", LevelLoadMode::DataOnly));  // a folder
  EXPECT_EQ(map.vertexCount, 0);
}

TEST_F(Malformed, RefusalIsLoggedWithItsReason) {
  lvl::LvlContents c = lvl::BuildTestLevel();
  c.nodes.back().front = 0;
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  EXPECT_FALSE(map.LoadLevel(Save(lvl::WriteLvl(c)).c_str(), LevelLoadMode::DataOnly));
  gEngineLog.CloseEngineLog();
  const std::string log = ReadText("base/engine.log");
  EXPECT_NE(log.find("bad.lvl refused: node 0 is reached twice from the root"), std::string::npos) << log;
  EXPECT_EQ(log.find("Incarc acum"), std::string::npos);
}

TEST_F(Malformed, EveryTruncation) {
  const std::vector<uint8_t> good = lvl::WriteLvl(lvl::BuildTestLevel());
  ASSERT_TRUE(Loads(good));
  // Every length up to and past the directory, one byte short of the end of each lump, and a
  // sweep through the rest of the file.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= static_cast<size_t>(kLvlHeaderBytes) + 8; ++n) lengths.push_back(n);
  for (int lump = 0; lump < kLumpCount; ++lump) {
    const LumpEntry e = lvl::GetLump(good, lump);
    if (e.length > 0) lengths.push_back(static_cast<size_t>(e.offset) + e.length - 1);
  }
  for (size_t n = kLvlHeaderBytes; n < good.size(); n += 1021) lengths.push_back(n);
  lengths.push_back(good.size() - 1);
  for (size_t n : lengths) {
    if (n >= good.size()) continue;
    ExpectRefused(std::vector<uint8_t>(good.begin(), good.begin() + n), "truncated to " + std::to_string(n));
  }
}

TEST_F(Malformed, BadDirectory) {
  const std::vector<uint8_t> good = lvl::WriteLvl(lvl::BuildTestLevel());
  const int32_t size = static_cast<int32_t>(good.size());
  struct Case {
    int lump;
    int32_t offset, length;
  };
  const Case cases[] = {
      {kLumpVertices, 200, -44},
      {kLumpFaces, -8, 104},
      {kLumpNodes, std::numeric_limits<int32_t>::max() - 4, 36},
      {kLumpPlanes, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
      {kLumpEntities, size - 4, 8},
      {kLumpLightmaps, 144, size},
      {kLumpModels, size, 1},  // even a lump the loader does not read must lie in the file
      {kLumpVisibility, std::numeric_limits<int32_t>::min(), 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    lvl::SetLump(bad, c.lump, c.offset, c.length);
    ExpectRefused(bad, "lump " + std::to_string(c.lump) + " at " + std::to_string(c.offset) + " length " +
                           std::to_string(c.length));
  }
}

TEST_F(Malformed, TooManyShadersEffectsLightmaps) {
  {
    lvl::LvlContents c = lvl::BuildTestLevel();
    c.shaders.resize(1001, lvl::MakeShaderRecord("textures/x"));
    ExpectRefused(lvl::WriteLvl(c), "1001 shaders");
    c.shaders.resize(1000);
    EXPECT_TRUE(Loads(lvl::WriteLvl(c)));
  }
  {
    lvl::LvlContents c = lvl::BuildTestLevel();
    c.effects.resize(1001, lvl::MakeEffectRecord("textures/x"));
    ExpectRefused(lvl::WriteLvl(c), "1001 effects");
  }
  {
    lvl::LvlContents c = lvl::BuildTestLevel();
    c.lightmaps.resize(static_cast<size_t>(1001) * kLightmapBytes, 0);
    ExpectRefused(lvl::WriteLvl(c), "1001 lightmaps");
  }
}

struct IndexCase {
  const char* name;
  std::function<void(lvl::LvlContents&)> damage;
};

TEST_F(Malformed, EveryBadIndex) {
  // Face 0 is a room floor (a quad); the tree and the leaves come from the builder.
  const IndexCase cases[] = {
      {"face shader -1", [](lvl::LvlContents& c) { c.faces[0].shaderIndex = -1; }},
      {"face shader past end",
       [](lvl::LvlContents& c) { c.faces[0].shaderIndex = static_cast<int>(c.shaders.size()); }},
      {"face first vertex -1", [](lvl::LvlContents& c) { c.faces[0].firstVertex = -1; }},
      {"face vertex count -1", [](lvl::LvlContents& c) { c.faces[0].vertexCount = -1; }},
      {"face vertices past end",
       [](lvl::LvlContents& c) { c.faces[0].firstVertex = static_cast<int>(c.vertices.size()) - 2; }},
      {"face vertex range overflows",
       [](lvl::LvlContents& c) { c.faces[0].vertexCount = std::numeric_limits<int32_t>::max(); }},
      {"face first mesh index -3", [](lvl::LvlContents& c) { c.faces[0].firstMeshIndex = -3; }},
      {"face mesh indices past end",
       [](lvl::LvlContents& c) { c.faces[0].meshIndexCount = static_cast<int>(c.meshIndices.size()) + 1; }},
      {"mesh index = vertex count", [](lvl::LvlContents& c) { c.meshIndices[c.faces[0].firstMeshIndex + 1] = 4; }},
      {"mesh index negative", [](lvl::LvlContents& c) { c.meshIndices[c.faces[0].firstMeshIndex] = -1; }},
      {"node plane -1", [](lvl::LvlContents& c) { c.nodes[0].plane = -1; }},
      {"node plane past end", [](lvl::LvlContents& c) { c.nodes[1].plane = static_cast<int>(c.planes.size()); }},
      {"node front past nodes", [](lvl::LvlContents& c) { c.nodes[0].front = static_cast<int>(c.nodes.size()); }},
      {"node back past leaves", [](lvl::LvlContents& c) { c.nodes[0].back = -static_cast<int>(c.leaves.size()) - 1; }},
      {"node child INT_MIN", [](lvl::LvlContents& c) { c.nodes[0].back = std::numeric_limits<int32_t>::min(); }},
      {"node cycle to the root", [](lvl::LvlContents& c) { c.nodes.back().front = 0; }},
      {"node points to itself", [](lvl::LvlContents& c) { c.nodes[2].back = 2; }},
      {"two parents", [](lvl::LvlContents& c) { c.nodes[0].back = c.nodes[0].front; }},
      {"leaf first face -1", [](lvl::LvlContents& c) { c.leaves[0].firstLeafFace = -1; }},
      {"leaf faces past end",
       [](lvl::LvlContents& c) { c.leaves.back().leafFaceCount = static_cast<int>(c.leafFaces.size()) + 1; }},
      {"leaf brushes negative count", [](lvl::LvlContents& c) { c.leaves[1].leafBrushCount = -1; }},
      {"leaf brushes past end",
       [](lvl::LvlContents& c) {
         c.leaves[1].firstLeafBrush = static_cast<int>(c.leafBrushes.size());
         c.leaves[1].leafBrushCount = 1;
       }},
      {"leaf face value", [](lvl::LvlContents& c) { c.leafFaces[0] = static_cast<int>(c.faces.size()); }},
      {"leaf face value negative", [](lvl::LvlContents& c) { c.leafFaces.back() = -1; }},
      {"leaf brush value", [](lvl::LvlContents& c) { c.leafBrushes[0] = static_cast<int>(c.brushes.size()); }},
      {"brush first side",
       [](lvl::LvlContents& c) { c.brushes[0].firstSide = static_cast<int>(c.brushSides.size()) - 3; }},
      {"brush side count negative", [](lvl::LvlContents& c) { c.brushes[0].sideCount = -6; }},
      {"brush shader", [](lvl::LvlContents& c) { c.brushes[0].shaderIndex = static_cast<int>(c.shaders.size()); }},
      {"brush side plane", [](lvl::LvlContents& c) { c.brushSides[3].planeIndex = static_cast<int>(c.planes.size()); }},
      {"brush side plane negative", [](lvl::LvlContents& c) { c.brushSides[0].planeIndex = -1; }},
      {"leaf cluster past clusters", [](lvl::LvlContents& c) { c.leaves[0].cluster = c.clusterCount; }},
  };
  for (const IndexCase& test : cases) {
    lvl::LvlContents c = lvl::BuildTestLevel();
    test.damage(c);
    ExpectRefused(lvl::WriteLvl(c), test.name);
  }
}

TEST_F(Malformed, BadVisibility) {
  const lvl::LvlContents good = lvl::BuildTestLevel();
  ASSERT_EQ(good.clusterCount, 2);
  const IndexCase cases[] = {
      {"negative cluster count", [](lvl::LvlContents& c) { c.clusterCount = -1; }},
      {"negative bytes per cluster", [](lvl::LvlContents& c) { c.bytesPerCluster = -1; }},
      {"rows too short for the clusters",
       [](lvl::LvlContents& c) {
         c.clusterCount = 9;
         c.bytesPerCluster = 1;
         c.visibilityBits.assign(9, 0xFF);
       }},
      {"bits shorter than counted", [](lvl::LvlContents& c) { c.visibilityBits.pop_back(); }},
      {"huge counts",
       [](lvl::LvlContents& c) {
         c.clusterCount = 0x40000000;
         c.bytesPerCluster = 0x40000000;
       }},
  };
  for (const IndexCase& test : cases) {
    lvl::LvlContents c = good;
    test.damage(c);
    ExpectRefused(lvl::WriteLvl(c), test.name);
  }
  // A visibility lump too short for its two counts.
  std::vector<uint8_t> bytes = lvl::WriteLvl(good);
  const LumpEntry vis = lvl::GetLump(bytes, kLumpVisibility);
  lvl::SetLump(bytes, kLumpVisibility, vis.offset, 6);
  ExpectRefused(bytes, "visibility of 6 bytes");
  // Clusters with no visibility data are not checked: every cluster sees every other.
  lvl::LvlContents none = good;
  none.hasVisibility = false;
  none.leaves[0].cluster = 77;
  EXPECT_TRUE(Loads(lvl::WriteLvl(none)));
}

TEST_F(Malformed, BadPatches) {
  lvl::LvlContents good = lvl::BuildTestLevel();
  int patch = -1;
  for (size_t i = 0; i < good.faces.size(); ++i) {
    if (good.faces[i].type == kFaceTypePatch) patch = static_cast<int>(i);
  }
  ASSERT_GE(patch, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(MapFace&, std::vector<MapVertex>&)>>> cases = {
      {"even width", [](MapFace& f, std::vector<MapVertex>&) { f.patchWidth = 4; }},
      {"width 1",
       [](MapFace& f, std::vector<MapVertex>&) {
         f.patchWidth = 1;
         f.patchHeight = 15;
       }},
      {"height 0", [](MapFace& f, std::vector<MapVertex>&) { f.patchHeight = 0; }},
      {"negative size",
       [](MapFace& f, std::vector<MapVertex>&) {
         f.patchWidth = -3;
         f.patchHeight = -5;
       }},
      {"size against vertex count", [](MapFace& f, std::vector<MapVertex>&) { f.patchWidth = 5; }},
      {"product overflows",
       [](MapFace& f, std::vector<MapVertex>&) {
         f.patchWidth = 65537;
         f.patchHeight = 65537;
       }},
      {"NaN control point", [=](MapFace& f, std::vector<MapVertex>& v) { v[f.firstVertex + 4].position.z = nan; }},
      {"infinite control point", [=](MapFace& f, std::vector<MapVertex>& v) { v[f.firstVertex].position.x = -inf; }},
      {"NaN position beside NaN lightmap coordinates",
       [=](MapFace& f, std::vector<MapVertex>& v) {
         v[f.firstVertex + 3].lightmapU = nan;
         v[f.firstVertex + 3].position.y = nan;
       }},
  };
  for (const auto& test : cases) {
    lvl::LvlContents c = good;
    test.second(c.faces[patch], c.vertices);
    ExpectRefused(lvl::WriteLvl(c), test.first);
  }
  // Huge finite coordinates load: the subdivision stops at its cap.
  lvl::LvlContents huge = good;
  for (int k = 0; k < huge.faces[patch].vertexCount; ++k) {
    MapVertex& v = huge.vertices[huge.faces[patch].firstVertex + k];
    v.position.x *= 1e35f;
    v.position.y *= (k % 2 ? -1e35f : 1e35f);
    v.position.z *= 3e36f;
  }
  LevelMap map;
  ASSERT_TRUE(map.LoadLevel(Save(lvl::WriteLvl(huge)).c_str(), LevelLoadMode::DataOnly));
  EXPECT_LE(map.faces[patch].vertexCount, kMaxPatchVertices);
  EXPECT_EQ(static_cast<int>(map.vertices.size()), map.vertexCount);
}

// Brushes whose sides lie at the limits of a float, at infinity or nowhere: the level loads
// or is refused, and sweeps of every shape through it end in 0..1 (the brushes' tree of
// bounds is built only from finite bounds, and huge ones must not overflow its build).
TEST_F(Malformed, BrushPlanesAtTheLimits) {
  const lvl::LvlContents good = lvl::BuildSlopedLevel(3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct PlaneCase {
    const char* name;
    std::function<void(MapPlane&, size_t)> damage;
  };
  const PlaneCase cases[] = {
      {"every brush side 3e38 out", [](MapPlane& p, size_t) { p.distance = std::copysign(3e38f, p.distance); }},
      {"brush sides alternately at +-3e38", [](MapPlane& p, size_t i) { p.distance = i % 2 ? 3e38f : -3e38f; }},
      {"a brush side at infinity", [=](MapPlane& p, size_t i) { p.distance = i == 0 ? inf : p.distance; }},
      {"a brush side at NaN", [=](MapPlane& p, size_t i) { p.distance = i == 1 ? nan : p.distance; }},
      {"a brush side without a normal", [](MapPlane& p, size_t i) { p.normal = i == 2 ? Vec3(0, 0, 0) : p.normal; }},
  };
  for (const PlaneCase& test : cases) {
    SCOPED_TRACE(test.name);
    lvl::LvlContents c = good;
    // The sides of the brushes only (the room's walls come first, then the slanted brushes).
    size_t k = 0;
    for (size_t b = 6; b < c.brushes.size(); ++b) {
      for (int i = 0; i < c.brushes[b].sideCount; ++i, ++k)
        test.damage(c.planes[c.brushSides[c.brushes[b].firstSide + i].planeIndex], k);
    }
    LevelMap map;
    if (!map.LoadLevel(Save(lvl::WriteLvl(c)).c_str(), LevelLoadMode::DataOnly)) continue;
    for (int i = 0; i < 400; ++i) {
      const Vec3 start(40.0f + i % 20 * 30.0f, 20.0f + i % 7 * 40.0f, -40.0f - i % 13 * 35.0f);
      const Vec3 end(600.0f - i % 11 * 50.0f, 300.0f - i % 5 * 60.0f, -500.0f + i % 17 * 25.0f);
      const float f[3] = {map.TraceRay(start, end).fraction, map.TraceSphere(start, end, 8).fraction,
                          map.TraceBox(start, end, Vec3(-15, -24, -15), Vec3(15, 32, 15)).fraction};
      for (float fraction : f) ASSERT_TRUE(fraction >= 0.0f && fraction <= 1.0f) << i << ": " << fraction;
    }
  }
}

// Levels the loader accepts whose brushes and patches lie far out (the whole level made 1e15
// to 1e36 times larger), every other one with a brush whose sides are pushed out to 1e30 or
// 3e38, traced inside their own bounds as a fuzzer would: from anywhere to anywhere, a
// hundredth of that and a short step, some from a brush's side and some to a corner of the
// bounds, with rays, spheres and boxes of the level's scale and the player's. Every sweep
// ends within 0..1 without reading outside the trees. In a level made larger the sweeps end
// exactly where the walk of the level's tree and a test of every patch triangle end them; a
// brush pushed out reaches where the level's tree does not list it, and there the walk and
// the brushes' bounds may part.
TEST_F(Malformed, LevelsReachingFarOutAreTracedInsideTheirBounds) {
  const std::function<lvl::LvlContents()> bases[] = {[] { return lvl::BuildTestLevel(); },
                                                     [] { return lvl::BuildSlopedLevel(3); },
                                                     [] { return lvl::BuildPatchLevel(4); }};
  const float scales[] = {1e15f, 1e26f, 1e30f, 1e34f, 1e36f};
  const float pushedOut[] = {1e30f, 3e38f};
  uint32_t state = 2024;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  const auto pick = [&next](int count) { return std::min(static_cast<int>(next() * count), count - 1); };
  struct Sweep {
    Vec3 start, end, mins, maxs;
    int kind;  // 0 ray, 1 sphere (radius maxs.x), 2 box
  };
  int loaded = 0, hits = 0;
  for (int round = 0; round < 15; ++round) {
    lvl::LvlContents c = bases[round % 3]();
    const float scale = scales[pick(5)];
    for (MapPlane& plane : c.planes) plane.distance *= scale;
    for (MapVertex& v : c.vertices) v.position = Vec3(v.position.x * scale, v.position.y * scale, v.position.z * scale);
    // Every side of one brush as far out as it faces: a cube from -out to out on every axis.
    const bool push = round % 2 == 1;
    const float out = pushedOut[round / 2 % 2];
    if (push) {
      const MapBrush& brush = c.brushes[pick(static_cast<int>(c.brushes.size()))];
      for (int i = 0; i < brush.sideCount; ++i) c.planes[c.brushSides[brush.firstSide + i].planeIndex].distance = out;
    }
    char label[96];
    std::snprintf(label, sizeof label, "round %d: made %g times larger", round, scale);
    if (push)
      std::snprintf(label + std::strlen(label), sizeof label - std::strlen(label), ", a brush pushed out to %g", out);
    SCOPED_TRACE(label);
    ResetSpawnerTables();
    LevelMap map;
    if (!map.LoadLevel(Save(lvl::WriteLvl(c)).c_str(), LevelLoadMode::DataOnly)) continue;
    ++loaded;
    ASSERT_FALSE(map.tracer.traceIndex.bounds.empty());

    // The level's bounds: its vertices and its brushes' sides that face along an axis.
    Vec3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vec3 hi(-lo.x, -lo.y, -lo.z);
    const auto grow = [&lo, &hi](const Vec3& p) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
      lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
      hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    for (const MapVertex& v : map.vertices) grow(v.position);
    for (const TreeBox& b : map.tracer.traceIndex.bounds) {
      grow(Vec3(b.mins[0], b.mins[1], b.mins[2]));
      grow(Vec3(b.maxs[0], b.maxs[1], b.maxs[2]));
    }
    // Between the bounds without working out their difference, which may overflow.
    const auto within = [&] {
      const float t[3] = {next(), next(), next()};
      return Vec3(lo.x * (1 - t[0]) + hi.x * t[0], lo.y * (1 - t[1]) + hi.y * t[1], lo.z * (1 - t[2]) + hi.z * t[2]);
    };
    const float size = std::max({hi.x * 0.5f - lo.x * 0.5f, hi.y * 0.5f - lo.y * 0.5f, hi.z * 0.5f - lo.z * 0.5f});
    std::vector<Sweep> sweeps;
    for (int i = 0; i < 200; ++i) {
      Sweep w;
      w.start = within();
      w.end = within();
      const float share = i % 3 == 0 ? 1.0f : i % 3 == 1 ? 0.01f : 1e-6f;
      w.end = Vec3(w.start.x * (1 - share) + w.end.x * share, w.start.y * (1 - share) + w.end.y * share,
                   w.start.z * (1 - share) + w.end.z * share);
      // A third start on the side of a brush, where rounding decides whether they touch it.
      const std::vector<TreeBox>& boxes = map.tracer.traceIndex.bounds;
      const TreeBox& box = boxes[pick(static_cast<int>(boxes.size()))];  // every level here has brushes
      if (i % 9 < 3 &&
          std::isfinite(box.mins[0] + box.maxs[0] + box.mins[1] + box.maxs[1] + box.mins[2] + box.maxs[2])) {
        float p[3];
        for (int a = 0; a < 3; ++a) p[a] = box.mins[a] + (box.maxs[a] * 0.5f - box.mins[a] * 0.5f) * 2 * next();
        const int side = pick(6);
        p[side / 2] = side % 2 ? box.maxs[side / 2] : box.mins[side / 2];
        const Vec3 move(w.end.x - w.start.x, w.end.y - w.start.y, w.end.z - w.start.z);
        w.start = Vec3(p[0], p[1], p[2]);
        w.end = Vec3(p[0] + move.x, p[1] + move.y, p[2] + move.z);
      }
      // Some go to a corner of the bounds.
      if (i % 9 == 8) w.end = i % 2 ? hi : lo;
      w.kind = (i / 3) % 3;
      const float reach = (i / 9) % 2 ? size * 0.01f * next() : 16.0f;
      w.mins = Vec3(-reach, -reach * 1.5f, -reach);
      w.maxs = Vec3(reach, reach * 2, reach);
      sweeps.push_back(w);
    }
    const auto run = [&map](const Sweep& w) {
      gTraceResult.normal = Vec3(7, 7, 7);  // what a miss keeps
      return w.kind == 0   ? map.TraceRay(w.start, w.end)
             : w.kind == 1 ? map.TraceSphere(w.start, w.end, w.maxs.x)
                           : map.TraceBox(w.start, w.end, w.mins, w.maxs);
    };
    std::vector<TraceResult> withTrees;
    for (const Sweep& w : sweeps) withTrees.push_back(run(w));
    map.tracer.traceIndex.brushTree.Clear();
    map.tracer.patchCollision.UseTree(false);
    for (size_t i = 0; i < sweeps.size(); ++i) {
      const TraceResult& r = withTrees[i];
      const TraceResult walked = run(sweeps[i]);
      ASSERT_TRUE(r.fraction >= 0.0f && r.fraction <= 1.0f) << i << ": " << r.fraction;
      ASSERT_LE(r.startOut, 1);
      ASSERT_LE(r.allSolid, 1);
      hits += r.fraction < 1.0f;
      if (push) continue;
      EXPECT_TRUE(std::memcmp(&r.fraction, &walked.fraction, sizeof r.fraction) == 0 &&
                  std::memcmp(&r.end, &walked.end, sizeof r.end) == 0 &&
                  std::memcmp(&r.normal, &walked.normal, sizeof r.normal) == 0 && r.startOut == walked.startOut &&
                  r.allSolid == walked.allSolid)
          << "sweep " << i << " (kind " << sweeps[i].kind << "): trees " << r.fraction << " " << int(r.startOut)
          << int(r.allSolid) << ", walk " << walked.fraction << " " << int(walked.startOut) << int(walked.allSolid);
    }
  }
  EXPECT_GE(loaded, 10);
  EXPECT_GT(hits, 100) << "the sweeps meet the levels";
}

// Levels whose patches would need far more vertices than a level may have: all of them are
// made coarser alike, within the budget, with one line in the log.
struct PatchBomb {
  const char* label;
  std::function<lvl::LvlContents()> build;
  int patches;           // patch faces in the level
  int verticesPerPatch;  // each one's grid after the budget
};

// A hundred patch faces on one sharply bent 3 x 3 control grid.
lvl::LvlContents HundredFacesOnOneGrid() {
  lvl::LvlContents c = lvl::BuildTestLevel();
  MapFace patch{};
  for (const MapFace& f : c.faces) {
    if (f.type == kFaceTypePatch) patch = f;
  }
  patch.firstVertex = static_cast<int32_t>(c.vertices.size());
  patch.vertexCount = 9;
  patch.patchWidth = patch.patchHeight = 3;
  patch.meshIndexCount = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      MapVertex v{};
      v.position = Vec3(i * 1e6f, (i == 1 ? 1e6f : 0.0f) + (j == 1 ? 1e6f : 0.0f), j * 1e6f);
      c.vertices.push_back(v);
    }
  }
  // The test level's own patch goes: every patch face is then one of the hundred.
  for (MapFace& f : c.faces) {
    if (f.type == kFaceTypePatch) f.type = 1;  // a plain polygon
  }
  c.faces.insert(c.faces.end(), 100, patch);
  return c;
}

class PatchBudget : public Malformed, public ::testing::WithParamInterface<PatchBomb> {};

TEST_P(PatchBudget, EveryPatchIsMadeCoarserWithinTheBudget) {
  const lvl::LvlContents contents = GetParam().build();
  const int fileVertices = static_cast<int>(contents.vertices.size());
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  ASSERT_TRUE(map.LoadLevel(Save(lvl::WriteLvl(contents)).c_str(), LevelLoadMode::DataOnly));
  gEngineLog.CloseEngineLog();
  EXPECT_EQ(map.patchCount, GetParam().patches);
  EXPECT_LE(map.vertexCount - fileVertices, kMaxTessellatedVertices);
  EXPECT_EQ(static_cast<int>(map.vertices.size()), map.vertexCount);
  for (const MapFace& face : map.faces) {
    if (face.type != kFaceTypePatch) continue;
    ASSERT_EQ(face.vertexCount, GetParam().verticesPerPatch);
    ASSERT_GT(face.meshIndexCount, 0);
  }
  const std::string log = ReadText("base/engine.log");
  size_t lines = 0;
  for (size_t at = log.find("made coarser"); at != std::string::npos; at = log.find("made coarser", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, PatchBudget,
                         ::testing::Values(
                             // 300 x 257 x 257 = 19.8 million vertices asked; 65 x 65 each fits.
                             PatchBomb{"builder_patch_bomb", [] { return lvl::BuildPatchBomb(300); }, 300, 33 * 33},
                             PatchBomb{"hundred_faces_on_one_grid", HundredFacesOnOneGrid, 100, 65 * 65}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(Malformed, PatchesWithinTheBudgetKeepTheirDetail) {
  // The same bomb, small enough to fit: every patch at the finest level, nothing logged.
  LevelMap map;
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  ASSERT_TRUE(map.LoadLevel(Save(lvl::WriteLvl(lvl::BuildPatchBomb(10))).c_str(), LevelLoadMode::DataOnly));
  gEngineLog.CloseEngineLog();
  for (const MapFace& face : map.faces) {
    if (face.type != kFaceTypePatch) continue;
    EXPECT_EQ(face.vertexCount, 257 * 257);
  }
  EXPECT_EQ(ReadText("base/engine.log").find("made coarser"), std::string::npos);
}

// Forms that the usual map compilers write and that load: undefined coordinates that nothing
// reads, and effect indices that name no effect record.
TEST_F(Malformed, RealWorldFormsLoad) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(lvl::LvlContents&, int patch)> change;
    std::function<void(const LevelMap&, int patch)> check;
  };
  auto noEffect = [](int face) {
    return [face](const LevelMap& map, int) {
      EXPECT_EQ(map.faces[face < 0 ? map.faceCount + face : face].effectIndex, -1);
    };
  };
  auto finitePatch = [](const LevelMap& map, int patch) {
    const MapFace& f = map.faces[patch];
    ASSERT_GT(f.vertexCount, 9) << "tessellated";
    for (int k = 0; k < f.vertexCount; ++k) {
      const MapVertex& v = map.vertices[f.firstVertex + k];
      ASSERT_TRUE(std::isfinite(v.textureU) && std::isfinite(v.textureV) && std::isfinite(v.lightmapU) &&
                  std::isfinite(v.lightmapV))
          << "vertex " << k;
    }
  };
  const Case cases[] = {
      {"unlit patch whose control points carry NaN lightmap coordinates",
       [=](lvl::LvlContents& c, int patch) {
         MapFace& f = c.faces[patch];
         f.lightmapIndex = -1;
         for (int k = 0; k < f.vertexCount; ++k) {
           c.vertices[f.firstVertex + k].lightmapU = nan;
           c.vertices[f.firstVertex + k].lightmapV = nan;
         }
       },
       finitePatch},
      {"patch lit by lightmap -3 with infinite lightmap and NaN texture coordinates",
       [=](lvl::LvlContents& c, int patch) {
         MapFace& f = c.faces[patch];
         f.lightmapIndex = -3;
         c.vertices[f.firstVertex + 2].textureU = nan;
         c.vertices[f.firstVertex + 4].textureV = -inf;
         c.vertices[f.firstVertex + 5].lightmapV = inf;
       },
       [=](const LevelMap& map, int patch) {
         finitePatch(map, patch);
         EXPECT_EQ(map.faces[patch].lightmapIndex, -1);
       }},
      {"flare face naming effect 0 in a level without effect records",
       [](lvl::LvlContents& c, int) {
         c.effects.clear();
         for (MapFace& f : c.faces) f.effectIndex = -1;
         MapFace flare{};
         flare.shaderIndex = 0;
         flare.effectIndex = 0;
         flare.type = 4;
         flare.lightmapIndex = -1;
         c.faces.push_back(flare);
       },
       noEffect(-1)},
      {"face effect -2", [](lvl::LvlContents& c, int) { c.faces[0].effectIndex = -2; }, noEffect(0)},
      {"face effect past end",
       [](lvl::LvlContents& c, int) { c.faces[0].effectIndex = static_cast<int>(c.effects.size()); }, noEffect(0)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    lvl::LvlContents c = lvl::BuildTestLevel();
    int patch = -1;
    for (size_t i = 0; i < c.faces.size(); ++i) {
      if (c.faces[i].type == kFaceTypePatch) patch = static_cast<int>(i);
    }
    ASSERT_GE(patch, 0);
    test.change(c, patch);
    ResetSpawnerTables();
    LevelMap map;
    ASSERT_TRUE(map.LoadLevel(Save(lvl::WriteLvl(c)).c_str(), LevelLoadMode::DataOnly));
    EXPECT_EQ(gStartPointCount, 1) << "the entities were spawned";
    test.check(map, patch);
  }
}

TEST_F(Malformed, GarbageBytes) {
  // Random bytes after a valid header directory of zeros, and a file of 0xFF.
  std::vector<uint8_t> zeros(kLvlHeaderBytes, 0);
  EXPECT_TRUE(Loads(zeros));  // every lump empty: an empty level
  std::vector<uint8_t> ones(4096, 0xFF);
  ExpectRefused(ones, "all 0xFF");
  uint32_t state = 12345;
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> noise = lvl::WriteLvl(lvl::BuildTestLevel());
    for (int k = 0; k < 64; ++k) {
      state = state * 1664525u + 1013904223u;
      const size_t at = kLvlHeaderBytes + (state >> 8) % (noise.size() - kLvlHeaderBytes);
      noise[at] = static_cast<uint8_t>(state >> 24);
    }
    Loads(noise);  // refused or loaded, never a crash or an overrun
  }
}

// The load's first half on a thread of its own, as the loading screen runs it: it shows and
// logs nothing, dumps and spawns nothing, and LoadLevel of the same file then reports and fills
// exactly what a load in one go does.
TEST_F(Malformed, ReadOnAnotherThreadThenFinished) {
  lvl::LvlContents cycle = lvl::BuildTestLevel();
  cycle.nodes.back().front = 0;
  lvl::LvlContents shaders = lvl::BuildTestLevel();
  shaders.shaders.resize(1001, lvl::MakeShaderRecord("textures/x"));
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    bool written;
  };
  const Case cases[] = {
      {"a good level", lvl::WriteLvl(lvl::BuildTestLevel()), true},
      {"shorter than its directory", std::vector<uint8_t>(100, 7), true},
      {"a tree with a cycle", lvl::WriteLvl(cycle), true},
      {"too many shaders", lvl::WriteLvl(shaders), true},
      {"all 0xFF", std::vector<uint8_t>(4096, 0xFF), true},
      {"no file", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = c.written ? Save(c.bytes) : folder_.path() + "/base/missions/none.lvl";
    ResetSpawnerTables();
    LevelMap direct;
    testing::internal::CaptureStderr();
    const bool directLoaded = direct.LoadLevel(path.c_str(), LevelLoadMode::DataOnly);
    const std::string directBoxes = testing::internal::GetCapturedStderr();
    const int directStarts = gStartPointCount;

    ResetSpawnerTables();
    std::remove("base/settings/entities.def");
    LevelMap map;
    ASSERT_TRUE(gEngineLog.OpenEngineLog());
    testing::internal::CaptureStderr();
    std::thread reader([&] { map.ReadLevel(path.c_str()); });
    reader.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    gEngineLog.CloseEngineLog();
    const std::string readLog = ReadText("base/engine.log");
    for (const char* line : {"Incarc", "LVL", "refused", "Patch"})
      EXPECT_EQ(readLog.find(line), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists("base/settings/entities.def"));
    EXPECT_EQ(gStartPointCount, 0);

    ASSERT_TRUE(gEngineLog.OpenEngineLog());
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.LoadLevel(path.c_str(), LevelLoadMode::DataOnly), directLoaded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), directBoxes);
    gEngineLog.CloseEngineLog();
    EXPECT_STREQ(map.GetLoadError(), direct.GetLoadError());
    EXPECT_EQ(map.LoadErrorShown(), direct.LoadErrorShown());
    EXPECT_EQ(gStartPointCount, directStarts);
    EXPECT_EQ(map.faceCount, direct.faceCount);
    EXPECT_EQ(map.vertexCount, direct.vertexCount);
    EXPECT_EQ(map.meshIndexCount, direct.meshIndexCount);
    EXPECT_EQ(map.patchCount, direct.patchCount);
    EXPECT_EQ(map.vertices.size(), direct.vertices.size());
    const std::string log = ReadText("base/engine.log");
    if (directLoaded) {
      EXPECT_NE(log.find("Incarc acum: " + path), std::string::npos) << log;
      EXPECT_NE(log.find("patches in map: 1"), std::string::npos) << log;
    } else if (c.written) {
      EXPECT_NE(log.find("bad.lvl refused: " + std::string(direct.GetLoadError())), std::string::npos) << log;
    }
  }
}

}  // namespace
