// The tree of boxes: built once at load by splitting the items where the boxes'
// surface areas say a sweep will meet the fewest of them.
#include "engine/level/box_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Candidate planes per axis when a node is split.
constexpr int kBins = 16;

struct Box {
  float mins[3] = {1e30f, 1e30f, 1e30f};
  float maxs[3] = {-1e30f, -1e30f, -1e30f};
  void Add(const TreeBox& b) {
    for (int a = 0; a < 3; ++a) {
      mins[a] = std::min(mins[a], b.mins[a]);
      maxs[a] = std::max(maxs[a], b.maxs[a]);
    }
  }
  void Add(const Box& b) {
    for (int a = 0; a < 3; ++a) {
      mins[a] = std::min(mins[a], b.mins[a]);
      maxs[a] = std::max(maxs[a], b.maxs[a]);
    }
  }
  // Half the surface area: what a sweep's chance of reaching the box goes with.
  double Area() const {
    if (mins[0] > maxs[0]) return 0.0;
    const double x = maxs[0] - mins[0], y = maxs[1] - mins[1], z = maxs[2] - mins[2];
    return x * y + y * z + z * x;
  }
};

// Halves first: the sum of two huge bounds would overflow.
inline float Centre(const TreeBox& b, int axis) { return b.mins[axis] * 0.5f + b.maxs[axis] * 0.5f; }

// Which of the bins from lo (scale bins a unit) holds c, in doubles: the distance between two
// bounds near the float's limits does not fit a float.
inline int BinOf(float c, float lo, double scale) {
  const double at = (static_cast<double>(c) - lo) * scale;
  return at < 1.0 ? 0 : at >= kBins - 1 ? kBins - 1 : static_cast<int>(at);
}

}  // namespace

bool BoxTree::MakeSweep(const float start[3], const float end[3], const float shapeMins[3], const float shapeMaxs[3],
                        float epsilon, Sweep& s) {
  float largest = 0.0f;
  for (int a = 0; a < 3; ++a) {
    largest =
        std::max({largest, std::fabs(start[a]), std::fabs(end[a]), std::fabs(shapeMins[a]), std::fabs(shapeMaxs[a])});
  }
  if (!(largest <= kMaxSweepCoordinate)) return false;
  const float margin = std::max(kMargin, largest * kRelativeMargin);
  const float unbounded = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    // The shape at p overlaps a box's lo..hi on this axis when lo - maxs <= p <= hi - mins;
    // the margin widens that.
    const float reachLow = -shapeMaxs[a] - epsilon - margin, reachHigh = -shapeMins[a] + epsilon + margin;
    const float move = end[a] - start[a];
    const bool still = !(std::fabs(move) > 1e-20f);
    const float inverse = still ? 0.0f : 1.0f / move;
    const float lowOffset = still ? -unbounded : (reachLow - start[a]) * inverse;
    const float highOffset = still ? unbounded : (reachHigh - start[a]) * inverse;
    // Moving down the axis, a box is entered at its maxs and left at its mins.
    const bool down = inverse < 0.0f;
    const float enterOffset = down ? highOffset : lowOffset, leaveOffset = down ? lowOffset : highOffset;
    // The box's mins must not lie beyond the sweep's far end, nor its maxs before its near end.
    const float sweptHigh = std::max(start[a], end[a]) - reachLow;
    const float sweptLow = std::min(start[a], end[a]) - reachHigh;
    s.scale[a] = Lanes{inverse, inverse, inverse, inverse};
    s.enterOffset[a] = Lanes{enterOffset, enterOffset, enterOffset, enterOffset};
    s.leaveOffset[a] = Lanes{leaveOffset, leaveOffset, leaveOffset, leaveOffset};
    s.sweptLow[a] = Lanes{sweptLow, sweptLow, sweptLow, sweptLow};
    s.sweptHigh[a] = Lanes{sweptHigh, sweptHigh, sweptHigh, sweptHigh};
    s.enter[a] = down ? 3 + a : a;
    s.leave[a] = down ? a : 3 + a;
  }
  return true;
}

void BoxTree::Clear() {
  std::vector<Node>().swap(nodes_);
  std::vector<int32_t>().swap(leafLists_);
}

void BoxTree::Build(const std::vector<TreeBox>& boxes, const std::vector<int32_t>& listed, int leafItems) {
  Clear();
  if (listed.empty()) return;
  std::vector<Item> items;
  items.reserve(listed.size());
  for (int32_t b : listed) items.push_back(Item{boxes[b], b});
  std::vector<Binary> binary;
  binary.reserve(items.size() * 2);
  const int32_t root = BuildBinary(items, 0, static_cast<int32_t>(items.size()), 0, std::max(1, leafItems), binary);
  nodes_.reserve(items.size() / 2 + 1);
  if (binary[root].left < 0) {
    // One leaf: a root holding it alone.
    Binary top;
    top.box = binary[root].box;
    top.left = root;
    top.right = -1;
    binary.push_back(top);
    Gather(binary, static_cast<int32_t>(binary.size()) - 1);
  } else {
    Gather(binary, root);
  }
}

int32_t BoxTree::BuildBinary(std::vector<Item>& items, int32_t first, int32_t count, int depth, int leafItems,
                             std::vector<Binary>& out) {
  Box bounds, centres;
  for (int32_t i = first; i < first + count; ++i) {
    bounds.Add(items[i].box);
    for (int a = 0; a < 3; ++a) {
      const float c = Centre(items[i].box, a);
      centres.mins[a] = std::min(centres.mins[a], c);
      centres.maxs[a] = std::max(centres.maxs[a], c);
    }
  }
  const int32_t index = static_cast<int32_t>(out.size());
  out.emplace_back();
  for (int a = 0; a < 3; ++a) {
    out[index].box.mins[a] = bounds.mins[a];
    out[index].box.maxs[a] = bounds.maxs[a];
  }
  if (count == 1) {
    out[index].item = -(items[first].item + 1);
    return index;
  }

  // The split of least cost among the bins' boundaries on every axis: the items on each
  // side weighted by the area of their box. Deep down, where the areas have made the tree
  // lopsided, the items are halved instead, so that no path grows too long.
  int bestAxis = -1, bestBin = 0;
  double bestCost = 1e300;
  for (int axis = 0; axis < 3 && depth < kAreaSplitDepth; ++axis) {
    const float lo = centres.mins[axis], hi = centres.maxs[axis];
    if (!(hi > lo)) continue;
    const double scale = kBins / (static_cast<double>(hi) - lo);
    Box binBoxes[kBins];
    int32_t binCounts[kBins] = {};
    for (int32_t i = first; i < first + count; ++i) {
      const int bin = BinOf(Centre(items[i].box, axis), lo, scale);
      binBoxes[bin].Add(items[i].box);
      ++binCounts[bin];
    }
    double leftArea[kBins];
    int32_t leftCount[kBins];
    Box left;
    int32_t n = 0;
    for (int k = 0; k < kBins; ++k) {
      left.Add(binBoxes[k]);
      n += binCounts[k];
      leftArea[k] = left.Area();
      leftCount[k] = n;
    }
    Box right;
    n = 0;
    for (int k = kBins - 1; k > 0; --k) {
      right.Add(binBoxes[k]);
      n += binCounts[k];
      if (leftCount[k - 1] == 0 || n == 0) continue;
      const double cost = leftCount[k - 1] * leftArea[k - 1] + n * right.Area();
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestBin = k;
      }
    }
  }
  // A few items stay together where testing each costs less than the split's boxes (a box
  // is tested for about what an item is).
  if (count <= leafItems && (bestAxis < 0 || bestCost + bounds.Area() >= count * bounds.Area())) {
    out[index].item = -((kList | static_cast<int32_t>(leafLists_.size())) + 1);
    leafLists_.push_back(count);
    for (int32_t i = first; i < first + count; ++i) leafLists_.push_back(items[i].item);
    std::sort(leafLists_.end() - count, leafLists_.end());
    return index;
  }
  int32_t half = 0;
  if (bestAxis >= 0) {
    const float lo = centres.mins[bestAxis];
    const double scale = kBins / (static_cast<double>(centres.maxs[bestAxis]) - lo);
    const auto middle = std::partition(items.begin() + first, items.begin() + first + count, [&](const Item& item) {
      return BinOf(Centre(item.box, bestAxis), lo, scale) < bestBin;
    });
    half = static_cast<int32_t>(middle - (items.begin() + first));
  }
  if (half == 0 || half == count) {
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
      if (centres.maxs[a] - centres.mins[a] > centres.maxs[axis] - centres.mins[axis]) axis = a;
    }
    half = count / 2;
    std::nth_element(items.begin() + first, items.begin() + first + half, items.begin() + first + count,
                     [axis](const Item& a, const Item& b) { return Centre(a.box, axis) < Centre(b.box, axis); });
  }
  const int32_t left = BuildBinary(items, first, half, depth + 1, leafItems, out);
  const int32_t right = BuildBinary(items, first + half, count - half, depth + 1, leafItems, out);
  out[index].left = left;
  out[index].right = right;
  return index;
}

int32_t BoxTree::Gather(const std::vector<Binary>& binary, int32_t index) {
  // The node's two halves, and then the halves of the widest of them, until four.
  int32_t slots[4] = {binary[index].left, binary[index].right, -1, -1};
  int used = slots[1] >= 0 ? 2 : 1;
  while (used < 4) {
    int widest = -1;
    double widestArea = -1.0;
    for (int k = 0; k < used; ++k) {
      const Binary& b = binary[slots[k]];
      if (b.left < 0) continue;
      Box box;
      box.Add(b.box);
      if (box.Area() > widestArea) {
        widestArea = box.Area();
        widest = k;
      }
    }
    if (widest < 0) break;
    const Binary& b = binary[slots[widest]];
    slots[widest] = b.left;
    slots[used++] = b.right;
  }
  const int32_t node = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  int32_t child[4] = {kEmpty, kEmpty, kEmpty, kEmpty};
  for (int k = 0; k < used; ++k) {
    const Binary& b = binary[slots[k]];
    child[k] = b.left < 0 ? b.item : Gather(binary, slots[k]);
  }
  Node& n = nodes_[node];
  n.used = (1 << used) - 1;
  for (int k = 0; k < 3; ++k) n.pad[k] = 0;
  for (int k = 0; k < 4; ++k) {
    n.child[k] = child[k];
    for (int a = 0; a < 3; ++a) {
      // An empty lane's box is a point at the origin: it is never followed (used says so),
      // and the box test still reads numbers there.
      n.box[a][k] = k < used ? binary[slots[k]].box.mins[a] : 0.0f;
      n.box[3 + a][k] = k < used ? binary[slots[k]].box.maxs[a] : 0.0f;
    }
  }
  return node;
}
