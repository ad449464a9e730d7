#pragma once
// Small levels built in memory, already in GL axes (as LoadLevel leaves them): axis-aligned
// brushes for the traces, quads for the renderer, and a root split at x = 0 with the front
// leaf 0 (x >= 0) and the back leaf 1 (x < 0). A brush or face goes into every leaf it touches,
// and each leaf's box is the bounds of what it holds (third components stored unordered, as
// the loader leaves them).
#include <memory>

#include "engine/level/level_map.h"

class TestLevel {
public:
  TestLevel();

  // Shader records; returns the shader index.
  int AddShader(int contents);
  // An axis-aligned brush with six sides; returns the brush index.
  int AddBrush(Vec3 mins, Vec3 maxs, int shader);
  // A brush record with no sides.
  int AddEmptyBrush(int shader);
  // A quad of two triangles with corners a, b, c, d (in that order around it), texture uv
  // (0,0), (1,0), (1,1), (0,1) and the same lightmap uv; returns the face index.
  int AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int shader, int lightmap);

  // Fills the tree, the leaves and the counts. Call once, after adding everything.
  LevelMap& Finish();
  LevelMap& map() { return *map_; }

private:
  std::unique_ptr<LevelMap> map_;
  std::vector<int> leafFaceLists_[2];
  std::vector<int> leafBrushLists_[2];
  // Each leaf's box: the bounds of what it holds.
  Vec3 boundsMin_[2] = {Vec3(1e9f, 1e9f, 1e9f), Vec3(1e9f, 1e9f, 1e9f)};
  Vec3 boundsMax_[2] = {Vec3(-1e9f, -1e9f, -1e9f), Vec3(-1e9f, -1e9f, -1e9f)};
  void Grow(int leaf, Vec3 p);
};

// The room the trace tests use: inside from (-256, 0, -256) to (256, 256, 256), walls 16 thick.
constexpr float kRoomHalf = 256.0f;
constexpr float kRoomHeight = 256.0f;
constexpr float kWall = 16.0f;
void AddRoom(TestLevel& level, int shader);
