#pragma once
// Writes level files: a header ("IBSP", 46), the directory of 17 lumps and the lumps.
//
// Two layers:
//  - LvlContents holds the lumps as plain records, exactly as the file stores them (map axes,
//    z up). WriteLvl lays them out, in any order and with extra bytes where a test asks for it.
//    Tests that need a broken file edit LvlContents or the written bytes directly.
//  - LevelBuilder makes consistent levels from rooms of axis-aligned brushes: it writes the
//    brushes and their planes, the visible faces with mesh indices and lightmap coordinates,
//    Bezier patches, a BSP tree of axis-aligned splits whose leaves list their faces and
//    brushes, one visibility cluster per room, lightmaps, shader and effect records and the
//    entity text.
//
// All coordinates given to the builder are map axes (z up), as the file stores them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/level/level_map.h"

namespace lvl {

struct V3 {
  float x = 0, y = 0, z = 0;
};

// ---- The file layer ----

struct LvlContents {
  std::string entities;                  // lump 0, written as is (no terminator is added)
  std::vector<MapShaderRecord> shaders;  // 1
  std::vector<MapPlane> planes;          // 2
  std::vector<MapNode> nodes;            // 3
  std::vector<MapLeaf> leaves;           // 4
  std::vector<int32_t> leafFaces;        // 5
  std::vector<int32_t> leafBrushes;      // 6
  std::vector<uint8_t> models;           // 7, raw (not read by the engine)
  std::vector<MapBrush> brushes;         // 8
  std::vector<MapBrushSide> brushSides;  // 9
  std::vector<MapVertex> vertices;       // 10
  std::vector<int32_t> meshIndices;      // 11
  std::vector<MapEffectRecord> effects;  // 12
  std::vector<MapFace> faces;            // 13
  std::vector<uint8_t> lightmaps;        // 14: 128 x 128 x 3 bytes each
  std::vector<uint8_t> lightVolumes;     // 15, raw (not read by the engine)
  bool hasVisibility = true;             // false: lump 16 is empty
  int32_t clusterCount = 0;              // 16
  int32_t bytesPerCluster = 0;
  std::vector<uint8_t> visibilityBits;  // clusterCount x bytesPerCluster

  void SetVisible(int from, int to, bool visible);  // within the current counts
};

struct LvlWriteOptions {
  // The order in which the lumps are placed in the file (a permutation of 0..16); empty means
  // 0, 1, 2 ... 16. The directory always lists them by index.
  std::vector<int> placement;
  // Bytes appended after a lump's records and counted in its length (a remainder that is not
  // a whole record).
  std::array<int, kLumpCount> extraBytes{};
};

std::vector<uint8_t> WriteLvl(const LvlContents& contents, const LvlWriteOptions& options = {});
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool SaveLvl(const std::string& path, const LvlContents& contents, const LvlWriteOptions& options = {});

// Directory access on written bytes, for tests that damage a file.
LumpEntry GetLump(const std::vector<uint8_t>& file, int lump);
void SetLump(std::vector<uint8_t>& file, int lump, int32_t offset, int32_t length);

// A record name: copied bounded; a name of 64 characters fills the field without terminator.
void SetRecordName(char (&field)[64], const std::string& name);
MapShaderRecord MakeShaderRecord(const std::string& name, int32_t surfaceFlags = 0, int32_t contents = 1);
MapEffectRecord MakeEffectRecord(const std::string& name);

// ---- The level builder ----

// Contents bit 0: solid for the traces.
constexpr int32_t kContentsSolid = 1;
constexpr int32_t kContentsWater = 32;

struct FaceVertex {
  V3 position;         // map axes
  float u = 0, v = 0;  // texture coordinates (as stored: the loader negates v)
  float lightU = 0, lightV = 0;
  V3 normal;
};

class LevelBuilder {
public:
  // Records; each returns its index.
  int AddShader(const std::string& name, int32_t contents = kContentsSolid, int32_t surfaceFlags = 0);
  int AddEffect(const std::string& name);
  // A 128 x 128 lightmap; texel(x, y) gives R, G, B. AddLightmap(r, g, b) is one colour.
  int AddLightmap(const std::function<std::array<uint8_t, 3>(int x, int y)>& texel);
  int AddLightmap(uint8_t r, uint8_t g, uint8_t b);

  // A solid box brush (6 sides), no faces.
  int AddBrush(V3 mins, V3 maxs, int shader);
  // A solid brush with the given sides (outward unit normals and distances), no faces. The
  // tree is built as if it filled the box mins..maxs: leaves that box overlaps list it.
  int AddBrushOfSides(V3 mins, V3 maxs, int shader, const std::vector<std::pair<V3, float>>& sides);
  // A polygon face: vertices and triangle indices (offsets into the vertices). The normal of
  // the first vertex is also the face normal.
  int AddFace(const std::vector<FaceVertex>& vertices, const std::vector<int32_t>& indices, int shader,
              int lightmap = -1, int effect = -1);
  // A quad with the given outward normal; its corners are ordered for the engine's culling.
  int AddQuad(const std::array<V3, 4>& corners, V3 normal, int shader, int lightmap = -1, int effect = -1);
  // A Bezier patch of width x height control points (both odd, at least 3), row by row.
  int AddPatch(int width, int height, const std::vector<V3>& controls, int shader, int lightmap = -1);

  // A room: the air box inner mins..maxs, closed by six wall brushes of the given thickness
  // and six inward faces (floorShader and ceilingShader -1: the wall shader). Each room is a
  // visibility cluster; returns the cluster index.
  int AddRoom(V3 innerMins, V3 innerMaxs, int wallShader, int floorShader = -1, int ceilingShader = -1,
              int lightmap = -1, float wallThickness = 16.0f);
  // One more cluster: the leaves whose centre lies in the box (later clusters take precedence
  // over earlier ones and over rooms). Returns the cluster index.
  int AddCluster(V3 mins, V3 maxs);
  // A solid box inside a room (a pillar, a step): a brush and its five or six visible faces.
  void AddBlock(V3 mins, V3 maxs, int shader, int lightmap = -1, bool bottomFace = false);
  // A leaf that no node of the tree leads to (map compilers leave a few), its box given in map
  // axes, in the cluster that holds its centre. Its faces are listed by it alone: no leaf of
  // the tree lists them. Added after the tree's leaves.
  void AddLeafOutsideTree(V3 mins, V3 maxs, const std::vector<int>& faces);
  // Clusters see themselves and the clusters linked to them (both ways); SetAllVisible overrides.
  void LinkClusters(int a, int b);
  void SetAllVisible(bool all) { allVisible_ = all; }
  void SetNoVisibility(bool none) { noVisibility_ = none; }

  // Entity text: one entity of key/value pairs per call, written in the standard layout.
  void AddEntity(const std::vector<std::pair<std::string, std::string>>& pairs);
  void AddRawEntityText(const std::string& text) { entityText_ += text; }

  // Builds the tree, the leaves and the visibility; the builder can go on being used.
  LvlContents Build() const;

private:
  struct Box {
    V3 mins, maxs;
  };

  std::vector<MapShaderRecord> shaders_;
  std::vector<MapEffectRecord> effects_;
  std::vector<uint8_t> lightmaps_;
  std::vector<MapBrush> brushes_;
  std::vector<Box> brushBoxes_;
  std::vector<MapBrushSide> brushSides_;
  std::vector<MapVertex> vertices_;
  std::vector<int32_t> meshIndices_;
  std::vector<MapFace> faces_;
  std::vector<Box> faceBoxes_;
  std::vector<Box> clusters_;
  std::vector<std::pair<int, int>> links_;
  struct StrayLeaf {
    Box box;
    std::vector<int> faces;
  };
  std::vector<StrayLeaf> strayLeaves_;
  bool allVisible_ = false;
  bool noVisibility_ = false;
  std::string entityText_;
  std::vector<MapPlane> planes_;
};

// The standard small test level: two rooms joined by a doorway, wall, floor and ceiling
// shaders, a pillar, a Bezier patch arch, two lightmaps, an effect record, and the entities
// "info_player_deathmatch", "misc_fire", "misc_smoke", "item_coin", "bot_test" and
// "bot_test_waypoint". Its shader names are listed by TestLevelShaderNames().
LvlContents BuildTestLevel();
std::vector<std::string> TestLevelShaderNames();
// A grid of rooms with many pillars for benchmarks: about faceTarget faces.
LvlContents BuildLargeLevel(int faceTarget);
// Real-like benchmark levels, lit by one plain lightmap, every cluster seeing every other (the
// frustum alone culls), start points looking into the level:
// five parallel corridors 4096 long, 128 wide and 160 high, joined by three cross corridors,
// their floors and ceilings cut to the air as map compilers cut them;
LvlContents BuildCorridorLevel();
// an open yard 3072 x 3072 under a sky ceiling 1024 up, with houses of several heights, low
// walls and a few towers;
LvlContents BuildYardLevel();
// and open ground 4096 x 4096 under a sky ceiling 2048 up with a grid of towers 384 to 1344
// high, bridges with railings of grating between neighbouring towers and low houses round
// their feet, drawn with a dozen images as real levels draw with many, start points on
// tower tops and a bridge: looking out from up there, towers, bridges and houses stand in
// front of each other over the ground.
LvlContents BuildTowersLevel();
// The towers' and houses' images: textures/brivan/tower0 and on.
constexpr int kTowerMaterialCount = 12;
std::string TowerMaterialName(int k);
// The image names (below base/, without extension) that the large level, the corridors, the
// yard and the towers draw with: their shaders' textures and the six sides of the sky box.
std::vector<std::string> BuiltLevelImageNames();
// A hall of count x count slanted brushes as map compilers write them (each with its six
// axis-aligned sides as well): ramps, pillars with cut corners, roof ridges and tilted slabs
// in the air. For the traces: the brushes have no faces.
LvlContents BuildSlopedLevel(int count);
// A patch bomb: one room holding patchCount 3 x 3 Bezier patches whose middle control point
// bulges far out, so that each alone would be tessellated at the finest level (257 x 257
// vertices) from a few hundred bytes of file.
LvlContents BuildPatchBomb(int patchCount);

// A hall over a pit kPatchFloorPitDepth deep (deep enough that a player who falls into it is
// still falling half a minute later): two brush ledges (x 0..256 and 768..1024, top at z 0;
// the far one drawn only on top)
// and between them a flat patch bridge with nothing beneath it (x 256..768, y 128..384, z 0,
// four triangles), the start point standing on the bridge at kPatchFloorStart.
constexpr float kPatchFloorPitDepth = 8192;
constexpr float kPatchFloorStart[3] = {320, 256, 40};
LvlContents BuildPatchFloorLevel();
// A hall whose floor is a grid of patchCount curved patches (bumps, ridges and walkways, some
// with nothing beneath them), start points spread over it: the patch-heavy benchmark level.
LvlContents BuildPatchLevel(int patchCount);

}  // namespace lvl
