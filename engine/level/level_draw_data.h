#pragma once
// What the level renderer builds from a loaded level once, so that a frame only gathers and
// draws: the vertices in a GL buffer object, every face's triangles as indices into that
// buffer, the fog and water faces of each leaf, and the per-frame work arrays sized for the
// whole level (a frame allocates nothing).
#include <cstdint>
#include <vector>

struct LevelData;  // engine/level/level_data.h

// One opaque face to draw this frame, with the textures it is drawn with; faces with equal
// textures are drawn together.
struct OpaqueFaceEntry {
  uint32_t baseTexture;
  uint32_t lightmapTexture;
  uint32_t detailTexture;  // kNoDetail when the detail unit is off
  int32_t face;
  int32_t order;      // gathered nearest first: the batches keep this order
  uint8_t alphaTest;  // its textures can cut pixels out: drawn with the cut-out test
};

// A run of opaque entries with the same textures, drawn with one call.
struct OpaqueBatch {
  int32_t first;
  int32_t end;
  int32_t order;  // of its nearest face
};
constexpr uint32_t kNoDetail = 0xFFFFFFFFu;

// The faces of one kind (fog or water) leaf by leaf: leaf l holds faces
// [leafStart[l], leafStart[l + 1]) of faces, in the leaf's own order.
struct LeafFaceList {
  std::vector<int32_t> leafStart;
  std::vector<int32_t> faces;
  int32_t indexCount = 0;  // mesh indices of all entries (a face listed twice counts twice)
};

struct LevelDrawData {
  bool built = false;
  uint32_t vertexBuffer = 0;  // GL buffer object of the level's vertex records; 0 without GL
  // Face f's triangles are indices[firstIndex[f] .. firstIndex[f] + faces[f].meshIndexCount),
  // counted from the first vertex of the level (the face's first vertex already added).
  std::vector<uint32_t> firstIndex;
  std::vector<uint32_t> indices;
  // Whether the BSP tree reaches no leaf or node twice (leaves that no node leads to are
  // allowed, and never drawn): then the visible leaves are taken from it nearest first, so that
  // near walls hide far ones before they are shaded; otherwise leaf by leaf. nodeStack is the
  // walk's room.
  bool treeWalkable = false;
  std::vector<int32_t> nodeStack;
  // Per node of a walkable tree, the box around the boxes of all the leaves below it (GL
  // axes, min x y z then max x y z): a node whose box is out of view is not walked into.
  std::vector<float> nodeBoxes;
  LeafFaceList fogFaces;
  LeafFaceList waterFaces;
  // The sky faces of each leaf: the sky box is drawn only over the part of the window that the
  // visible ones cover. skyFaceFrame holds, per face, the last frame that took it into account
  // (a face in several visible leaves counts once); frame counts the frames.
  LeafFaceList skyFaces;
  std::vector<uint32_t> skyFaceFrame;
  uint32_t frame = 0;
  // Per frame: the opaque faces gathered, and the indices of the faces of each batch side by
  // side (room for every face once) or of the visible fog faces.
  std::vector<OpaqueFaceEntry> opaqueFaces;
  std::vector<OpaqueBatch> batches;
  std::vector<uint32_t> batchIndices;
};

// Builds everything above from the level's faces, leaves and surface flags; uploads the vertex
// buffer when a GL context is current (uploadVertices). Replaces what was built before.
void BuildLevelDrawData(const LevelData& map, LevelDrawData& data, bool uploadVertices);
// Deletes the vertex buffer and empties every array.
void FreeLevelDrawData(LevelDrawData& data);
