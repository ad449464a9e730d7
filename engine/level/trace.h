#pragma once
// Sweeps of a ray, a sphere or an axis-aligned box through the solid brushes and the solid
// curved surfaces (patches) of a loaded level. The tracer stands beside the level's data: it
// reads the level through a const reference and keeps what the traces need of their own
// (the tree and brushes as they walk them, the brushes' stamps, the patches' collision
// records). One trace's state is one record passed down the walk; traces are not reentrant
// and run on the engine's one thread.
#include <cstdint>
#include <vector>

#include "engine/level/box_tree.h"
#include "engine/level/level_data.h"
#include "engine/level/patch_collision.h"
#include "engine/level/trace_result.h"
#include "engine/math/vec3.h"

// The state of one trace from its start to its result, passed down the walk (defined with the
// traces).
struct TraceWork;

// What the traces keep of the level's tree and brushes, built at load. The nodes with their
// planes in one small record, so the walk reads one record a node; a child that leads to no
// solid brush at all is not followed. Each leaf's solid brushes (water and brushes that stop
// nothing are left out). Each brush's bounds from its axis-aligned sides (a brush lies behind
// every one of its sides, so a sweep wholly in front of one of them misses it, which the
// bounds tell without reading the sides), and the number of the latest trace that tested it,
// as a brush is listed in every leaf it reaches and a long sweep meets it in many of them.
class TraceIndex {
public:
  void BuildTraceIndex(const LevelData& level);
  void ClearTraceIndex();
  void BuildBrushTree();
  bool Matches(const LevelData& level) const;

  // A child that leads to nothing a sweep can hit: an empty leaf, or a subtree without a
  // solid brush.
  static constexpr int32_t kNothing = INT32_MIN;

  struct Node {
    float distance;
    // 0, 1 or 2 when the normal is that axis (the walk then reads the one coordinate, which
    // is what the dot product comes to), 3 for any other normal (in normals).
    int32_t axis;
    int32_t front, back;  // a node, -(leaf + 1), or kNothing
  };
  struct Leaf {
    int32_t firstBrush, brushCount;  // into leafBrushes
  };
  // Infinite where the brush has no side upright on that axis.
  using Bounds = TreeBox;
  std::vector<Node> nodes;
  std::vector<Vec3> normals;  // per node
  std::vector<Leaf> leaves;
  std::vector<int32_t> leafBrushes;  // the solid brushes of each leaf in the level's order
  std::vector<Bounds> bounds;        // per brush
  std::vector<uint32_t> stamps;      // per brush: the trace that tested it last
  uint32_t currentStamp = 0;
  // Nodes on the longest path from the root: what the walk's list of pieces still to do needs.
  int32_t depth = 0;
  // The solid brushes the walk can meet, in a tree of their bounds; empty when some brush
  // has no bounds (no side upright on an axis), and the walk finds them.
  BoxTree brushTree;
  size_t levelNodeCount = 0, levelBrushCount = 0;
};

// The traces of one level: built by the load (BuildTraceIndex once the brushes are read,
// BuildPatchCollision once the patches are tessellated), cleared with it.
class LevelTracer {
public:
  explicit LevelTracer(const LevelData& level) : level_(level) {}
  LevelTracer(const LevelTracer&) = delete;
  LevelTracer& operator=(const LevelTracer&) = delete;

  void BuildTraceIndex();
  void BuildPatchCollision() { patchCollision.BuildPatchCollision(level_); }
  void ClearTracer();

  // Any finite start, end and shape give the nearest hit or none (far out, where a float's
  // step of the fraction is longer than a wall is thick, the sweep may pass the wall). A
  // sweep from, to or of something that is not a finite number (NaN, an infinity) goes
  // nowhere and hits nothing: fraction 1, its end at its start, the latest hit's normal kept.
  TraceResult TraceRay(Vec3 start, Vec3 end);
  TraceResult TraceSphere(Vec3 start, Vec3 end, float radius);
  TraceResult TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs);
  // Clips the sweep by the solid brushes of the leaves the piece from start to end (the part
  // of the sweep from startFraction to endFraction) reaches below nodeIndex.
  void CheckNode(TraceWork& work, int nodeIndex, float startFraction, float endFraction, Vec3 start, Vec3 end);
  // Clips the sweep by one brush's sides.
  void CheckBrush(TraceWork& work, const MapBrush& brush) const;

  // The solid patches' triangles as the traces test them, built at load.
  PatchCollision patchCollision;
  // The tree and the brushes as the traces read them, built at load.
  TraceIndex traceIndex;

private:
  TraceResult FinishTrace(TraceWork& work);
  // Clips the sweep by the brushes the tree of bounds finds; false (and the result as it
  // was) where the walk's order decides the result.
  bool TraceBrushTree(TraceWork& work, const BoxTree::Sweep& sweep);

  const LevelData& level_;
  // The pieces of the sweep the walk has still to follow, one at most per level of the tree.
  struct Piece {
    int32_t node;
    float startFraction, endFraction;
    Vec3 start, end;
  };
  std::vector<Piece> pieces_;
};
