#pragma once
// What makes the level's curved surfaces solid: after the patches are tessellated, the load
// copies the corners of every solid patch's triangles into collision records of its own
// (so nothing here depends on how the level is drawn), with bounds per patch and per run of
// triangles, and lists each patch in every BSP leaf its bounds reach. A trace then tests only
// the patches of the leaves it walks through, each once, and within them only the triangles
// whose bounds its swept volume touches.
//
// A triangle stops a sweep as a solid that reaches from the triangle away from the side the
// sweep starts on, bounded by planes through its edges: so a surface is solid from both
// sides, and a shape that already overlaps it may move off or along it but not further in.
#include <cstdint>
#include <vector>

#include "engine/vec3.h"

class LevelMap;
struct TraceResult;

// One sweep as the patches see it. Box offsets are the trace's mins and maxs; a ray or a
// sphere has reach 0 or its radius and no box.
struct PatchSweep {
  Vec3 start, end;
  bool isBox = false;
  float radius = 0.0f;
  Vec3 mins, maxs;
  Vec3 centre;                // of the shape at the start: decides which side it comes from
  Vec3 sweptMins, sweptMaxs;  // everything the shape passes through, widened by the epsilon
};

class PatchCollision {
public:
  // Builds the records from the map's tessellated patch faces, solid shaders only. Call once
  // the tree, the planes and the patches are loaded.
  void BuildPatchCollision(const LevelMap& map);
  void ClearPatchCollision();

  int32_t GetPatchCount() const { return static_cast<int32_t>(patches_.size()); }
  int32_t GetTriangleCount() const { return static_cast<int32_t>(corners_.size() / 3); }
  // The patches listed in a leaf; count 0 for a leaf without any.
  const int32_t* GetLeafPatches(int leaf, int* count) const;

  // Starts a new trace: every patch may be tested once more.
  void BeginPatchTrace();
  // True the first time this trace asks about the patch.
  bool MarkPatchChecked(int patch);
  // Lowers result's fraction (and sets its normal) when the sweep hits one of the patch's
  // triangles nearer than what was hit so far.
  void ClipSweepToPatch(int patch, const PatchSweep& sweep, TraceResult& result) const;

private:
  struct Bounds {
    Vec3 mins, maxs;
  };
  struct Run {  // up to kRunLength consecutive triangles of one patch
    Bounds bounds;
    int32_t firstTriangle;
    int32_t triangleCount;
  };
  struct Patch {
    Bounds bounds;
    int32_t firstRun;
    int32_t runCount;
  };

  void AddPatchToLeaves(const LevelMap& map, int node, int patch, const Bounds& bounds, int depth,
                        std::vector<std::vector<int32_t>>& lists) const;
  void ClipSweepToTriangle(const Vec3* corners, const PatchSweep& sweep, TraceResult& result) const;

  std::vector<Patch> patches_;
  std::vector<Run> runs_;
  std::vector<Vec3> corners_;  // three per triangle
  std::vector<int32_t> leafFirst_, leafCount_, leafPatches_;
  std::vector<uint32_t> checkedStamp_;  // per patch: the trace that last tested it
  uint32_t traceStamp_ = 0;
};
