#pragma once
// Questions asked of a loaded level's tree and visibility data, by the renderer and by anyone
// else who needs them: they read the data and change nothing.
#include "engine/level/level_data.h"
#include "engine/math/vec3.h"

// The leaf that holds the point (GL axes); -1 when the level has no tree or the walk does not
// end in a leaf.
int FindLeaf(const LevelData& level, Vec3 point);
// Nonzero when toCluster is visible from fromCluster. Everything is visible without visibility
// data, from a cluster outside the world (negative), or between clusters the data does not cover.
int IsClusterVisible(const LevelData& level, int fromCluster, int toCluster);
