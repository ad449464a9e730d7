#pragma once
// One loaded level: geometry, BSP tree, collision brushes, cluster visibility, the entity list,
// and everything the renderer binds per face. The records are the level file's own layouts,
// byte for byte; LoadLevel converts vertex positions, plane normals and leaf boxes from map
// axes (z up) to GL axes (y up) as (x, z, -y) and flips the texture v coordinate.
// All indices in the records are zero-based indices into the arrays of the map; LoadLevel
// refuses a file whose indices do not fit, so readers can trust them after a successful load.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/texture.h"
#include "engine/level/entity_list.h"
#include "engine/level/patch_collision.h"
#include "engine/vec3.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Level files are little-endian and are read straight into their records"
#endif

struct SurfaceShader;  // engine/level/shader_scripts.h
struct TraceResult;    // the traces' result type, defined with the traces
struct LevelDrawData;  // engine/level/level_draw_data.h

// Fixed capacities of the per-shader, per-effect and per-lightmap arrays.
constexpr int kMaxLevelShaders = 1000;
constexpr int kMaxLevelEffects = 1000;
constexpr int kMaxLevelLightmaps = 1000;
constexpr int kSkyTextureCount = 6;  // back, front, bottom, top, left, right
// Nodes on the longest path from the root: the trace walk recurses once a level, so LoadLevel
// refuses a deeper tree rather than let a trace run out of stack.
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

// One bit per face: the faces already drawn this frame.
class FaceBitset {
public:
  void ResizeFaceBitset(int n);  // n / 32 + 1 words, all cleared
  void ClearFaceBitset();
  void SetFaceBit(int i) {
    if (i >= 0 && (i >> 5) < wordCount) words[i >> 5] |= 1u << (i & 31);
  }
  bool IsFaceBitSet(int i) const { return i >= 0 && (i >> 5) < wordCount && (words[i >> 5] & (1u << (i & 31))) != 0; }
  void FreeFaceBitset();

  std::vector<uint32_t> words;
  int32_t wordCount = 0;
};

// ---- Lightmaps ----
// Brightens byteCount / 3 RGB texels in place by factor, in single precision, keeping the hue
// of a texel that would overflow. Trailing bytes beyond whole texels are left alone.
void BrightenLightmap(uint8_t* texels, int byteCount, float factor);
// Brightens the texels (width x height x 3 bytes, changed in place) by 3.5 and makes a
// mipmapped GL texture of them; its name goes to glName.
void UploadLightmap(uint32_t& glName, uint8_t* texels, int width, int height);

// ---- Bezier patches ----
// Control values are 4-float vectors: positions (x, y, z) or coordinates (u, v).
// A patch's level L in one direction gives 2^L segments per 3 x 3 sub-patch; levels stop at
// kMaxPatchLevel. All the patches of a level share kMaxTessellatedVertices new vertices: when
// they would need more, the loader lowers the largest level for the whole level until they
// fit. A patch whose grid would still exceed kMaxPatchVertices, or what is left of the
// budget, is made coarser on its own (left as it is when even its coarsest grid does not fit).
constexpr int kMaxPatchLevel = 8;
constexpr int kMaxPatchVertices = 1 << 20;
constexpr int kMaxTessellatedVertices = 1000000;
float NormalizeVector(float v[3]);
int MeasureCurveLevel(float tolerance, const float* p0, const float* p1, const float* p2);
void ComputePatchLevels(float tolerance, const float* positions, int patchWidth, int patchHeight, int* levelU,
                        int* levelV);
void TessellatePatch(const float* controls, int patchWidth, int patchHeight, int segmentsU, int segmentsV, float* out);
void EvalQuadraticBezier(float t, const float* p0, const float* p1, const float* p2, float* out);

// How much of a level LoadLevel brings in. DataOnly reads and checks everything, runs the
// spawners and tessellates the patches but loads no texture and uploads no lightmap, so it
// needs no GL context (tools, benchmarks and tests without a display).
enum class LevelLoadMode { Full, DataOnly };

class LevelMap {
public:
  LevelMap();
  ~LevelMap();
  // The name the load hands LoadTexture for shader i's texture, once its record, script-block
  // flag and main surface shader are set: the block's image (whose extension need not be the
  // one on disk) for a shader with a script block, else "base/" and the shader's name.
  // When the block names no image that can be found (a block of fog or sky settings alone), the
  // shader's own name stands for the image, as for a shader without a block.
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
  LevelMap(const LevelMap&) = delete;
  LevelMap& operator=(const LevelMap&) = delete;

  // Reads a level file into this empty map. False (with the reason in the log and on the
  // console) when the file cannot be read or does not hold a consistent level; the map then
  // stays empty and nothing else has happened: no texture, no spawner, no entity dump.
  bool LoadLevel(const char* fileName, LevelLoadMode mode = LevelLoadMode::Full);
  // Why the last LoadLevel returned false, in words ("" after a load that succeeded).
  const char* GetLoadError() const { return loadError_; }
  // True when the last LoadLevel's failure was already shown to the person in its own box
  // (a file that cannot be opened), so that a caller does not show a second one.
  bool LoadErrorShown() const { return loadErrorShown_; }
  // Releases every array and object of the level, its GL textures included; the counts go
  // back to 0.
  void UnloadLevel();
  // Tessellates the Bezier patch of face faceIndex into new vertices and mesh indices.
  void BuildPatches(int faceIndex, int tolerance);
  // Before the patches are built: chooses the largest level every patch may take so that
  // all of them fit the level's vertex budget; one log line when they are made coarser.
  void LimitPatchLevels(int tolerance);

  // ---- Defined with the renderer and the traces ----
  void RenderLevel(Vec3 position, uint8_t fog);
  int FindLeaf(Vec3 point) const;
  int IsClusterVisible(int fromCluster, int toCluster) const;
  void DrawSkyBox(float x, float y, float z, float width, float height, float depth);
  void RenderOpaqueFaces(Vec3 position);
  void RenderFogFaces(Vec3 position);
  void RenderWaterFaces(Vec3 position);
  void RenderMirrorFaces(Vec3 position);
  void DrawFace(int faceIndex);
  void DrawFogFace(int faceIndex);
  void DrawWaterFace(int faceIndex);
  void DrawMirrorFace(int faceIndex);
  TraceResult TraceRay(Vec3 start, Vec3 end);
  TraceResult TraceSphere(Vec3 start, Vec3 end, float radius);
  TraceResult TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs);
  void CheckNode(TraceWork& work, int nodeIndex, float startFraction, float endFraction, Vec3 start, Vec3 end);
  void CheckBrush(TraceWork& work, const MapBrush& brush);

  // ---- Data ----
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
  FaceBitset drawnFaces;
  // The solid patches' triangles as the traces test them, built at load.
  PatchCollision patchCollision;
  // The tree and the brushes as the traces read them, built at load.
  TraceIndex traceIndex;
  // The renderer's vertex buffer, index arrays and fog and water lists: built at the end of a
  // full load (or by the first draw of a map filled another way), freed by UnloadLevel.
  std::unique_ptr<LevelDrawData> drawData;

private:
  void FreeSurfaceShaders();
  // Deletes the GL names of the textures this level loaded (shaders, details, effects,
  // lightmaps, sky) and clears them; the shared fallback texture is never deleted.
  void DeleteLevelTextures();

  // Vertices the patches of this level have added so far (bounded by kMaxTessellatedVertices).
  int64_t tessellatedVertices_ = 0;
  char loadError_[256] = "";
  bool loadErrorShown_ = false;
  // The largest level any patch of this level takes (LimitPatchLevels).
  int patchLevelCap_ = kMaxPatchLevel;
};
