/*
 * Builds a two-leaf level in memory for tests: the constructor lays down one root node splitting
 * at x = 0, and the Add calls append shaders, brushes and quads to the map's arrays while
 * recording which leaf lists each item joins and widening those leaves' boxes. Finish then turns
 * the per-leaf lists and boxes into leaf records, flattens the lists into the shared leafFaces and
 * leafBrushes arrays, and copies every vector size into the matching count. Everything added is
 * visible in the map at once, but the leaves and counts only exist after Finish.
 */
#include "tests/render/test_level.h"

#include <cstdio>

#include <cmath>

// Widens the leaf's box to take in p, axis by axis; as the box starts at +1e9 mins and -1e9 maxs,
// the first point sets both corners.
void TestLevel::Grow(int leaf, Vec3 p) {
  Vec3& lo = boundsMin_[leaf];
  Vec3& hi = boundsMax_[leaf];
  lo = Vec3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
  hi = Vec3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
}

TestLevel::TestLevel() : map_(std::make_unique<LevelMap>()) {
  LevelMap& m = *map_;
  m.shaderTextures.resize(kMaxLevelShaders);
  m.detailTextures.resize(kMaxLevelShaders);
  m.effectTextures.resize(kMaxLevelEffects);
  // The root: x = 0, front child leaf 0, back child leaf 1.
  m.planes.push_back(MapPlane{Vec3(1, 0, 0), 0.0f});
  MapNode root{};
  root.plane = 0;
  root.front = -1;
  root.back = -2;
  m.nodes.push_back(root);
}

int TestLevel::AddShader(int contents) {
  MapShaderRecord record{};
  // Shader names carry their index, so each record's name differs from the others'.
  std::snprintf(record.name, sizeof record.name, "textures/test/shader%zu", map_->shaderRecords.size());
  record.contents = contents;
  map_->shaderRecords.push_back(record);
  return static_cast<int>(map_->shaderRecords.size()) - 1;
}

int TestLevel::AddBrush(Vec3 mins, Vec3 maxs, int shader) {
  LevelMap& m = *map_;
  // The brush's sides are the next six brush sides, about to be appended.
  MapBrush brush{static_cast<int32_t>(m.brushSides.size()), 6, shader};
  // Each side's distance is the dot of its outward normal with a face point, so the -x side gets
  // -mins.x.
  const MapPlane sides[6] = {{Vec3(1, 0, 0), maxs.x},   {Vec3(-1, 0, 0), -mins.x}, {Vec3(0, 1, 0), maxs.y},
                             {Vec3(0, -1, 0), -mins.y}, {Vec3(0, 0, 1), maxs.z},   {Vec3(0, 0, -1), -mins.z}};
  for (const MapPlane& p : sides) {
    m.brushSides.push_back(MapBrushSide{static_cast<int32_t>(m.planes.size()), shader});
    m.planes.push_back(p);
  }
  m.brushes.push_back(brush);
  const int index = static_cast<int>(m.brushes.size()) - 1;
  for (int leaf = 0; leaf < 2; ++leaf) {
    // A brush touching x = 0 goes into both leaves: one from x -16 to 0 skips neither.
    if (leaf == 0 ? maxs.x < 0 : mins.x > 0) continue;
    leafBrushLists_[leaf].push_back(index);
    Grow(leaf, mins);
    Grow(leaf, maxs);
  }
  return index;
}

int TestLevel::AddEmptyBrush(int shader) {
  LevelMap& m = *map_;
  // No sides and no Grow: the brush sits in both leaves without changing their boxes.
  m.brushes.push_back(MapBrush{static_cast<int32_t>(m.brushSides.size()), 0, shader});
  const int index = static_cast<int>(m.brushes.size()) - 1;
  leafBrushLists_[0].push_back(index);
  leafBrushLists_[1].push_back(index);
  return index;
}

int TestLevel::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int shader, int lightmap) {
  LevelMap& m = *map_;
  MapFace face{};
  face.shaderIndex = shader;
  face.effectIndex = -1;
  face.type = 1;
  face.firstVertex = static_cast<int32_t>(m.vertices.size());
  face.vertexCount = 4;
  face.firstMeshIndex = static_cast<int32_t>(m.meshIndices.size());
  face.meshIndexCount = 12;
  face.lightmapIndex = lightmap;
  const Vec3 corners[4] = {a, b, c, d};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    MapVertex v{};
    v.position = corners[i];
    v.textureU = uv[i][0];
    v.textureV = uv[i][1];
    v.lightmapU = uv[i][0];
    v.lightmapV = uv[i][1];
    v.normal = Vec3(0, 0, 1);
    m.vertices.push_back(v);
  }
  // Both windings: the level draw culls one side, and a test may look at the quad from either.
  for (int idx : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) m.meshIndices.push_back(idx);
  m.faces.push_back(face);
  const int index = static_cast<int>(m.faces.size()) - 1;
  float minX = a.x, maxX = a.x;
  for (const Vec3& p : corners) {
    if (p.x < minX) minX = p.x;
    if (p.x > maxX) maxX = p.x;
  }
  for (int leaf = 0; leaf < 2; ++leaf) {
    // Unlike a brush, a quad whose lowest x is exactly 0 stays out of leaf 1.
    if (leaf == 0 ? maxX < 0 : minX >= 0) continue;
    leafFaceLists_[leaf].push_back(index);
    for (const Vec3& p : corners) Grow(leaf, p);
  }
  return index;
}

LevelMap& TestLevel::Finish() {
  LevelMap& m = *map_;
  for (int l = 0; l < 2; ++l) {
    MapLeaf leaf{};
    leaf.cluster = l;
    Vec3 lo = boundsMin_[l], hi = boundsMax_[l];
    // Leaves that received nothing still hold the starting box, whose min exceeds its max.
    if (lo.x > hi.x) lo = hi = Vec3(0, 0, 0);  // an empty leaf
    // Mins round down and maxs up, so the integer box covers the float bounds: 255.5 becomes 256.
    leaf.mins[0] = static_cast<int>(std::floor(lo.x));
    leaf.mins[1] = static_cast<int>(std::floor(lo.y));
    leaf.mins[2] = static_cast<int>(std::ceil(hi.z));  // unordered, as loaded
    leaf.maxs[0] = static_cast<int>(std::ceil(hi.x));
    leaf.maxs[1] = static_cast<int>(std::ceil(hi.y));
    leaf.maxs[2] = static_cast<int>(std::floor(lo.z));
    // Leaf 0's entries come first in the flat arrays, then leaf 1's.
    leaf.firstLeafFace = static_cast<int32_t>(m.leafFaces.size());
    leaf.leafFaceCount = static_cast<int32_t>(leafFaceLists_[l].size());
    for (int f : leafFaceLists_[l]) m.leafFaces.push_back(f);
    leaf.firstLeafBrush = static_cast<int32_t>(m.leafBrushes.size());
    leaf.leafBrushCount = static_cast<int32_t>(leafBrushLists_[l].size());
    for (int b : leafBrushLists_[l]) m.leafBrushes.push_back(b);
    // Each call appends two more leaves, so Finish runs only once.
    m.leaves.push_back(leaf);
  }
  m.vertexCount = static_cast<int32_t>(m.vertices.size());
  m.faceCount = static_cast<int32_t>(m.faces.size());
  m.shaderCount = static_cast<int32_t>(m.shaderRecords.size());
  m.meshIndexCount = static_cast<int32_t>(m.meshIndices.size());
  m.nodeCount = static_cast<int32_t>(m.nodes.size());
  m.leafCount = static_cast<int32_t>(m.leaves.size());
  m.leafFaceCount = static_cast<int32_t>(m.leafFaces.size());
  m.planeCount = static_cast<int32_t>(m.planes.size());
  m.leafBrushCount = static_cast<int32_t>(m.leafBrushes.size());
  m.brushCount = static_cast<int32_t>(m.brushes.size());
  m.brushSideCount = static_cast<int32_t>(m.brushSides.size());
  // The drawn-face bitset needs the face count set just above.
  m.drawnFaces.ResizeFaceBitset(m.faceCount);
  return m;
}

void AddRoom(TestLevel& level, int shader) {
  const float h = kRoomHalf, t = kWall, top = kRoomHeight;
  // The wall brushes overlap at the corners; the x walls lie wholly on one side of x = 0 and so
  // fall into one leaf each, while the rest span both.
  level.AddBrush(Vec3(-h - t, -t, -h - t), Vec3(h + t, 0, h + t), shader);         // floor
  level.AddBrush(Vec3(-h - t, top, -h - t), Vec3(h + t, top + t, h + t), shader);  // ceiling
  level.AddBrush(Vec3(-h - t, 0, -h - t), Vec3(h + t, top, -h), shader);           // wall at z = -256
  level.AddBrush(Vec3(-h - t, 0, h), Vec3(h + t, top, h + t), shader);             // wall at z = 256
  level.AddBrush(Vec3(-h - t, 0, -h), Vec3(-h, top, h), shader);                   // wall at x = -256
  level.AddBrush(Vec3(h, 0, -h), Vec3(h + t, top, h), shader);                     // wall at x = 256
}
