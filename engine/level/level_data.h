#pragma once
// One loaded level as data: the level file's records, byte for byte, and the arrays the load
// fills from them. The passes that read a level (the renderer, the traces) and the load that
// fills one live beside it. LoadLevel converts vertex positions, plane normals and leaf boxes
// from map axes (z up) to GL axes (y up) as (x, z, -y) and flips the texture v coordinate.
// All indices in the records are zero-based indices into the arrays of the level; the load
// refuses a file whose indices do not fit, so readers can trust them after a successful load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "engine/level/entity_list.h"
#include "engine/math/vec3.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Level files are little-endian and are read straight into their records"
#endif

struct SurfaceShader;  // engine/level/shader_scripts.h

// Fixed capacities of the per-shader, per-effect and per-lightmap arrays.
constexpr int kMaxLevelShaders = 1000;
constexpr int kMaxLevelEffects = 1000;
constexpr int kMaxLevelLightmaps = 1000;
constexpr int kSkyTextureCount = 6;  // back, front, bottom, top, left, right
// Nodes on the longest path from the root: the trace walk keeps the pieces it has still to
// follow, one at most a level, so LoadLevel refuses a deeper tree rather than let a trace's
// list (and a renderer's walk) grow without bound.
constexpr int kMaxTreeDepth = 1024;

// Lightmaps are 128 x 128 RGB texels.
constexpr int kLightmapSize = 128;
constexpr int kLightmapBytes = kLightmapSize * kLightmapSize * 3;

// Face types; every face is drawn as an indexed triangle list, a patch after tessellation.
constexpr int32_t kFaceTypePatch = 2;

// ---- The records, exactly as stored in the file (little-endian int32 and float32) ----

struct MapVertex {
  Vec3 position;  // GL axes after loading
  float textureU;
  float textureV;  // negated by the loader
  float lightmapU;
  float lightmapV;
  Vec3 normal;        // kept in map axes
  uint8_t colour[4];  // R, G, B, A
};

struct MapFace {
  int32_t shaderIndex;
  int32_t effectIndex;  // -1 for none
  int32_t type;         // kFaceTypePatch for a Bezier patch
  int32_t firstVertex;
  int32_t vertexCount;
  int32_t firstMeshIndex;  // mesh indices are offsets from firstVertex
  int32_t meshIndexCount;
  int32_t lightmapIndex;  // -1: no lightmap (the loader also turns an out-of-range index into -1)
  int32_t lightmapStartX;
  int32_t lightmapStartY;
  int32_t lightmapWidth;
  int32_t lightmapHeight;
  Vec3 lightmapOrigin;
  Vec3 lightmapVectors[2];
  Vec3 normal;
  int32_t patchWidth;  // control points, both odd
  int32_t patchHeight;
};

// A point p is in front when dot(normal, p) - distance >= 0.
struct MapPlane {
  Vec3 normal;  // GL axes after loading
  float distance;
};

// A child >= 0 is a node index; a child < 0 is the leaf -(child + 1). Node 0 is the root.
struct MapNode {
  int32_t plane;
  int32_t front;
  int32_t back;
  int32_t mins[3];  // the node box is neither converted nor used
  int32_t maxs[3];
};

// After the axis conversion the box corners hold (x, z, -y) of the stored corners, so in the
// third component mins may exceed maxs: treat the two corners as an unordered pair.
struct MapLeaf {
  int32_t cluster;  // visibility cluster; negative for a leaf outside the world
  int32_t area;
  int32_t mins[3];
  int32_t maxs[3];
  int32_t firstLeafFace;
  int32_t leafFaceCount;
  int32_t firstLeafBrush;
  int32_t leafBrushCount;
};

struct MapBrush {
  int32_t firstSide;
  int32_t sideCount;
  int32_t shaderIndex;
};

struct MapBrushSide {
  int32_t planeIndex;
  int32_t shaderIndex;
};

// The name is a path below "base/" without extension. It fills all 64 bytes when it is 64
// characters long, without a terminator: read it with RecordName().
struct MapShaderRecord {
  char name[64];
  int32_t surfaceFlags;
  int32_t contents;
};

struct MapEffectRecord {
  char name[64];
  int32_t unused[2];
};

struct LvlHeader {
  char magic[4];    // "IBSP"
  int32_t version;  // 46
};

struct LumpEntry {
  int32_t offset;  // from the start of the file
  int32_t length;  // bytes
};

static_assert(sizeof(MapVertex) == 44, "vertex record");
static_assert(sizeof(MapFace) == 104, "face record");
static_assert(sizeof(MapPlane) == 16, "plane record");
static_assert(sizeof(MapNode) == 36, "node record");
static_assert(sizeof(MapLeaf) == 48, "leaf record");
static_assert(sizeof(MapBrush) == 12, "brush record");
static_assert(sizeof(MapBrushSide) == 8, "brush side record");
static_assert(sizeof(MapShaderRecord) == 72, "shader record");
static_assert(sizeof(MapEffectRecord) == 72, "effect record");
static_assert(sizeof(LvlHeader) == 8, "header");
static_assert(sizeof(LumpEntry) == 8, "lump directory entry");

// The 17 lumps of a level file, by their index in the directory.
enum LvlLump : int {
  kLumpEntities = 0,
  kLumpShaders = 1,
  kLumpPlanes = 2,
  kLumpNodes = 3,
  kLumpLeaves = 4,
  kLumpLeafFaces = 5,
  kLumpLeafBrushes = 6,
  kLumpModels = 7,  // not read
  kLumpBrushes = 8,
  kLumpBrushSides = 9,
  kLumpVertices = 10,
  kLumpMeshIndices = 11,
  kLumpEffects = 12,
  kLumpFaces = 13,
  kLumpLightmaps = 14,
  kLumpLightVolumes = 15,  // not read
  kLumpVisibility = 16,
  kLumpCount = 17
};
constexpr int kLvlHeaderBytes = static_cast<int>(sizeof(LvlHeader) + kLumpCount * sizeof(LumpEntry));  // 144

// A 64-byte record name as a terminated string, however the record ends it.
struct RecordNameText {
  char text[65];
};
RecordNameText RecordName(const char (&name)[64]);

// The loaded level's arrays and per-shader tables. Filled by the load, read by the passes.
struct LevelData {
  // The name the load hands LoadTexture for shader i's texture, once its record, script-block
  // flag and main surface shader are set: the block's image (whose extension need not be the
  // one on disk) for a shader with a script block, else "base/" and the shader's name.
  // When the block names no image that can be found (a block of fog or sky settings alone), the
  // shader's own name stands for the image, as for a shader without a block. A block image that
  // would lead out of base/ is still the answer: the load refuses it, with its log line.
  std::string ShaderTextureName(int shader) const;
  // True when shader i's texture is its script block's picture (not its own name's image).
  bool ShaderShowsScriptPicture(int shader) const;
  // The name the load hands LoadTexture for effect i's texture: "base/" and the effect's name.
  std::string EffectTextureName(int effect) const;
  // True when the face is drawn with its effect's texture: it names an effect whose name
  // resolves to an image. Else the face shows its shader's texture (fog volumes are named by
  // blocks of fog settings alone, and the faces inside them keep their own pictures).
  bool FaceShowsEffectTexture(const MapFace& face) const {
    return face.effectIndex != -1 && effectImageMissing[face.effectIndex] == 0;
  }

  std::unique_ptr<EntityList> entityList;
  int32_t vertexCount = 0;  // tessellated patch vertices included
  int32_t faceCount = 0;
  int32_t shaderCount = 0;
  int32_t lightmapCount = 0;
  int32_t effectCount = 0;
  int32_t meshIndexCount = 0;  // patch indices included
  int32_t patchCount = 0;
  std::vector<MapVertex> vertices;
  std::vector<MapFace> faces;
  int32_t nodeCount = 0;
  int32_t leafCount = 0;
  int32_t leafFaceCount = 0;
  int32_t planeCount = 0;
  std::vector<int32_t> leafBrushes;  // brush indices
  std::vector<MapBrush> brushes;
  std::vector<MapBrushSide> brushSides;
  int32_t leafBrushCount = 0;
  int32_t brushCount = 0;
  int32_t brushSideCount = 0;
  std::vector<MapNode> nodes;  // node 0 is the root
  std::vector<MapLeaf> leaves;
  std::vector<MapPlane> planes;
  std::vector<int32_t> leafFaces;  // face indices
  int32_t clusterCount = 0;
  int32_t bytesPerCluster = 0;
  // clusterCount x bytesPerCluster bytes; empty when the file has no visibility data (then
  // every cluster sees every other). Cluster a sees b when bit (b & 7) of byte
  // [a * bytesPerCluster + b / 8] is set.
  std::vector<uint8_t> visibilityBits;
  std::vector<int32_t> meshIndices;
  std::vector<MapShaderRecord> shaderRecords;
  std::vector<Texture> shaderTextures;         // kMaxLevelShaders entries once loaded
  std::vector<Texture> detailTextures;         // kMaxLevelShaders
  std::vector<Texture> effectTextures;         // kMaxLevelEffects
  std::vector<MapEffectRecord> effectRecords;  // effectCount, as the file holds them
  // 1: effect i's name resolves to no image (its texture is the not-found texture).
  uint8_t effectImageMissing[kMaxLevelEffects] = {};
  Texture lightmapTextures[kMaxLevelLightmaps];  // only glName is used
  uint8_t scriptBlockFlags[kMaxLevelShaders] = {};
  int32_t detailFlags[kMaxLevelShaders] = {};
  int32_t skyFlags[kMaxLevelShaders] = {};
  int32_t waterFlags[kMaxLevelShaders] = {};
  int32_t fogFlags[kMaxLevelShaders] = {};     // surface kind 2, "FOG"
  int32_t mirrorFlags[kMaxLevelShaders] = {};  // surface kind 3, "MIRROR"
  Texture skyTextures[kSkyTextureCount];
  // Set up from each shader's script block during the load; not read afterwards.
  SurfaceShader* specialSurfaceShaders = nullptr;  // owned, kMaxLevelShaders entries
  SurfaceShader* mainSurfaceShaders = nullptr;     // owned, kMaxLevelShaders entries
};
