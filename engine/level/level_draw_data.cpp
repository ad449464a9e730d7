// Building the level renderer's buffers and lists from a loaded level.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/level/level_draw_data.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <limits>

#include "engine/level/level_data.h"

namespace {

template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

void ListLeafFaces(const LevelData& map, const int32_t* flags, LeafFaceList& list) {
  list.leafStart.assign(map.leaves.size() + 1, 0);
  list.faces.clear();
  list.indexCount = 0;
  for (size_t l = 0; l < map.leaves.size(); ++l) {
    const MapLeaf& leaf = map.leaves[l];
    list.leafStart[l] = static_cast<int32_t>(list.faces.size());
    for (int k = 0; k < leaf.leafFaceCount; ++k) {
      const int face = map.leafFaces[leaf.firstLeafFace + k];
      if (flags[map.faces[face].shaderIndex] != 1) continue;
      list.faces.push_back(face);
      list.indexCount += map.faces[face].meshIndexCount;
    }
  }
  list.leafStart[map.leaves.size()] = static_cast<int32_t>(list.faces.size());
}

// Walks the whole tree once: true when every child index is in range and no node or leaf is
// reached twice. Map compilers leave a few leaves that no node leads to; those are never drawn,
// as no walk from the root reaches them.
bool IsTreeWalkable(const LevelData& map, std::vector<int32_t>& stack) {
  if (map.nodes.empty()) return false;
  std::vector<uint8_t> nodeSeen(map.nodes.size()), leafSeen(map.leaves.size());
  stack.clear();
  stack.push_back(0);
  while (!stack.empty()) {
    const int32_t index = stack.back();
    stack.pop_back();
    if (index < 0) {
      const int64_t leaf = -(static_cast<int64_t>(index) + 1);
      if (leaf >= static_cast<int64_t>(map.leaves.size()) || leafSeen[leaf]) return false;
      leafSeen[leaf] = 1;
      continue;
    }
    if (index >= static_cast<int32_t>(map.nodes.size()) || nodeSeen[index]) return false;
    nodeSeen[index] = 1;
    stack.push_back(map.nodes[index].front);
    stack.push_back(map.nodes[index].back);
  }
  return true;
}

// Grows box (min x y z, max x y z) around the two corners of a leaf, whose third components
// may be in either order.
void GrowAroundLeaf(float* box, const MapLeaf& leaf) {
  for (int axis = 0; axis < 3; ++axis) {
    const float a = static_cast<float>(leaf.mins[axis]), b = static_cast<float>(leaf.maxs[axis]);
    box[axis] = std::min(box[axis], std::min(a, b));
    box[axis + 3] = std::max(box[axis + 3], std::max(a, b));
  }
}

void GrowAroundBox(float* box, const float* inner) {
  for (int axis = 0; axis < 3; ++axis) {
    box[axis] = std::min(box[axis], inner[axis]);
    box[axis + 3] = std::max(box[axis + 3], inner[axis + 3]);
  }
}

// The box of every node from its two children; a tree that IsTreeWalkable accepted.
void BoundNodes(const LevelData& map, std::vector<float>& boxes) {
  // Nodes in the order a walk from the root meets them: every child comes after its parent,
  // so going through them backwards bounds the children first.
  std::vector<int32_t> order, pending{0};
  order.reserve(map.nodes.size());
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    order.push_back(node);
    for (int32_t child : {map.nodes[node].front, map.nodes[node].back})
      if (child >= 0) pending.push_back(child);
  }
  boxes.assign(map.nodes.size() * 6, 0.0f);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    float* box = &boxes[static_cast<size_t>(*it) * 6];
    for (int axis = 0; axis < 3; ++axis) {
      box[axis] = std::numeric_limits<float>::max();
      box[axis + 3] = -std::numeric_limits<float>::max();
    }
    for (int32_t child : {map.nodes[*it].front, map.nodes[*it].back}) {
      if (child < 0) GrowAroundLeaf(box, map.leaves[-(child + 1)]);
      else GrowAroundBox(box, &boxes[static_cast<size_t>(child) * 6]);
    }
  }
}

}  // namespace

void BuildLevelDrawData(const LevelData& map, LevelDrawData& data, bool uploadVertices) {
  FreeLevelDrawData(data);
  data.firstIndex.resize(map.faces.size());
  size_t total = 0;
  for (const MapFace& face : map.faces) total += static_cast<size_t>(face.meshIndexCount);
  data.indices.reserve(total);
  for (size_t f = 0; f < map.faces.size(); ++f) {
    const MapFace& face = map.faces[f];
    data.firstIndex[f] = static_cast<uint32_t>(data.indices.size());
    for (int i = 0; i < face.meshIndexCount; ++i)
      data.indices.push_back(static_cast<uint32_t>(face.firstVertex + map.meshIndices[face.firstMeshIndex + i]));
  }
  // A walk holds at most one pending child per node on its path plus the one it is at.
  data.nodeStack.reserve(map.nodes.size() + 2);
  data.treeWalkable = IsTreeWalkable(map, data.nodeStack);
  if (data.treeWalkable) BoundNodes(map, data.nodeBoxes);
  ListLeafFaces(map, map.fogFlags, data.fogFaces);
  ListLeafFaces(map, map.waterFlags, data.waterFaces);
  ListLeafFaces(map, map.skyFlags, data.skyFaces);
  data.skyFaceFrame.assign(map.faces.size(), 0);
  data.frame = 0;
  data.opaqueFaces.resize(map.faces.size());
  data.batches.resize(map.faces.size());
  // The opaque pass draws each face at most once; the fog pass draws a face once per visible
  // leaf that lists it.
  data.batchIndices.resize(std::max(total, static_cast<size_t>(data.fogFaces.indexCount)));

  if (uploadVertices && !map.vertices.empty()) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(map.vertices.size() * sizeof(MapVertex)), map.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    data.vertexBuffer = buffer;
  }
  data.built = true;
}

void FreeLevelDrawData(LevelDrawData& data) {
  if (data.vertexBuffer != 0) {
    const GLuint buffer = data.vertexBuffer;
    glDeleteBuffers(1, &buffer);
    data.vertexBuffer = 0;
  }
  Release(data.firstIndex);
  Release(data.indices);
  Release(data.fogFaces.leafStart);
  Release(data.fogFaces.faces);
  data.fogFaces.indexCount = 0;
  Release(data.waterFaces.leafStart);
  Release(data.waterFaces.faces);
  data.waterFaces.indexCount = 0;
  Release(data.skyFaces.leafStart);
  Release(data.skyFaces.faces);
  data.skyFaces.indexCount = 0;
  Release(data.skyFaceFrame);
  Release(data.nodeStack);
  Release(data.nodeBoxes);
  data.treeWalkable = false;
  Release(data.opaqueFaces);
  Release(data.batches);
  Release(data.batchIndices);
  data.built = false;
}
