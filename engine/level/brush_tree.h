#pragma once
// A tree of boxes over the level's solid brushes, for the traces. The level's own tree splits
// space at every face, so a long sweep across an open hall passes hundreds of its nodes and
// leaves to meet a handful of brushes; this tree holds each brush once, as the box of its
// bounds, four boxes to a node (tested at once), and a sweep descends only into the boxes
// its swept shape reaches, nearest first, and no further than the nearest hit so far.
#include <cstddef>
#include <cstdint>
#include <vector>

// A brush's bounds: where its axis-aligned sides lie.
struct BrushBox {
  float mins[3], maxs[3];
};

class BrushTree {
public:
  typedef float Lanes __attribute__((vector_size(16)));
  typedef int32_t LaneMask __attribute__((vector_size(16)));

  // One sweep as the boxes see it: where it starts, 1 / its move along each axis, and how
  // far the shape reaches past a box's sides (its own extent and a margin) on either side.
  struct Sweep {
    float start[3];
    float inverse[3];                 // 0 where still
    bool still[3];                    // the sweep does not move along this axis (or too little to divide by)
    float reachLow[3], reachHigh[3];  // added to a box's mins and maxs
  };
  // How much a box is widened beyond the shape's own reach: more than the distance in front
  // of a side at which a sweep stops, with room for rounding.
  static constexpr float kMargin = 1.0f;

  // The sweep from start to end of a shape reaching from shapeMins to shapeMaxs around its
  // position, widened by epsilon and the margin.
  static Sweep MakeSweep(const float start[3], const float end[3], const float shapeMins[3], const float shapeMaxs[3],
                         float epsilon);

  // Builds the tree over the listed brushes, whose bounds (all finite) are boxes[brush].
  void Build(const std::vector<BrushBox>& boxes, const std::vector<int32_t>& brushes);
  void Clear();
  bool Empty() const { return nodes_.empty(); }
  size_t Bytes() const { return nodes_.size() * sizeof(Node); }

  // Calls test(brush) for each brush whose box the sweep reaches before nearest, nearest
  // boxes first; test may lower nearest. Stops and returns false as soon as test does.
  template <typename Test>
  bool Visit(const Sweep& sweep, const float& nearest, Test&& test) const;

private:
  // Four boxes, a lane each, and what each holds: a node (>= 0), a brush (-(brush + 1)), or
  // nothing (kEmpty, with a box no sweep reaches).
  struct alignas(64) Node {
    Lanes mins[3], maxs[3];
    int32_t child[4];
    int32_t pad[4];
  };
  static constexpr int32_t kEmpty = INT32_MIN;
  // Deeper than any tree the build makes: it stops splitting there.
  static constexpr int kMaxDepth = 64;
  // Below this depth the build halves the brushes instead of weighing splits by area, so no
  // path exceeds kMaxDepth (for fewer than 2^31 brushes).
  static constexpr int kAreaSplitDepth = kMaxDepth - 32;

  struct Item {
    BrushBox box;
    int32_t brush;
  };
  // The binary tree the build splits first; its nodes are gathered four at a time.
  struct Binary {
    BrushBox box;
    int32_t left = -1, right = -1;  // -1 for one brush
    int32_t brush = -1;
  };
  int32_t BuildBinary(std::vector<Item>& items, int32_t first, int32_t count, int depth, std::vector<Binary>& out);
  int32_t Gather(const std::vector<Binary>& binary, int32_t index);

  std::vector<Node> nodes_;  // node 0 is the root
};

template <typename Test>
bool BrushTree::Visit(const Sweep& s, const float& nearest, Test&& test) const {
  if (nodes_.empty()) return true;
  struct Pending {
    int32_t what;  // as a node's child
    float at;
  };
  // Each node popped pushes at most four, and a path has at most kMaxDepth nodes.
  Pending stack[3 * (kMaxDepth + 1) + 4];
  int top = 0;
  stack[top++] = {0, 0.0f};
  const Lanes zero = {0, 0, 0, 0};
  while (top > 0) {
    const Pending pending = stack[--top];
    if (pending.at > nearest) continue;  // a nearer hit came since it was pushed
    if (pending.what < 0) {
      if (!test(-(pending.what + 1))) return false;
      continue;
    }
    const Node& node = nodes_[pending.what];
    Lanes nearT = zero;
    Lanes farT = {nearest, nearest, nearest, nearest};
    LaneMask outside = {0, 0, 0, 0};
    for (int a = 0; a < 3; ++a) {
      const Lanes lo = node.mins[a] + s.reachLow[a];
      const Lanes hi = node.maxs[a] + s.reachHigh[a];
      if (s.still[a]) {
        outside |= (lo > s.start[a]) | (hi < s.start[a]);
        continue;
      }
      const Lanes u = (lo - s.start[a]) * s.inverse[a];
      const Lanes v = (hi - s.start[a]) * s.inverse[a];
      const Lanes enter = u < v ? u : v;
      const Lanes leave = u < v ? v : u;
      nearT = enter > nearT ? enter : nearT;
      farT = leave < farT ? leave : farT;
    }
    outside |= nearT > farT;
    // The reached children, nearest first.
    Pending reached[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
      if (outside[k]) continue;
      const Pending p{node.child[k], nearT[k]};
      int i = count++;
      while (i > 0 && reached[i - 1].at > p.at) {
        reached[i] = reached[i - 1];
        --i;
      }
      reached[i] = p;
    }
    while (count > 0) stack[top++] = reached[--count];
  }
  return true;
}
