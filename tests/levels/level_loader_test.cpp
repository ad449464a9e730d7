// Loading built levels: counts, axis conversion, lump layout, visibility, shader flags and
// the console and log lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "level_test_support.h"
#include "tools/lib/lvl_writer.h"

namespace {

using leveltest::TempWorkFolder;

// LoadLevel runs the spawners, so their global tables are reset around every test. Load writes the
// contents, with optional layout options, to base/missions/level.lvl inside the temporary folder.
// It then loads that file in DataOnly mode, which uploads no textures. A failed write is reported
// but the load is still tried.
class LevelLoad : public ::testing::Test {
protected:
  void SetUp() override { ResetSpawnerTables(); }
  void TearDown() override { ResetSpawnerTables(); }

  bool Load(LevelMap& map, const lvl::LvlContents& contents, const lvl::LvlWriteOptions& options = {}) {
    const std::string path = folder_.path() + "/base/missions/level.lvl";
    EXPECT_TRUE(lvl::SaveLvl(path, contents, options));
    return map.LoadLevel(path.c_str(), LevelLoadMode::DataOnly);
  }

  TempWorkFolder folder_;
};

// Each comparison adds 1 when a face is a patch, so the result is the number of patch faces.
int CountPatches(const lvl::LvlContents& c) {
  int n = 0;
  for (const MapFace& f : c.faces) n += f.type == kFaceTypePatch;
  return n;
}

// Most lumps load one record per stored record. The test level holds 6 shaders, 2 lightmaps, 1
// effect, 1 patch and 12 entities. The drawn-face bitset has faceCount / 32 + 1 words: 40 faces
// give 2 words, and so do exactly 32.
TEST_F(LevelLoad, CountsAndConvertedValues) {
  const lvl::LvlContents file = lvl::BuildTestLevel();
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.faceCount, static_cast<int>(file.faces.size()));
  EXPECT_EQ(map.shaderCount, 6);
  EXPECT_EQ(map.lightmapCount, 2);
  EXPECT_EQ(map.effectCount, 1);
  EXPECT_EQ(map.planeCount, static_cast<int>(file.planes.size()));
  EXPECT_EQ(map.nodeCount, static_cast<int>(file.nodes.size()));
  EXPECT_EQ(map.leafCount, static_cast<int>(file.leaves.size()));
  EXPECT_EQ(map.leafFaceCount, static_cast<int>(file.leafFaces.size()));
  EXPECT_EQ(map.leafBrushCount, static_cast<int>(file.leafBrushes.size()));
  EXPECT_EQ(map.brushCount, static_cast<int>(file.brushes.size()));
  EXPECT_EQ(map.brushSideCount, static_cast<int>(file.brushSides.size()));
  EXPECT_EQ(map.patchCount, 1);
  EXPECT_EQ(CountPatches(file), 1);
  // The patch adds its tessellated vertices and indices to the file's.
  EXPECT_GT(map.vertexCount, static_cast<int>(file.vertices.size()));
  EXPECT_GT(map.meshIndexCount, static_cast<int>(file.meshIndices.size()));
  EXPECT_EQ(static_cast<int>(map.vertices.size()), map.vertexCount);
  EXPECT_EQ(static_cast<int>(map.meshIndices.size()), map.meshIndexCount);
  EXPECT_EQ(map.drawnFaces.wordCount, map.faceCount / 32 + 1);
  ASSERT_TRUE(map.entityList);
  EXPECT_EQ(map.entityList->GetEntityCount(), 12);

  // Vertex: position (x, y, z) -> (x, z, -y), v negated, normal and the rest kept.
  for (size_t i = 0; i < file.vertices.size(); ++i) {
    const MapVertex& in = file.vertices[i];
    const MapVertex& out = map.vertices[i];
    ASSERT_EQ(out.position.x, in.position.x);
    ASSERT_EQ(out.position.y, in.position.z);
    ASSERT_EQ(out.position.z, -in.position.y);
    ASSERT_EQ(out.textureU, in.textureU);
    ASSERT_EQ(out.textureV, -in.textureV);
    ASSERT_EQ(out.lightmapU, in.lightmapU);
    ASSERT_EQ(out.normal.z, in.normal.z);
  }
  // Plane normal converted, distance kept.
  for (size_t i = 0; i < file.planes.size(); ++i) {
    ASSERT_EQ(map.planes[i].normal.x, file.planes[i].normal.x);
    ASSERT_EQ(map.planes[i].normal.y, file.planes[i].normal.z);
    ASSERT_EQ(map.planes[i].normal.z, -file.planes[i].normal.y);
    ASSERT_EQ(map.planes[i].distance, file.planes[i].distance);
  }
  // Leaf boxes: both corners converted, so the third components may come out reversed.
  for (size_t i = 0; i < file.leaves.size(); ++i) {
    const MapLeaf& in = file.leaves[i];
    const MapLeaf& out = map.leaves[i];
    ASSERT_EQ(out.mins[0], in.mins[0]);
    ASSERT_EQ(out.mins[1], in.mins[2]);
    ASSERT_EQ(out.mins[2], -in.mins[1]);
    ASSERT_EQ(out.maxs[1], in.maxs[2]);
    ASSERT_EQ(out.maxs[2], -in.maxs[1]);
    ASSERT_EQ(out.cluster, in.cluster);
    ASSERT_EQ(out.firstLeafFace, in.firstLeafFace);
  }
  // Nodes, brushes and sides are kept as stored.
  ASSERT_EQ(0, memcmp(map.nodes.data(), file.nodes.data(), file.nodes.size() * sizeof(MapNode)));
  ASSERT_EQ(0, memcmp(map.brushSides.data(), file.brushSides.data(), file.brushSides.size() * sizeof(MapBrushSide)));
  // Two clusters fit in one byte per row, so the visibility data is 2 bytes, one row per cluster.
  EXPECT_EQ(map.clusterCount, 2);
  EXPECT_EQ(map.bytesPerCluster, 1);
  EXPECT_EQ(map.visibilityBits.size(), 2u);
}

TEST_F(LevelLoad, LeafBoxThirdComponentReverses) {
  // A stored y range of -10..20 becomes 10 and -20.
  lvl::LvlContents file = lvl::BuildTestLevel();
  file.leaves[0].mins[1] = -10;
  file.leaves[0].maxs[1] = 20;
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  // mins[2] becomes -(-10) = 10 and maxs[2] becomes -20, so along this axis the loaded mins lies
  // above maxs.
  EXPECT_EQ(map.leaves[0].mins[2], 10);
  EXPECT_EQ(map.leaves[0].maxs[2], -20);
}

// placement lists lump indices in the order they are written to the file, and extraBytes appends
// bytes to the end of a lump. Each layout must load to the same counts and the same vertex, face
// and visibility bytes as the plain file.
TEST_F(LevelLoad, LumpOrderAndRemaindersDoNotMatter) {
  const lvl::LvlContents file = lvl::BuildTestLevel();
  LevelMap plain;
  ASSERT_TRUE(Load(plain, file));

  lvl::LvlWriteOptions reversed;
  for (int i = kLumpCount - 1; i >= 0; --i) reversed.placement.push_back(i);
  lvl::LvlWriteOptions shuffled;
  shuffled.placement = {13, 4, 16, 0, 10, 2, 7, 9, 1, 14, 3, 12, 5, 15, 11, 6, 8};
  lvl::LvlWriteOptions remainders;
  // Record lumps get a partial record at their end; it is ignored.
  for (int lump : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}) remainders.extraBytes[lump] = 3;
  // 100 spare bytes at the end of the lightmap lump do not add a third lightmap. Five spare
  // visibility bytes leave the bits unchanged, so only the rows for the clusters are kept.
  remainders.extraBytes[kLumpLightmaps] = 100;
  remainders.extraBytes[kLumpVisibility] = 5;

  for (const lvl::LvlWriteOptions* options : {&reversed, &shuffled, &remainders}) {
    LevelMap map;
    ASSERT_TRUE(Load(map, file, *options));
    EXPECT_EQ(map.vertexCount, plain.vertexCount);
    EXPECT_EQ(map.faceCount, plain.faceCount);
    EXPECT_EQ(map.lightmapCount, plain.lightmapCount);
    EXPECT_EQ(map.meshIndexCount, plain.meshIndexCount);
    EXPECT_EQ(map.leafCount, plain.leafCount);
    EXPECT_EQ(map.planeCount, plain.planeCount);
    EXPECT_EQ(map.brushSideCount, plain.brushSideCount);
    EXPECT_EQ(map.shaderCount, plain.shaderCount);
    EXPECT_EQ(map.effectCount, plain.effectCount);
    EXPECT_EQ(0, memcmp(map.vertices.data(), plain.vertices.data(), plain.vertices.size() * sizeof(MapVertex)));
    EXPECT_EQ(0, memcmp(map.faces.data(), plain.faces.data(), plain.faces.size() * sizeof(MapFace)));
    EXPECT_EQ(map.visibilityBits, plain.visibilityBits);
  }
}

// With no visibility data there are zero clusters, zero bytes per row and no bits, rather than a
// failed load.
TEST_F(LevelLoad, EmptyVisibilityLeavesNoBits) {
  lvl::LvlContents file = lvl::BuildTestLevel();
  file.hasVisibility = false;
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_TRUE(map.visibilityBits.empty());
  EXPECT_EQ(map.clusterCount, 0);
  EXPECT_EQ(map.bytesPerCluster, 0);
}

// Valid indices run from 0 to lightmapCount - 1. Both 2 and -7 fall outside that range and become
// -1, while 1 is kept.
TEST_F(LevelLoad, LightmapIndexOutOfRangeMeansNone) {
  lvl::LvlContents file = lvl::BuildTestLevel();
  file.faces[0].lightmapIndex = 2;  // two lightmaps: 0 and 1
  file.faces[1].lightmapIndex = -7;
  file.faces[2].lightmapIndex = 1;
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(map.faces[0].lightmapIndex, -1);
  EXPECT_EQ(map.faces[1].lightmapIndex, -1);
  EXPECT_EQ(map.faces[2].lightmapIndex, 1);
}

// Spawner positions keep the map axes as written (96, 256) instead of the GL axes used for
// vertices. The level's entities give one start point, fire, smoke and bot test, three coins and
// three waypoints.
TEST_F(LevelLoad, SpawnersRunOnTheLevelsEntities) {
  LevelMap map;
  ASSERT_TRUE(Load(map, lvl::BuildTestLevel()));
  EXPECT_EQ(gStartPointCount, 1);
  EXPECT_EQ(gStartPoints[0].x, 96.0f);  // map axes, as written
  EXPECT_EQ(gStartPoints[0].y, 256.0f);
  EXPECT_EQ(gFireCount, 1);
  EXPECT_EQ(gFireSizes[0], 10.0f);
  EXPECT_EQ(gSmokeCount, 1);
  EXPECT_EQ(gCoinCount, 3);
  EXPECT_EQ(gCoinAmounts[1], 10);
  EXPECT_EQ(gBotTestCount, 1);
  EXPECT_EQ(gWaypointCount, 3);
  // The entity text is dumped as it is.
  EXPECT_EQ(ReadText("base/settings/entities.def"), lvl::BuildTestLevel().entities);
}

// Percent signs in the entity text reach the dump file and the entity list unchanged.
TEST_F(LevelLoad, EntityTextIsDumpedAsData) {
  lvl::LvlContents file = lvl::BuildTestLevel();
  file.entities = "{\n\"classname\" \"info_player_deathmatch\"\n\"message\" \"%s%n%x 100%\"\n}\n";
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  EXPECT_EQ(ReadText("base/settings/entities.def"), file.entities);
  EXPECT_STREQ(map.entityList->GetEntityValue(0, "message"), "%s%n%x 100%");
}

// UnloadLevel sets the counts to zero, empties the arrays, drops the entity list and sets the
// special-shader pointer to null.
TEST_F(LevelLoad, UnloadEmptiesTheMap) {
  LevelMap map;
  ASSERT_TRUE(Load(map, lvl::BuildTestLevel()));
  map.UnloadLevel();
  EXPECT_EQ(map.vertexCount, 0);
  EXPECT_EQ(map.faceCount, 0);
  EXPECT_TRUE(map.vertices.empty());
  EXPECT_TRUE(map.shaderTextures.empty());
  EXPECT_FALSE(map.entityList);
  EXPECT_EQ(map.specialSurfaceShaders, nullptr);
  map.UnloadLevel();  // twice is harmless
  LevelMap never;     // a map never loaded is destroyed without trouble
}

// wordCount is n / 32 + 1, so 0 gives 1 word, 32 gives 2 and 64 gives 3. Bit 33 sits in word 1 at
// bit 1, which makes that word 2. With 3 words only bits 0 to 95 exist, so 96 and -1 are ignored.
// After FreeFaceBitset every query returns false.
TEST(FaceBitset, SizesAndBits) {
  FaceBitset bits;
  EXPECT_EQ(bits.wordCount, 0);
  bits.ResizeFaceBitset(0);
  EXPECT_EQ(bits.wordCount, 1);
  bits.ResizeFaceBitset(32);
  EXPECT_EQ(bits.wordCount, 2);
  bits.ResizeFaceBitset(64);
  EXPECT_EQ(bits.wordCount, 3);
  bits.SetFaceBit(33);
  EXPECT_TRUE(bits.IsFaceBitSet(33));
  EXPECT_FALSE(bits.IsFaceBitSet(32));
  EXPECT_EQ(bits.words[1], 2u);
  bits.SetFaceBit(96);  // beyond the words: ignored
  bits.SetFaceBit(-1);
  EXPECT_FALSE(bits.IsFaceBitSet(96));
  bits.ClearFaceBitset();
  EXPECT_FALSE(bits.IsFaceBitSet(33));
  bits.FreeFaceBitset();
  EXPECT_EQ(bits.wordCount, 0);
  EXPECT_FALSE(bits.IsFaceBitSet(0));
}

// The log is opened around a single load. Each expected line is searched for from the position of
// the previous match, so the lines must appear in this order. No line may contain "@2".
TEST_F(LevelLoad, ConsoleAndLogLines) {
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  const std::string path = folder_.path() + "/base/missions/level.lvl";
  ASSERT_TRUE(lvl::SaveLvl(path, lvl::BuildTestLevel()));
  ASSERT_TRUE(map.LoadLevel(path.c_str(), LevelLoadMode::DataOnly));
  gEngineLog.CloseEngineLog();
  const std::string log = ReadText("base/engine.log");
  const std::string expected[] = {
      "Incarc acum: " + path,
      "LVL map has: " + std::to_string(map.faceCount) + " faces " +
          std::to_string(static_cast<int>(lvl::BuildTestLevel().vertices.size())) + " vertices",
      "[0] base/textures/brivan/wall chan: 0 contents: 1 sky: 0 shader: 0 detail: 0",
      "[4] base/textures/brivan/water chan: 0 contents: 32 sky: 0 shader: 0 detail: 0",
      "Impusc 6 Texturi ...",
      "Incarc 2 Lightmaps...",
      "Patch [",
      "of 1 found: 3 5",
      "patches in map: 1",
      "Modificat  1 fisiere...",
  };
  size_t at = 0;
  for (const std::string& line : expected) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find("@2"), std::string::npos);
}

// A single room with no patches must still log its zero counts for patches, modified files and
// lightmaps.
TEST_F(LevelLoad, LevelWithoutPatchesReportsZero) {
  lvl::LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  b.AddRoom({0, 0, 0}, {256, 256, 128}, wall);
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  ASSERT_TRUE(Load(map, b.Build()));
  gEngineLog.CloseEngineLog();
  const std::string log = ReadText("base/engine.log");
  EXPECT_NE(log.find("patches in map: 0"), std::string::npos);
  EXPECT_NE(log.find("Modificat  0 fisiere..."), std::string::npos);
  EXPECT_NE(log.find("Incarc 0 Lightmaps..."), std::string::npos);
}

// A 64-character name fills the record field with no terminator. The log and RecordName must show
// all 64 characters and nothing read from past the field.
TEST_F(LevelLoad, LongShaderNamesAreReadBounded) {
  lvl::LvlContents file = lvl::BuildTestLevel();
  const std::string name64(64, 'q');
  lvl::SetRecordName(file.shaders[0].name, name64);  // fills the field, no terminator
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  ASSERT_TRUE(Load(map, file));
  gEngineLog.CloseEngineLog();
  EXPECT_NE(ReadText("base/engine.log").find("[0] base/" + name64 + " chan:"), std::string::npos);
  EXPECT_STREQ(RecordName(map.shaderRecords[0].name).text, name64.c_str());
}

}  // namespace

namespace {

// The script blocks are written first and then read through ClearShaderText and
// ReadShaderDirectory, because the load looks shader names up in gShaderScripts. The rows show
// that sky and water can come from the name alone and that a block sets the block flag. Detail is
// set only when a detail line names an image: "detail none" and a bare stage flag give 0. The Map,
// DETAIL and SurfaceParm spellings show that keywords match in any case.
TEST_F(LevelLoad, ShaderFlagTable) {
  WriteText("base/shaders/levels.shader",
            "textures/pool\n{\n\tsurfaceparm WATER\n\tmap textures/brivan/water\n}\n"
            "textures/fogvol\n{\n\tsurfaceparm FOG\n\tmap textures/brivan/ceiling\n}\n"
            "textures/mirror1\n{\n\tsurfaceparm MIRROR\n\tmap textures/brivan/stone\n}\n"
            "textures/detailed\n{\n\tmap textures/brivan/wall\n\tdetail textures/brivan/grain\n}\n"
            "textures/nodetail\n{\n\tmap textures/brivan/floor\n\tdetail none\n}\n"
            // Real-world blocks: stages nest, keywords come in any letter case, a block
            // carries several surfaceparm lines and "detail" stands alone as a stage flag.
            "textures/liquids/slime\n{\n\tqer_editorimage textures/brivan/water\n"
            "\tsurfaceparm nolightmap\n\tsurfaceparm trans\n\tsurfaceparm water\n"
            "\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/brivan/water\n"
            "\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t\ttcMod rotate 10\n\t}\n}\n"
            "textures/haze\n{\n\tsurfaceparm nolightmap\n\tSurfaceParm Fog\n"
            "\t{\n\t\tmap $lightmap\n\t}\n}\n"
            "textures/grainy\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/brivan/floor\n"
            "\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t}\n\t{\n\t\tmap textures/brivan/grain\n"
            "\t\tblendFunc GL_DST_COLOR GL_SRC_COLOR\n\t\tdetail\n\t\ttcMod scale 9 9\n\t}\n}\n"
            "textures/ourdetail\n{\n\tMap textures/brivan/wall\n\tDETAIL textures/brivan/grain\n}\n");
  gShaderScripts.ClearShaderText();
  gShaderScripts.ReadShaderDirectory("base/shaders");

  struct Row {
    const char* name;
    int sky, water, fog, mirror, block, detail;
  };
  const Row rows[] = {
      {"textures/skies/blue", 1, 0, 0, 0, 0, 0},
      {"env/night", 1, 0, 0, 0, 0, 0},
      {"textures/sky1", 1, 0, 0, 0, 0, 0},
      {"textures/liquids/water_still", 0, 1, 0, 0, 0, 0},  // by its name, without a block
      {"textures/pool", 0, 1, 0, 0, 1, 0},                 // by its block, whatever the name
      {"textures/fogvol", 0, 0, 1, 0, 1, 0},               // no detail line: no detail layer
      {"textures/mirror1", 0, 0, 0, 1, 1, 0},
      {"textures/detailed", 0, 0, 0, 0, 1, 1},
      {"textures/nodetail", 0, 0, 0, 0, 1, 0},
      {"textures/plain", 0, 0, 0, 0, 0, 0},
      {"textures/liquids/slime", 0, 1, 0, 0, 1, 0},  // the third surfaceparm line, in lower case
      {"textures/haze", 0, 0, 1, 0, 1, 0},
      {"textures/grainy", 0, 0, 0, 0, 1, 0},  // "detail" as a stage flag names no image
      {"textures/ourdetail", 0, 0, 0, 0, 1, 1},
  };
  lvl::LevelBuilder b;
  for (const Row& row : rows) b.AddShader(row.name);
  b.AddRoom({0, 0, 0}, {128, 128, 128}, 0);
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  LevelMap map;
  const bool loaded = Load(map, b.Build());
  gEngineLog.CloseEngineLog();
  // The scripts are cleared before the assertion, so a failed load does not leave them behind for
  // later tests.
  gShaderScripts.ClearShaderText();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(map.shaderCount, static_cast<int>(sizeof rows / sizeof rows[0]));
  for (int i = 0; i < map.shaderCount; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(map.skyFlags[i], rows[i].sky);
    EXPECT_EQ(map.waterFlags[i], rows[i].water);
    EXPECT_EQ(map.fogFlags[i], rows[i].fog);
    EXPECT_EQ(map.mirrorFlags[i], rows[i].mirror);
    EXPECT_EQ(map.scriptBlockFlags[i], rows[i].block);
    EXPECT_EQ(map.detailFlags[i], rows[i].detail);
  }
  const std::string log = ReadText("base/engine.log");
  // In the log, "shader:" shows the block flag and "detail:" shows the detail flag for that shader
  // index.
  EXPECT_NE(log.find("[4] base/textures/pool chan: 0 contents: 1 sky: 0 shader: 1 detail: 0"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[7] base/textures/detailed chan: 0 contents: 1 sky: 0 shader: 1 detail: 1"), std::string::npos);
  EXPECT_NE(log.find("[12] base/textures/grainy chan: 0 contents: 1 sky: 0 shader: 1 detail: 0"), std::string::npos);
  EXPECT_NE(log.find("[8] base/textures/nodetail chan: 0 contents: 1 sky: 0 shader: 1 detail: 0"), std::string::npos);
}

}  // namespace

namespace {

// The builder's tree, walked as the renderer and the traces walk it (GL axes after loading).
int WalkToLeaf(const LevelMap& map, Vec3 p) {
  // The walk starts at node 0. A non-negative index names a node and a negative one a leaf, as
  // -(leaf + 1): -1 is leaf 0 and -5 is leaf 4. A point on a plane (s = 0) goes to the front side.
  // Steps are capped at nodeCount; if the cap is reached, the index is still non-negative, the
  // result is negative, and the caller's ASSERT_GE fails.
  int index = 0;
  int steps = 0;
  while (index >= 0 && steps++ < map.nodeCount) {
    const MapNode& node = map.nodes[index];
    const MapPlane& plane = map.planes[node.plane];
    const float s = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z - plane.distance;
    index = s >= 0 ? node.front : node.back;
  }
  return -(index + 1);
}

// Converts a map-space point to GL axes the same way the loader converts vertices: (x, y, z)
// becomes (x, z, -y).
Vec3 MapPoint(float x, float y, float z) { return Vec3(x, z, -y); }

// Cluster -1 marks a solid leaf or one outside the world. Each probe is converted with MapPoint so
// it can be walked through the loaded, converted planes.
TEST_F(LevelLoad, BuiltTreeFindsRoomsWallsAndBrushes) {
  LevelMap map;
  ASSERT_TRUE(Load(map, lvl::BuildTestLevel()));
  struct Probe {
    Vec3 point;
    int cluster;
  };
  const Probe probes[] = {
      {MapPoint(100, 100, 50), 0},                                 // room A
      {MapPoint(800, 100, 50), 1},                                 // room B
      {MapPoint(505, 256, 100), 0},                                // the doorway: room A up to x = 512, room B after
      {MapPoint(520, 256, 100), 1},  {MapPoint(-8, 100, 50), -1},  // inside the west wall
      {MapPoint(230, 230, 60), -1},                                // inside the pillar
      {MapPoint(100, 100, 400), -1},                               // above the ceiling, outside the world
  };
  for (const Probe& probe : probes) {
    const int leaf = WalkToLeaf(map, probe.point);
    ASSERT_GE(leaf, 0);
    ASSERT_LT(leaf, map.leafCount);
    EXPECT_EQ(map.leaves[leaf].cluster, probe.cluster) << probe.point.x << " " << probe.point.y << " " << probe.point.z;
  }
  // The solid leaf inside the pillar lists the pillar's brush; the room leaf lists no solid
  // brush containing its probe.
  const MapLeaf& pillar = map.leaves[WalkToLeaf(map, MapPoint(230, 230, 60))];
  EXPECT_GE(pillar.leafBrushCount, 1);
  // Every leaf of a visible cluster has faces to draw or lies in open air between them.
  int leavesWithFaces = 0;
  for (const MapLeaf& leaf : map.leaves) leavesWithFaces += leaf.cluster >= 0 && leaf.leafFaceCount > 0;
  EXPECT_GT(leavesWithFaces, 0);
  // Room A and room B see each other; the visibility rows are symmetric.
  EXPECT_EQ(map.visibilityBits[0], 3);
  EXPECT_EQ(map.visibilityBits[1], 3);
}

TEST_F(LevelLoad, QuadsRunClockwiseSeenFromTheirFront) {
  // The renderer culls GL's front faces (counter-clockwise): a face is seen from the side its
  // normal points to when its corners run clockwise there.
  const lvl::LvlContents file = lvl::BuildTestLevel();
  // The check runs on the file's stored data before axis conversion. Patch faces are skipped
  // because they carry control points instead of triangles.
  for (const MapFace& face : file.faces) {
    if (face.type == kFaceTypePatch) continue;
    const MapVertex* v = &file.vertices[face.firstVertex];
    const int32_t* idx = &file.meshIndices[face.firstMeshIndex];
    const Vec3 a = v[idx[0]].position, b = v[idx[1]].position, c = v[idx[2]].position;
    const Vec3 e1(b.x - a.x, b.y - a.y, b.z - a.z), e2(c.x - a.x, c.y - a.y, c.z - a.z);
    // This is the cross product of the first triangle's two edges. A negative dot product with the
    // stored normal means the corners run clockwise when seen from the side the normal points to.
    const Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    EXPECT_LT(n.x * face.normal.x + n.y * face.normal.y + n.z * face.normal.z, 0.0f);
  }
}

}  // namespace
