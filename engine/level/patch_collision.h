#pragma once
// What makes the level's curved surfaces solid: after the patches are tessellated, the load
// copies the corners of every solid patch's triangles into collision records of its own
// (so nothing here depends on how the level is drawn), in runs of a few neighbouring
// triangles, and builds a tree of bounding boxes over the runs. A trace descends only into
// the boxes its swept shape reaches before the nearest hit so far, and tests only the
// triangles whose bounds it reaches.
//
// A triangle stops a sweep as a thin solid that reaches from the triangle away from the side
// the sweep starts on, bounded by planes through its edges: so a surface is solid from both
// sides, and a shape that already overlaps it may move off or along it but not further in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/level/trace_result.h"
#include "engine/math/vec3.h"

struct LevelData;
struct PatchSweepLanes;

// How far behind its surface a patch triangle's solid reaches. It is thin, so that a sweep
// that crosses the surface's plane beside a triangle does not meet the triangle from behind.
constexpr float kPatchThickness = 1.0f;
// How much wider than a shape's own reach the bounds tests are: the thickness, the epsilon
// and a unit for rounding.
constexpr float kPatchSweepMargin = kPatchThickness + TraceEpsilon + 1.0f;

// Four floats handled at once (x, y, z and a lane that always passes): the bounds tests of
// the tree, the runs and the triangles, which every sweep runs many times.
typedef float PatchLanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));

// One sweep as the patches see it. A box has its mins and maxs; a ray or a sphere has its
// radius (0 for a ray) and mins and maxs of -radius and radius.
struct PatchSweep {
  Vec3 start, end;
  Vec3 move, inverseMove;  // end - start, and 1 / each of its components (0 for 0)
  bool isBox = false;
  float radius = 0.0f;
  Vec3 mins, maxs;
  Vec3 centre;                // of the shape at the start: decides which side it comes from
  Vec3 sweptMins, sweptMaxs;  // everything the shape passes through, widened by the margin
  Vec3 reachMins, reachMaxs;  // the shape's mins and maxs widened by the margin
  // The shape's distances at the start and end along +x, -x, +y, -y, +z, -z, less the
  // distance of a face upright on that axis: the start's coordinate plus the box's nearest
  // side (none for a sphere), and what the sphere's radius takes off (0 for a box).
  float faceStarts[6], faceEnds[6];
  float faceRadius = 0.0f;
  // The bounds tests' part of the sweep, worked out once: the swept bounds, the start widened
  // by the shape's reach on the side each bound is met from, and 1 / the move (0 where it
  // has none).
  PatchLanes laneSweptMins, laneSweptMaxs;
  PatchLanes laneLow, laneHigh, laneInverse;
  // The least end of the stretch each axis allows: infinity on an axis the sweep does not
  // move along (or moves along too little for an inverse) and in the fourth lane, where the
  // swept bounds alone decide; minus infinity on the others.
  PatchLanes laneStillEnd;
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
    return triangles_.size() * sizeof(Triangle) + runs_.size() * sizeof(Run) + nodes_.size() * sizeof(Node);
  }

  // Lowers result's fraction (and sets its normal) when the sweep hits a patch triangle
  // nearer than what result holds.
  void ClipSweepToPatches(const PatchSweep& sweep, TraceResult& result) const;

private:
  struct Bounds {
    Vec3 mins, maxs;
  };
  // Four boxes as the sweeps test them at once: each axis's mins and maxs of the four in
  // lanes, so one pass of the bounds test answers for all of them.
  struct FourBounds {
    PatchLanes mins[3], maxs[3];
  };
  // What the exact test of a triangle reads once its bounds are reached, worked out at load,
  // in one cache line: lane 0 its surface (unit normal, distance from the origin), lanes 1
  // to 3 the planes through its edges facing away from it, so that the sweep is measured
  // against all four at once. Its bounding box stays with its run's.
  struct alignas(64) Triangle {
    PatchLanes x, y, z, distance;
  };
  // A few consecutive triangles of one patch (kRunLength at most): their bounding boxes in
  // lanes, lane k the triangle firstTriangle + k. A lane without a triangle, or whose
  // triangle has an edge without a plane (it stops nothing), is left out of laneMask.
  struct alignas(64) Run {
    FourBounds boxes;
    int32_t firstTriangle;
    uint32_t laneMask;
    // Bits 3k to 3k + 2: the edges of triangle k whose planes lean neither way from the
    // third corner, so that they turn with the side the sweep comes from.
    uint32_t turns;
  };
  // A box of the tree with up to four children, their boxes in lanes. The children come from
  // two halves (lanes 0 and 1 the first, 2 and 3 the second), each split in two again unless
  // it holds few runs, so a sweep meets them in the order of two levels of halving. Lane k
  // is node first[k] when count[k] is -1, else runs [first[k], first[k] + count[k]); an empty
  // lane is runs with none. Then where its children and its halves lie, for the order a sweep
  // visits them in: the nearer half along the move first, and in each half its nearer child.
  struct alignas(64) Node {
    FourBounds boxes;
    int32_t first[4];
    int32_t count[4];
    PatchLanes centreX, centreY, centreZ;  // of each child's bounds
    PatchLanes halfX, halfY, halfZ;        // of each half's bounds, lanes 0 and 1
  };
  // The halving tree the four-wide one is made from, used while building it.
  struct HalvingNode {
    Bounds bounds;
    Vec3 centre;    // of its bounds
    int32_t child;  // -1 for a leaf: children child and child + 1
    int32_t firstRun;
    int32_t runCount;
  };
  struct PendingRun {  // a run while the patches are read: its triangles and bounds
    Bounds bounds;
    int32_t firstTriangle;
    int32_t triangleCount;
  };

  static Triangle MakeTriangle(const Vec3* corners, const Vec3& unitNormal, uint32_t& turns, bool& degenerate);
  void AddPatchRuns(const LevelData& map, int face, std::vector<PendingRun>& runs, std::vector<Bounds>& boxes,
                    std::vector<uint8_t>& traits);
  static void BuildHalvingTree(std::vector<HalvingNode>& tree, std::vector<PendingRun>& runs, int32_t index,
                               int32_t firstRun, int32_t runCount, int depth);
  int32_t AddNode(const std::vector<HalvingNode>& tree, int32_t index);
  static void ClipSweepToTriangle(const Triangle& triangle, const Run& run, int lane, const PatchSweepLanes& lanes,
                                  const PatchSweep& sweep, TraceResult& result);

  int32_t patchCount_ = 0;
  PatchLanes rootMins_{}, rootMaxs_{};  // the root's bounds, the fourth lane 0
  std::vector<Run> runs_;
  std::vector<Node> nodes_;  // node 0 is the root
  std::vector<Triangle> triangles_;
};
