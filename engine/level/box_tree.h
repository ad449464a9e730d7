#pragma once
// A tree of boxes for the traces, over the level's solid brushes or its patches' triangles.
// The level's own tree splits space at every face, so a long sweep across an open hall passes
// hundreds of its nodes and leaves to meet a handful of brushes; this tree holds each item
// once, in the box of its bounds (or, for small items close together, in one box with a few
// neighbours), four boxes to a node (tested at once), and a sweep descends only into the
// boxes its swept shape reaches, nearest first, and no further than the nearest hit so far.
#include <cstddef>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// An item's bounds (for a brush, where its axis-aligned sides lie).
struct TreeBox {
  float mins[3], maxs[3];
};

class BoxTree {
public:
  typedef float Lanes __attribute__((vector_size(16)));
  typedef int32_t LaneMask __attribute__((vector_size(16)));

  // One sweep as the boxes see it, worked out once for all the boxes it is tested against:
  // along each axis a, a box's mins..maxs widened by the shape's reach and a margin is entered
  // at box[enter[a]] * scale + enterOffset and left at box[leave[a]] * scale + leaveOffset
  // (its mins or its maxs, as the sweep moves up or down the axis), and a box outside
  // sweptLow..sweptHigh is not reached at all. An axis the sweep does not move along has a
  // scale of 0 and offsets that never narrow the stretch.
  struct Sweep {
    Lanes scale[3];
    Lanes enterOffset[3], leaveOffset[3];
    Lanes sweptLow[3], sweptHigh[3];
    intptr_t enter[3], leave[3];  // into a node's box: a (its mins) or 3 + a (its maxs)
  };
  // How much a box is widened beyond the shape's own reach and the epsilon MakeSweep is
  // given (the distance in front of a side at which a sweep stops): room for rounding. Far
  // from the origin a float's steps outgrow it, and the margin grows with the sweep's
  // largest coordinate instead (to a few hundred of its steps), so that rounding never turns
  // away a box the sweep reaches; within a level's usual size it stays kMargin.
  static constexpr float kMargin = 1.0f;
  static constexpr float kRelativeMargin = 1.0f / 65536.0f;
  // The largest coordinate (of the start, the end or the shape) a sweep the trees follow may
  // have: below it no sum MakeSweep works out overflows a float.
  static constexpr float kMaxSweepCoordinate = 1e38f;

  // The sweep from start to end of a shape reaching from shapeMins to shapeMaxs around its
  // position, widened by epsilon and the margin; false where a coordinate lies beyond
  // kMaxSweepCoordinate or is not a number, and no tree can follow the sweep.
  static bool MakeSweep(const float start[3], const float end[3], const float shapeMins[3], const float shapeMaxs[3],
                        float epsilon, Sweep& sweep);

  // Builds the tree over the listed items, whose bounds (all finite) are boxes[item]. A box
  // of the tree holds up to leafItems items where testing them is cheaper than another
  // level of boxes (small items close together, such as a curve's triangles); 1 gives every
  // item a box of its own.
  void Build(const std::vector<TreeBox>& boxes, const std::vector<int32_t>& items, int leafItems = 1);
  void Clear();
  bool Empty() const { return nodes_.empty(); }
  size_t Bytes() const { return nodes_.size() * sizeof(Node) + leafLists_.size() * sizeof(int32_t); }

  // Calls test(item) for each item whose box the sweep reaches before nearest, nearest
  // boxes first; test may lower nearest. Stops and returns false as soon as test does.
  template <typename Test>
  bool Visit(const Sweep& sweep, const float& nearest, Test&& test) const;

private:
  // Four boxes, a lane each (box[0..2] their mins, box[3..5] their maxs), and what each holds: a
  // node (>= 0), an item (-(item + 1)), a list of items (-(kList | offset) - 1:
  // leafLists_[offset] items from offset + 1), or nothing (kEmpty). The lanes that hold
  // something are the bits of used: whatever the box test makes of an empty lane's box, the
  // walk never follows it.
  struct alignas(64) Node {
    Lanes box[6];
    int32_t child[4];
    int32_t used;
    int32_t pad[3];
  };
  static constexpr int32_t kEmpty = INT32_MIN;
  static constexpr int32_t kList = 1 << 30;  // items and list offsets stay below it
  // Deeper than any path the build makes (the walk's list of pending boxes is sized by it).
  static constexpr int kMaxDepth = 64;
  // Below this depth the build halves the items instead of weighing splits by area, so no
  // path exceeds kMaxDepth (for fewer than 2^31 items).
  static constexpr int kAreaSplitDepth = kMaxDepth - 32;

  struct Item {
    TreeBox box;
    int32_t item;
  };
  // The binary tree the build splits first; its nodes are gathered four at a time.
  struct Binary {
    TreeBox box;
    int32_t left = -1, right = -1;  // -1 for a leaf
    int32_t item = -1;              // a leaf's child as a node holds it
  };
  // Which of the node's four boxes the sweep reaches before nearest (bit k for box k), and
  // where along the sweep it first does.
  static int Reaches(const Node& node, const Sweep& s, float nearest, float at[4]);
  int32_t BuildBinary(std::vector<Item>& items, int32_t first, int32_t count, int depth, int leafItems,
                      std::vector<Binary>& out);
  int32_t Gather(const std::vector<Binary>& binary, int32_t index);

  std::vector<Node> nodes_;  // node 0 is the root
  std::vector<int32_t> leafLists_;
};

// Each axis narrows a lane's stretch only by numbers: where overflow at the float's limits
// leaves an end of it that is not a number (an infinity less an infinity), the comparisons
// drop that end, which can only widen the stretch, and the exact test decides.
inline int BoxTree::Reaches(const Node& node, const Sweep& s, float nearest, float at[4]) {
#if defined(__SSE2__)
  __m128 nearT = _mm_setzero_ps(), farT = _mm_set1_ps(nearest), outside = _mm_setzero_ps();
  for (int a = 0; a < 3; ++a) {
    const __m128 mins = node.box[a], maxs = node.box[3 + a];
    outside = _mm_or_ps(outside, _mm_or_ps(_mm_cmpgt_ps(mins, s.sweptHigh[a]), _mm_cmplt_ps(maxs, s.sweptLow[a])));
    const __m128 enter = _mm_add_ps(_mm_mul_ps(node.box[s.enter[a]], s.scale[a]), s.enterOffset[a]);
    const __m128 leave = _mm_add_ps(_mm_mul_ps(node.box[s.leave[a]], s.scale[a]), s.leaveOffset[a]);
    nearT = _mm_max_ps(nearT, enter);
    farT = _mm_min_ps(farT, leave);
  }
  _mm_storeu_ps(at, nearT);
  return ~_mm_movemask_ps(_mm_or_ps(outside, _mm_cmpgt_ps(nearT, farT))) & 15;
#else
  Lanes nearT = {0, 0, 0, 0};
  Lanes farT = {nearest, nearest, nearest, nearest};
  LaneMask outside = {0, 0, 0, 0};
  for (int a = 0; a < 3; ++a) {
    outside |= (node.box[a] > s.sweptHigh[a]) | (node.box[3 + a] < s.sweptLow[a]);
    const Lanes enter = node.box[s.enter[a]] * s.scale[a] + s.enterOffset[a];
    const Lanes leave = node.box[s.leave[a]] * s.scale[a] + s.leaveOffset[a];
    nearT = enter > nearT ? enter : nearT;
    farT = leave < farT ? leave : farT;
  }
  outside |= nearT > farT;
  int reaches = 0;
  for (int k = 0; k < 4; ++k) {
    at[k] = nearT[k];
    if (!outside[k]) reaches |= 1 << k;
  }
  return reaches;
#endif
}

template <typename Test>
bool BoxTree::Visit(const Sweep& s, const float& nearest, Test&& test) const {
  if (nodes_.empty()) return true;
  struct Pending {
    int32_t what;  // as a node's child
    float at;
  };
  // Each node leaves at most three pending, and a path has at most kMaxDepth nodes.
  Pending stack[3 * (kMaxDepth + 1)];
  int top = 0;
  int32_t what = 0;  // the box in hand: the nearest reached that is not done with
  for (;;) {
    if (what >= 0) {
      const Node& node = nodes_[what];
      float at[4];
      const int reaches = Reaches(node, s, nearest, at) & node.used;
      if (reaches != 0) {
        if ((reaches & (reaches - 1)) == 0) {  // one child: straight down
          what = node.child[__builtin_ctz(static_cast<unsigned>(reaches))];
          continue;
        }
        // The reached children nearest first: the nearest in hand, the others pending with
        // the farthest deepest.
        Pending reached[4];
        int count = 0;
        for (int k = 0; k < 4; ++k) {
          if (!(reaches & (1 << k))) continue;
          const Pending p{node.child[k], at[k]};
          int i = count++;
          while (i > 0 && reached[i - 1].at > p.at) {
            reached[i] = reached[i - 1];
            --i;
          }
          reached[i] = p;
        }
        while (count > 1) stack[top++] = reached[--count];
        what = reached[0].what;
        continue;
      }
    } else {
      const int32_t leaf = -(what + 1);
      if (!(leaf & kList)) {
        if (!test(leaf)) return false;
      } else {
        const int32_t* list = &leafLists_[leaf & ~kList];
        for (int32_t i = 1; i <= list[0]; ++i) {
          if (!test(list[i])) return false;
        }
      }
    }
    // The next pending box that still lies before the nearest hit (which may have come since
    // it was put aside).
    for (;;) {
      if (top == 0) return true;
      const Pending& pending = stack[--top];
      if (pending.at > nearest) continue;
      what = pending.what;
      break;
    }
  }
}
