#pragma once
// What makes the level's curved surfaces solid: after the patches are tessellated, the load
// copies the corners of every solid patch's triangles into collision records of its own
// (so nothing here depends on how the level is drawn) and builds a tree of their bounding
// boxes. A trace descends only into the boxes its swept shape reaches before the nearest hit
// so far, nearest first, and tests only the triangles whose bounds it reaches.
//
// A triangle stops a sweep as a thin solid that reaches from the triangle away from the side
// the sweep starts on, bounded by planes through its edges: so a surface is solid from both
// sides, and a shape that already overlaps it may move off or along it but not further in.
// Where several triangles stop a sweep at one fraction, the first of them in the level's order
// gives the normal, whatever order the tree finds them in; a brush that stops it there
// already keeps it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/level/box_tree.h"
#include "engine/level/trace_result.h"
#include "engine/math/vec3.h"

struct LevelData;
struct PatchSweepLanes;

// How far behind its surface a patch triangle's solid reaches. It is thin, so that a sweep
// that crosses the surface's plane beside a triangle does not meet the triangle from behind.
constexpr float kPatchThickness = 1.0f;
// How far beyond a triangle's bounds a sweep can be stopped by it: the thickness and the
// epsilon.
constexpr float kPatchSweepReach = TraceEpsilon + kPatchThickness;

// Four floats handled at once: a triangle's surface and edge planes, which every sweep that
// reaches its bounds is measured against.
using PatchLanes = BoxTree::Lanes;
using LaneMask = BoxTree::LaneMask;

// One sweep as the patches see it. A box has its mins and maxs; a ray or a sphere has its
// radius (0 for a ray) and mins and maxs of -radius and radius.
struct PatchSweep {
  Vec3 start, end;
  bool isBox = false;
  float radius = 0.0f;
  Vec3 mins, maxs;
  Vec3 centre;  // of the shape at the start: decides which side it comes from
  // The shape's distances at the start and end along +x, -x, +y, -y, +z, -z, less the
  // distance of a face upright on that axis: the start's coordinate plus the box's nearest
  // side (none for a sphere), and what the sphere's radius takes off (0 for a box).
  float faceStarts[6], faceEnds[6];
  float faceRadius = 0.0f;
};

class PatchCollision {
public:
  // Builds the records from the map's tessellated patch faces, solid shaders only.
  void BuildPatchCollision(const LevelData& level);
  void ClearPatchCollision();

  int32_t GetPatchCount() const { return patchCount_; }
  int32_t GetTriangleCount() const { return static_cast<int32_t>(triangles_.size()); }
  // What the records and the tree take in memory, in bytes.
  size_t GetCollisionBytes() const {
    return triangles_.size() * (sizeof(Triangle) + sizeof(TriangleBounds)) + tree_.Bytes();
  }

  // Lowers result's fraction (and sets its normal) when the sweep hits a patch triangle
  // nearer than what result holds. boxes is the same sweep as the tree sees it, widened by at
  // least kPatchSweepReach, or null where the tree cannot follow it (every triangle is then
  // tested).
  void ClipSweepToPatches(const PatchSweep& sweep, const BoxTree::Sweep* boxes, TraceResult& result) const;
  // Without the tree every triangle is tested, in the level's order: slow, and what the
  // tree's answers are checked against.
  void UseTree(bool use) { useTree_ = use; }

private:
  // What the exact test of a triangle reads once its bounds are reached, worked out at load,
  // in one cache line: lane 0 its surface (unit normal, distance from the origin), lanes 1
  // to 3 the planes through its edges facing away from it, so that the sweep is measured
  // against all four at once.
  struct alignas(64) Triangle {
    PatchLanes x, y, z, distance;
  };
  // A triangle's bounding box, read as two sets of lanes whose fourth lane holds its traits
  // (turns: bits 0 to 2, the edges whose planes lean neither way from the third corner, so
  // that they turn with the side the sweep comes from; flat: an edge without a plane, so
  // that the triangle stops nothing and stays out of the tree).
  struct alignas(32) TriangleBounds {
    float mins[3];
    uint32_t turns;
    float maxs[3];
    uint32_t flat;
  };

  static Triangle MakeTriangle(const Vec3* corners, const Vec3& unitNormal, uint32_t& turns, bool& flat);
  bool AddPatchTriangles(const LevelData& map, int face);
  void ClipSweepToEveryTriangle(const PatchSweep& sweep, TraceResult& result) const;
  void ClipSweepToTriangle(int32_t index, const PatchSweepLanes& lanes, const PatchSweep& sweep, TraceResult& result,
                           int32_t& nearestTriangle) const;

  int32_t patchCount_ = 0;
  std::vector<Triangle> triangles_;  // in the level's order: faces, then their triangles
  std::vector<TriangleBounds> bounds_;
  BoxTree tree_;  // over the triangles that stop anything
  bool useTree_ = true;
};
