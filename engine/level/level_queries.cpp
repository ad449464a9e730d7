#include "engine/level/level_queries.h"

int FindLeaf(const LevelData& level, Vec3 p) {
  if (level.nodes.empty() || level.leaves.empty()) return -1;
  int index = 0;
  // A path through the tree visits each node at most once.
  for (size_t steps = 0; index >= 0 && steps <= level.nodes.size(); ++steps) {
    const MapNode& node = level.nodes[index];
    const MapPlane& plane = level.planes[node.plane];
    const float s = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z - plane.distance;
    index = s >= 0 ? node.front : node.back;
  }
  if (index >= 0) return -1;
  return -(index + 1);
}

int IsClusterVisible(const LevelData& level, int fromCluster, int toCluster) {
  if (level.visibilityBits.empty() || fromCluster < 0) return 1;
  // A target outside the world (-1) reads bit 7 of the row's first byte; any other negative
  // target reads the same rather than a byte before the row.
  if (toCluster < 0) toCluster = -1;
  const int64_t byteIndex =
      static_cast<int64_t>(fromCluster) * level.bytesPerCluster + (toCluster < 0 ? 0 : toCluster / 8);
  const bool inRow = toCluster < 0 || toCluster / 8 < level.bytesPerCluster;
  if (!inRow || fromCluster >= level.clusterCount || byteIndex >= static_cast<int64_t>(level.visibilityBits.size()))
    return 1;  // clusters the data does not cover: treated as having no visibility data
  return level.visibilityBits[static_cast<size_t>(byteIndex)] & (1 << (toCluster & 7));
}
