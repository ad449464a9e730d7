// Collision records of the level's patches and their tree of boxes, built once at load, and
// the sweep of a ray, sphere or box against their triangles with the brushes' epsilon.
#include "engine/level/patch_collision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/level/level_data.h"

namespace {

// Triangles per run, a lane each of the run's bounds: few enough that they stay tight along a
// row of the patch.
constexpr int kRunLength = 4;
// Runs per leaf of the tree, and its depth (halving the runs at each level, a level of
// 2^31 triangles needs fewer than 32).
constexpr int kRunsPerLeaf = 2;
constexpr int kMaxTreeLevels = 40;
// Triangles thinner than this (twice their area) have no usable plane and stop nothing.
constexpr float kMinTwiceArea = 1e-4f;
constexpr int32_t kContentsSolid = 1;
// With a triangle's turning edges while the collision is built: an edge has no plane, and the
// triangle stops nothing.
constexpr uint32_t kDegenerate = 8;

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 CentreOf(const Vec3& mins, const Vec3& maxs) {
  return Vec3((mins.x + maxs.x) * 0.5f, (mins.y + maxs.y) * 0.5f, (mins.z + maxs.z) * 0.5f);
}
inline Vec3 Min(const Vec3& a, const Vec3& b) {
  return Vec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
inline Vec3 Max(const Vec3& a, const Vec3& b) {
  return Vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
// Whether the shape, swept from the start up to the fraction given, comes within the margin
// of the box: a long slanting sweep passes by most boxes its own bounds overlap. The root
// asks this, worked on all three axes at once; every node, run and triangle below it asks
// the same of four boxes at once (SweepReachesFour). The swept bounds decide an axis the
// sweep does not move along; on the others the stretch of the move within the widened box
// narrows to what all three share. It only turns away what cannot be hit: the margin leaves
// a unit to spare for rounding.
[[gnu::always_inline]] inline bool SweepReaches(const PatchLanes& mins, const PatchLanes& maxs, const PatchSweep& s,
                                                float upTo) {
#if defined(__SSE2__)
  const __m128 lo = mins, hi = maxs;
  if (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(lo, s.laneSweptMaxs), _mm_cmplt_ps(hi, s.laneSweptMins)))) return false;
  const __m128 a = _mm_mul_ps(_mm_sub_ps(lo, s.laneLow), s.laneInverse);
  const __m128 b = _mm_mul_ps(_mm_sub_ps(hi, s.laneHigh), s.laneInverse);
  // A still axis (and the fourth lane) has a 0 inverse: its 0 never raises the start of the
  // stretch, and its end is lifted to infinity.
  __m128 nearT = _mm_max_ps(_mm_min_ps(a, b), _mm_setzero_ps());
  __m128 farT = _mm_max_ps(_mm_max_ps(a, b), s.laneStillEnd);
  nearT = _mm_max_ps(nearT, _mm_shuffle_ps(nearT, nearT, _MM_SHUFFLE(1, 0, 3, 2)));
  nearT = _mm_max_ss(nearT, _mm_shuffle_ps(nearT, nearT, _MM_SHUFFLE(2, 3, 0, 1)));
  farT = _mm_min_ps(farT, _mm_shuffle_ps(farT, farT, _MM_SHUFFLE(1, 0, 3, 2)));
  farT = _mm_min_ss(farT, _mm_shuffle_ps(farT, farT, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(nearT) <= std::min(_mm_cvtss_f32(farT), upTo);
#else
  const LaneMask apart = (mins > s.laneSweptMaxs) | (maxs < s.laneSweptMins);
  if (apart[0] | apart[1] | apart[2] | apart[3]) return false;
  const PatchLanes a = (mins - s.laneLow) * s.laneInverse;
  const PatchLanes b = (maxs - s.laneHigh) * s.laneInverse;
  const PatchLanes nearT = a < b ? a : b;
  PatchLanes farT = a < b ? b : a;
  farT = farT < s.laneStillEnd ? s.laneStillEnd : farT;
  float t0 = 0.0f, t1 = upTo;
  for (int axis = 0; axis < 3; ++axis) {
    t0 = nearT[axis] > t0 ? nearT[axis] : t0;
    t1 = farT[axis] < t1 ? farT[axis] : t1;
  }
  return t0 <= t1;
#endif
}

inline PatchLanes Lanes(const Vec3& v, float w) { return PatchLanes{v.x, v.y, v.z, w}; }
inline PatchLanes Splat(float v) { return PatchLanes{v, v, v, v}; }

}  // namespace

// The sweep as the four-lane tests read it, worked out once a trace: each figure of
// SweepReaches's lanes spread over all four lanes; the shape's start, end, mins and maxs, for
// measuring it against a triangle's four planes at once; and the faces' distances by axis,
// the faces towards + in one set of lanes and those towards - in another.
struct PatchSweepLanes {
  PatchLanes sweptMins[3], sweptMaxs[3];
  PatchLanes low[3], high[3], inverse[3], stillEnd[3];
  PatchLanes start[3], end[3], move[3];
  PatchLanes shapeMins[3], shapeMaxs[3], radius;
  PatchLanes faceStarts[2], faceEnds[2], faceRadius;
  explicit PatchSweepLanes(const PatchSweep& s) {
    const float starts[3] = {s.start.x, s.start.y, s.start.z};
    const float ends[3] = {s.end.x, s.end.y, s.end.z};
    const float moves[3] = {s.move.x, s.move.y, s.move.z};
    const float mins[3] = {s.mins.x, s.mins.y, s.mins.z};
    const float maxs[3] = {s.maxs.x, s.maxs.y, s.maxs.z};
    for (int axis = 0; axis < 3; ++axis) {
      sweptMins[axis] = Splat(s.laneSweptMins[axis]);
      sweptMaxs[axis] = Splat(s.laneSweptMaxs[axis]);
      low[axis] = Splat(s.laneLow[axis]);
      high[axis] = Splat(s.laneHigh[axis]);
      inverse[axis] = Splat(s.laneInverse[axis]);
      stillEnd[axis] = Splat(s.laneStillEnd[axis]);
      start[axis] = Splat(starts[axis]);
      end[axis] = Splat(ends[axis]);
      move[axis] = Splat(moves[axis]);
      shapeMins[axis] = Splat(mins[axis]);
      shapeMaxs[axis] = Splat(maxs[axis]);
    }
    radius = Splat(s.radius);
    for (int side = 0; side < 2; ++side) {
      faceStarts[side] = PatchLanes{s.faceStarts[side], s.faceStarts[2 + side], s.faceStarts[4 + side], 0.0f};
      faceEnds[side] = PatchLanes{s.faceEnds[side], s.faceEnds[2 + side], s.faceEnds[4 + side], 0.0f};
    }
    faceRadius = Splat(s.faceRadius);
  }
};

namespace {

// A node's children in the order they are pushed (the farthest first), a byte each from the
// lowest: by whether its first half is nearer along the move (bit 0), the first child of the
// first half nearer than the second (bit 1) and that of the second half (bit 2).
constexpr uint32_t PushOrder(bool firstHalf, bool near0, bool near1) {
  const uint32_t a0 = near0 ? 0 : 1, a1 = 1 - a0, b0 = near1 ? 2 : 3, b1 = 5 - b0;
  return firstHalf ? (b1 | b0 << 8 | a1 << 16 | a0 << 24) : (a1 | a0 << 8 | b1 << 16 | b0 << 24);
}
constexpr uint32_t kPushOrders[8] = {PushOrder(false, false, false), PushOrder(true, false, false),
                                     PushOrder(false, true, false),  PushOrder(true, true, false),
                                     PushOrder(false, false, true),  PushOrder(true, false, true),
                                     PushOrder(false, true, true),   PushOrder(true, true, true)};

inline PatchLanes LaneMin(const PatchLanes& a, const PatchLanes& b) { return a < b ? a : b; }
inline PatchLanes LaneMax(const PatchLanes& a, const PatchLanes& b) { return a > b ? a : b; }

// SweepReaches for four boxes at once, bit k for the box in lane k. Each lane works out what
// SweepReaches works out for its box, step for step, so both say the same of every box.
[[gnu::always_inline]] inline unsigned SweepReachesFour(const PatchLanes* mins, const PatchLanes* maxs,
                                                        const PatchSweepLanes& s, float upTo) {
  const LaneMask apart = (mins[0] > s.sweptMaxs[0]) | (maxs[0] < s.sweptMins[0]) | (mins[1] > s.sweptMaxs[1]) |
                         (maxs[1] < s.sweptMins[1]) | (mins[2] > s.sweptMaxs[2]) | (maxs[2] < s.sweptMins[2]);
  const PatchLanes zero = Splat(0.0f);
  const PatchLanes ax = (mins[0] - s.low[0]) * s.inverse[0], bx = (maxs[0] - s.high[0]) * s.inverse[0];
  const PatchLanes ay = (mins[1] - s.low[1]) * s.inverse[1], by = (maxs[1] - s.high[1]) * s.inverse[1];
  const PatchLanes az = (mins[2] - s.low[2]) * s.inverse[2], bz = (maxs[2] - s.high[2]) * s.inverse[2];
  const PatchLanes nearT[3] = {LaneMax(LaneMin(ax, bx), zero), LaneMax(LaneMin(ay, by), zero),
                               LaneMax(LaneMin(az, bz), zero)};
  const PatchLanes farT[3] = {LaneMax(LaneMax(ax, bx), s.stillEnd[0]), LaneMax(LaneMax(ay, by), s.stillEnd[1]),
                              LaneMax(LaneMax(az, bz), s.stillEnd[2])};
  // SweepReaches's fourth lane adds a 0 to the starts and an infinity to the ends, which
  // change nothing: a start is never below 0 and an end never a NaN (the max gives the still
  // end for one) nor above infinity.
  const PatchLanes nearest = LaneMax(LaneMax(nearT[0], nearT[2]), nearT[1]);
  const PatchLanes farthest = LaneMin(LaneMin(farT[0], farT[2]), farT[1]);
  const LaneMask reaches = (nearest <= LaneMin(Splat(upTo), farthest)) & ~apart;
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(reaches)));
#else
  return (reaches[0] ? 1u : 0u) | (reaches[1] ? 2u : 0u) | (reaches[2] ? 4u : 0u) | (reaches[3] ? 8u : 0u);
#endif
}

// The sweep's distances from a plane at its start and end, as a brush side measures them:
// a box by its corner nearest the plane, a sphere by its radius.
[[gnu::always_inline]] inline void MeasureSweep(const Vec3& n, float d, const PatchSweep& sweep, float& sd, float& ed) {
  if (sweep.isBox) {
    const Vec3 offset(n.x < 0 ? sweep.maxs.x : sweep.mins.x, n.y < 0 ? sweep.maxs.y : sweep.mins.y,
                      n.z < 0 ? sweep.maxs.z : sweep.mins.z);
    const float o = Dot(n, offset);
    sd = Dot(n, sweep.start) + o - d;
    ed = Dot(n, sweep.end) + o - d;
  } else {
    sd = Dot(n, sweep.start) - d - sweep.radius;
    ed = Dot(n, sweep.end) - d - sweep.radius;
  }
}

}  // namespace

void PatchCollision::ClearPatchCollision() {
  patchCount_ = 0;
  rootMins_ = rootMaxs_ = PatchLanes{};
  std::vector<Run>().swap(runs_);
  std::vector<Node>().swap(nodes_);
  std::vector<Triangle>().swap(triangles_);
}

void PatchCollision::BuildPatchCollision(const LevelData& map) {
  ClearPatchCollision();
  std::vector<PendingRun> pending;
  std::vector<Bounds> boxes;    // per triangle
  std::vector<uint8_t> traits;  // per triangle: its edges that turn, and kDegenerate
  for (int f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    if (face.type != kFaceTypePatch) continue;
    const int32_t shader = face.shaderIndex;
    if (shader < 0 || shader >= map.shaderCount) continue;
    // The brushes' rule: water and shaders without the solid bit stop nothing.
    if (!(map.shaderRecords[shader].contents & kContentsSolid) || map.waterFlags[shader]) continue;
    AddPatchRuns(map, f, pending, boxes, traits);
  }
  if (pending.empty()) return;
  std::vector<HalvingNode> tree;
  tree.reserve(pending.size() * 2);
  tree.push_back(HalvingNode{});
  BuildHalvingTree(tree, pending, 0, 0, static_cast<int32_t>(pending.size()), 0);

  // The runs in the tree's order, and their triangles with them, so that what a leaf holds
  // lies together.
  std::vector<Triangle> ordered;
  ordered.reserve(triangles_.size());
  runs_.reserve(pending.size());
  const float inf = std::numeric_limits<float>::infinity();
  for (const PendingRun& p : pending) {
    Run run{};
    run.firstTriangle = static_cast<int32_t>(ordered.size());
    for (int axis = 0; axis < 3; ++axis) {
      run.boxes.mins[axis] = Splat(inf);
      run.boxes.maxs[axis] = Splat(-inf);
    }
    for (int k = 0; k < p.triangleCount; ++k) {
      const int32_t t = p.firstTriangle + k;
      ordered.push_back(triangles_[t]);
      const Bounds& box = boxes[t];
      const float mins[3] = {box.mins.x, box.mins.y, box.mins.z};
      const float maxs[3] = {box.maxs.x, box.maxs.y, box.maxs.z};
      for (int axis = 0; axis < 3; ++axis) {
        run.boxes.mins[axis][k] = mins[axis];
        run.boxes.maxs[axis][k] = maxs[axis];
      }
      if (!(traits[t] & kDegenerate)) run.laneMask |= 1u << k;
      run.turns |= (traits[t] & 7u) << (3 * k);
    }
    runs_.push_back(run);
  }
  triangles_.swap(ordered);

  rootMins_ = Lanes(tree[0].bounds.mins, 0.0f);
  rootMaxs_ = Lanes(tree[0].bounds.maxs, 0.0f);
  nodes_.reserve(tree.size() / 3 + 1);
  if (tree[0].child < 0) {  // a root with few runs: one node with the root alone
    Node node{};
    for (int axis = 0; axis < 3; ++axis) {
      node.boxes.mins[axis] = Splat(inf);
      node.boxes.maxs[axis] = Splat(-inf);
    }
    const float mins[3] = {tree[0].bounds.mins.x, tree[0].bounds.mins.y, tree[0].bounds.mins.z};
    const float maxs[3] = {tree[0].bounds.maxs.x, tree[0].bounds.maxs.y, tree[0].bounds.maxs.z};
    for (int axis = 0; axis < 3; ++axis) {
      node.boxes.mins[axis][0] = mins[axis];
      node.boxes.maxs[axis][0] = maxs[axis];
    }
    node.first[0] = tree[0].firstRun;
    node.count[0] = tree[0].runCount;
    nodes_.push_back(node);
  } else {
    AddNode(tree, 0);
  }
}

void PatchCollision::AddPatchRuns(const LevelData& map, int f, std::vector<PendingRun>& runs,
                                  std::vector<Bounds>& boxes, std::vector<uint8_t>& traits) {
  const MapFace& face = map.faces[f];
  if (face.firstMeshIndex < 0 || face.meshIndexCount < 3 ||
      static_cast<int64_t>(face.firstMeshIndex) + face.meshIndexCount > map.meshIndexCount) {
    return;
  }
  const size_t runsBefore = runs.size();
  PendingRun run{};
  for (int k = 0; k + 2 < face.meshIndexCount; k += 3) {
    Vec3 corner[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      const int64_t v = static_cast<int64_t>(face.firstVertex) + map.meshIndices[face.firstMeshIndex + k + c];
      if (v < 0 || v >= map.vertexCount) {
        inside = false;
        break;
      }
      corner[c] = map.vertices[v].position;
    }
    if (!inside) continue;
    const Vec3 normal = Cross(Sub(corner[1], corner[0]), Sub(corner[2], corner[0]));
    const float twiceArea = std::sqrt(Dot(normal, normal));
    if (!(twiceArea > kMinTwiceArea) || !std::isfinite(twiceArea)) continue;  // also refuses NaN
    const Vec3 unit(normal.x / twiceArea, normal.y / twiceArea, normal.z / twiceArea);

    if (run.triangleCount == 0) {
      run.firstTriangle = static_cast<int32_t>(triangles_.size());
      run.bounds = {corner[0], corner[0]};
    }
    bool flat = false;
    uint32_t turns = 0;
    triangles_.push_back(MakeTriangle(corner, unit, turns, flat));
    traits.push_back(static_cast<uint8_t>(turns | (flat ? kDegenerate : 0u)));
    boxes.push_back({Min(Min(corner[0], corner[1]), corner[2]), Max(Max(corner[0], corner[1]), corner[2])});
    for (const Vec3& p : corner) {
      run.bounds.mins = Min(run.bounds.mins, p);
      run.bounds.maxs = Max(run.bounds.maxs, p);
    }
    if (++run.triangleCount == kRunLength) {
      runs.push_back(run);
      run.triangleCount = 0;
    }
  }
  if (run.triangleCount > 0) runs.push_back(run);
  if (runs.size() > runsBefore) ++patchCount_;
}

PatchCollision::Triangle PatchCollision::MakeTriangle(const Vec3* c, const Vec3& unit, uint32_t& turns,
                                                      bool& degenerate) {
  Triangle t{};
  t.x[0] = unit.x;
  t.y[0] = unit.y;
  t.z[0] = unit.z;
  t.distance[0] = Dot(unit, c[0]);
  turns = 0;
  degenerate = false;
  // The edge planes as the surface's front side sees them; from the back the cross products
  // change sign and the turn away from the third corner undoes it, unless the third corner
  // lies on the plane, where nothing turns it back. An edge without a plane leaves the
  // triangle stopping nothing.
  for (int k = 0; k < 3; ++k) {
    const Vec3& a = c[k];
    Vec3 en = Cross(Sub(c[(k + 1) % 3], a), unit);
    const float enLength = std::sqrt(Dot(en, en));
    if (!(enLength > 0.0f)) {
      degenerate = true;
      continue;
    }
    en = Vec3(en.x / enLength, en.y / enLength, en.z / enLength);
    const float lean = Dot(en, Sub(c[(k + 2) % 3], a));
    if (lean > 0) en = Vec3(-en.x, -en.y, -en.z);
    if (!(lean > 0) && !(lean < 0)) turns |= 1u << k;
    t.x[k + 1] = en.x;
    t.y[k + 1] = en.y;
    t.z[k + 1] = en.z;
    t.distance[k + 1] = Dot(en, a);
  }
  return t;
}

void PatchCollision::BuildHalvingTree(std::vector<HalvingNode>& tree, std::vector<PendingRun>& runs, int32_t index,
                                      int32_t firstRun, int32_t runCount, int depth) {
  Bounds bounds = runs[firstRun].bounds;
  Bounds centres = {Vec3(1e30f, 1e30f, 1e30f), Vec3(-1e30f, -1e30f, -1e30f)};
  for (int32_t r = firstRun; r < firstRun + runCount; ++r) {
    const Bounds& b = runs[r].bounds;
    bounds.mins = Min(bounds.mins, b.mins);
    bounds.maxs = Max(bounds.maxs, b.maxs);
    const Vec3 centre = CentreOf(b.mins, b.maxs);
    centres.mins = Min(centres.mins, centre);
    centres.maxs = Max(centres.maxs, centre);
  }
  HalvingNode& node = tree[index];
  node.bounds = bounds;
  node.centre = CentreOf(bounds.mins, bounds.maxs);
  node.child = -1;
  node.firstRun = firstRun;
  node.runCount = runCount;
  if (runCount <= kRunsPerLeaf || depth >= kMaxTreeLevels) return;

  // Halves along the longest side of the runs' centres.
  const Vec3 size = Sub(centres.maxs, centres.mins);
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const int32_t half = runCount / 2;
  const auto along = [axis](const Bounds& b) {
    const float mins[3] = {b.mins.x, b.mins.y, b.mins.z};
    const float maxs[3] = {b.maxs.x, b.maxs.y, b.maxs.z};
    return (mins[axis] + maxs[axis]) * 0.5f;
  };
  std::nth_element(runs.begin() + firstRun, runs.begin() + firstRun + half, runs.begin() + firstRun + runCount,
                   [&along](const PendingRun& a, const PendingRun& b) { return along(a.bounds) < along(b.bounds); });
  const int32_t child = static_cast<int32_t>(tree.size());
  tree[index].child = child;
  tree.push_back(HalvingNode{});
  tree.push_back(HalvingNode{});
  BuildHalvingTree(tree, runs, child, firstRun, half, depth + 1);
  BuildHalvingTree(tree, runs, child + 1, firstRun + half, runCount - half, depth + 1);
}

int32_t PatchCollision::AddNode(const std::vector<HalvingNode>& tree, int32_t index) {
  const int32_t at = static_cast<int32_t>(nodes_.size());
  nodes_.push_back(Node{});
  // Lanes 0 and 1 from the first half, 2 and 3 from the second: a half's two children, or
  // the half itself when it is a leaf.
  int32_t lanes[4] = {-1, -1, -1, -1};
  for (int h = 0; h < 2; ++h) {
    const int32_t half = tree[index].child + h;
    nodes_[at].halfX[h] = tree[half].centre.x;
    nodes_[at].halfY[h] = tree[half].centre.y;
    nodes_[at].halfZ[h] = tree[half].centre.z;
    if (tree[half].child < 0) {
      lanes[2 * h] = half;
    } else {
      lanes[2 * h] = tree[half].child;
      lanes[2 * h + 1] = tree[half].child + 1;
    }
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 4; ++k) {
    const int32_t g = lanes[k];
    const Bounds b = g >= 0 ? tree[g].bounds : Bounds{Vec3(inf, inf, inf), Vec3(-inf, -inf, -inf)};
    const Vec3 c = g >= 0 ? tree[g].centre : Vec3(0, 0, 0);
    const float mins[3] = {b.mins.x, b.mins.y, b.mins.z};
    const float maxs[3] = {b.maxs.x, b.maxs.y, b.maxs.z};
    for (int axis = 0; axis < 3; ++axis) {
      nodes_[at].boxes.mins[axis][k] = mins[axis];
      nodes_[at].boxes.maxs[axis][k] = maxs[axis];
    }
    nodes_[at].centreX[k] = c.x;
    nodes_[at].centreY[k] = c.y;
    nodes_[at].centreZ[k] = c.z;
    int32_t first = 0, count = 0;  // an empty lane: no runs
    if (g >= 0 && tree[g].child < 0) {
      first = tree[g].firstRun;
      count = tree[g].runCount;
    } else if (g >= 0) {
      first = AddNode(tree, g);
      count = -1;
    }
    nodes_[at].first[k] = first;
    nodes_[at].count[k] = count;
  }
  return at;
}

void PatchCollision::ClipSweepToPatches(const PatchSweep& sweep, TraceResult& result) const {
  if (nodes_.empty() || !SweepReaches(rootMins_, rootMaxs_, sweep, result.fraction)) return;
  const PatchSweepLanes four(sweep);
  // A child is tested before it is pushed, and again when it is popped only if a hit has come
  // nearer since. Each node pops one entry and pushes at most four; the tree has at most
  // half as many levels of nodes as the halving tree it is made from.
  struct Pending {
    // Where it is listed: its parent * 4 + its lane (fewer nodes than a quarter of the int32_t
    // range: a level has fewer than 2^31 / 3 triangles), -1 for the root.
    int32_t listed;
    float testedUpTo;
  };
  Pending stack[3 * (kMaxTreeLevels / 2 + 1) + 8];
  int top = 0;
  stack[top++] = {-1, result.fraction};
  while (top > 0) {
    const Pending pending = stack[--top];
    int32_t first = 0, count = -1;  // the root
    if (pending.listed >= 0) {
      const Node& parent = nodes_[pending.listed >> 2];
      const int lane = pending.listed & 3;
      // Only what lies before the nearest hit so far can still be hit.
      if (result.fraction < pending.testedUpTo &&
          !((SweepReachesFour(parent.boxes.mins, parent.boxes.maxs, four, result.fraction) >> lane) & 1u)) {
        continue;
      }
      first = parent.first[lane];
      count = parent.count[lane];
    }
    if (count >= 0) {
      for (int32_t r = first; r < first + count; ++r) {
        const Run& run = runs_[r];
        unsigned lanes = SweepReachesFour(run.boxes.mins, run.boxes.maxs, four, result.fraction) & run.laneMask;
        while (lanes != 0) {
          const int k = __builtin_ctz(lanes);
          lanes &= lanes - 1;
          ClipSweepToTriangle(triangles_[run.firstTriangle + k], run, k, four, sweep, result);
        }
      }
      continue;
    }
    const Node& node = nodes_[first];
    const float upTo = result.fraction;
    const unsigned reached = SweepReachesFour(node.boxes.mins, node.boxes.maxs, four, upTo);
    if (reached == 0) continue;
    // The order two levels of halving would take: the nearer half along the move first, and
    // in each half its nearer child (the first on a tie, as there). Each lane measures its
    // centre along the move as the halving tree's walk does, (centre - start) . move.
    const PatchLanes keys = (node.centreX - four.start[0]) * four.move[0] +
                            (node.centreY - four.start[1]) * four.move[1] +
                            (node.centreZ - four.start[2]) * four.move[2];
    const PatchLanes halfKeys = (node.halfX - four.start[0]) * four.move[0] +
                                (node.halfY - four.start[1]) * four.move[1] +
                                (node.halfZ - four.start[2]) * four.move[2];
    const LaneMask firstNearer = keys <= PatchLanes{keys[1], keys[0], keys[3], keys[2]};
    const uint32_t way =
        (halfKeys[0] <= halfKeys[1] ? 1u : 0u) | (firstNearer[0] ? 2u : 0u) | (firstNearer[2] ? 4u : 0u);
    // Pushed farthest first, each child written whether reached or not and kept only if it is.
    uint32_t lanes = kPushOrders[way];
    for (int i = 0; i < 4; ++i, lanes >>= 8) {
      const uint32_t k = lanes & 3u;
      stack[top] = {first * 4 + static_cast<int32_t>(k), upTo};
      top += (reached >> k) & 1u;
    }
  }
}

void PatchCollision::ClipSweepToTriangle(const Triangle& t, const Run& run, int lane, const PatchSweepLanes& s,
                                         const PatchSweep& sweep, TraceResult& result) {
  // The surface faces the side the shape comes from; an edge's plane that leans neither way
  // turns with it.
  const bool flipped =
      (t.x[0] * sweep.centre.x + t.y[0] * sweep.centre.y + t.z[0] * sweep.centre.z) - t.distance[0] < 0;
  static constexpr int32_t kSign = INT32_MIN;
  LaneMask turn = LaneMask{0, 0, 0, 0};
  if (flipped) {
    const uint32_t edges = run.turns >> (3 * lane);
    turn = LaneMask{kSign, edges & 1u ? kSign : 0, edges & 2u ? kSign : 0, edges & 4u ? kSign : 0};
  }
  const PatchLanes nx = reinterpret_cast<PatchLanes>(reinterpret_cast<LaneMask>(t.x) ^ turn);
  const PatchLanes ny = reinterpret_cast<PatchLanes>(reinterpret_cast<LaneMask>(t.y) ^ turn);
  const PatchLanes nz = reinterpret_cast<PatchLanes>(reinterpret_cast<LaneMask>(t.z) ^ turn);
  const PatchLanes nd = reinterpret_cast<PatchLanes>(reinterpret_cast<LaneMask>(t.distance) ^ turn);

  // The sweep's distances from the surface (lane 0) and the edges' planes at its start and
  // end, as a brush side measures them: a box by its corner nearest the plane, a sphere by its
  // radius.
  const PatchLanes zero = Splat(0.0f);
  PatchLanes sd, ed;
  if (sweep.isBox) {
    const PatchLanes ox = nx < zero ? s.shapeMaxs[0] : s.shapeMins[0];
    const PatchLanes oy = ny < zero ? s.shapeMaxs[1] : s.shapeMins[1];
    const PatchLanes oz = nz < zero ? s.shapeMaxs[2] : s.shapeMins[2];
    const PatchLanes o = nx * ox + ny * oy + nz * oz;
    sd = nx * s.start[0] + ny * s.start[1] + nz * s.start[2] + o - nd;
    ed = nx * s.end[0] + ny * s.end[1] + nz * s.end[2] + o - nd;
  } else {
    sd = nx * s.start[0] + ny * s.start[1] + nz * s.start[2] - nd - s.radius;
    ed = nx * s.end[0] + ny * s.end[1] + nz * s.end[2] - nd - s.radius;
  }
  // The surface itself: only a sweep that moves further in can be stopped by it. One that
  // already overlaps it is stopped at once (its entry lies before the start); one that moves
  // off or along it passes, as a sweep that starts inside a brush leaves it freely.
  if (!(ed[0] < sd[0])) return;

  // Then the faces of its bounding box (without them a box would meet the edge planes beyond
  // the corners, and a sliver's edges far beyond them), by axis, those towards + and those
  // towards -. A face behind the surface moves back by the thickness, or it would close the
  // solid with none (a ray would leave it where it enters). Each face's distances come from
  // one axis, the shape's part of them measured once per sweep.
  const PatchLanes thickness = Splat(kPatchThickness);
  const PatchLanes along = PatchLanes{nx[0], ny[0], nz[0], 0.0f};
  const PatchLanes lo = PatchLanes{run.boxes.mins[0][lane], run.boxes.mins[1][lane], run.boxes.mins[2][lane], 0.0f};
  const PatchLanes hi = PatchLanes{run.boxes.maxs[0][lane], run.boxes.maxs[1][lane], run.boxes.maxs[2][lane], 0.0f};
  const PatchLanes upAd = along < zero ? hi + thickness : hi;
  const PatchLanes downAd = -along < zero ? -lo + thickness : -lo;
  const PatchLanes upSd = s.faceStarts[0] - upAd - s.faceRadius, upEd = s.faceEnds[0] - upAd - s.faceRadius;
  const PatchLanes downSd = s.faceStarts[1] - downAd - s.faceRadius, downEd = s.faceEnds[1] - downAd - s.faceRadius;

  // A sweep wholly in front of any one of the planes misses the triangle, whichever it is.
  // (The faces' fourth lane measures nothing and never lies in front.)
  const LaneMask outside =
      ((sd > zero) & (ed > zero)) | ((upSd > zero) & (upEd > zero)) | ((downSd > zero) & (downEd > zero));
  if (outside[0] | outside[1] | outside[2] | outside[3]) return;

  // Where the sweep enters or leaves each plane: it enters one it moves towards from in front.
  const PatchLanes epsilon = Splat(TraceEpsilon);
  const PatchLanes f = (sd > ed ? sd - epsilon : sd + epsilon) / (sd - ed);
  const float nearest = result.fraction;
  float entry = f[0];
  if (!(entry < nearest)) return;
  float exit = 1.0f;

  // The back of the solid, kPatchThickness behind the surface: a sweep that passes further
  // behind it (having crossed the surface's plane beside the triangle) misses it.
  float backSd, backEd;
  MeasureSweep(Vec3(-nx[0], -ny[0], -nz[0]), kPatchThickness - nd[0], sweep, backSd, backEd);
  if (backSd > 0 && backEd > 0) return;
  if (backEd > 0) {
    const float leave = (backSd + TraceEpsilon) / (backSd - backEd);  // leaving through the back
    if (leave < exit) exit = leave;
  }

  // Each side the sweep crosses moves the entry later or the exit earlier: the entry goes to
  // the latest side it enters through (from in front to behind), the exit to the earliest it
  // leaves through; one it lies wholly behind does neither. Worked out over all sides at once,
  // the surface's entry and the back's exit to start from; a fraction that is not a number
  // moves neither.
  const PatchLanes upF = (upSd > upEd ? upSd - epsilon : upSd + epsilon) / (upSd - upEd);
  const PatchLanes downF = (downSd > downEd ? downSd - epsilon : downSd + epsilon) / (downSd - downEd);
  const LaneMask enters = (sd > zero) & (ed <= zero), upEnters = (upSd > zero) & (upEd <= zero),
                 downEnters = (downSd > zero) & (downEd <= zero);
  const LaneMask leaves = (sd <= zero) & (ed > zero), upLeaves = (upSd <= zero) & (upEd > zero),
                 downLeaves = (downSd <= zero) & (downEd > zero);
  const PatchLanes before = Splat(-std::numeric_limits<float>::infinity());
  const PatchLanes after = Splat(std::numeric_limits<float>::infinity());
  PatchLanes latest = LaneMax(enters ? f : before, Splat(entry));
  latest = LaneMax(upEnters ? upF : before, latest);
  latest = LaneMax(downEnters ? downF : before, latest);
  PatchLanes earliest = LaneMin(leaves ? f : after, Splat(exit));
  earliest = LaneMin(upLeaves ? upF : after, earliest);
  earliest = LaneMin(downLeaves ? downF : after, earliest);
  latest = LaneMax(latest, PatchLanes{latest[1], latest[0], latest[3], latest[2]});
  entry = std::max(latest[0], latest[2]);
  earliest = LaneMin(earliest, PatchLanes{earliest[1], earliest[0], earliest[3], earliest[2]});
  exit = std::min(earliest[0], earliest[2]);

  // Entering no nearer than what is already hit, or leaving before it enters, it is done with.
  if (!(entry < exit && entry < nearest)) return;
  // The normal is the first side's, in the order of the surface, the edges, then the faces
  // along x, y and z (+ before -), that the sweep enters through that late (the surface's
  // always counts); the entry its fraction (a zero keeps the sign that side gives it).
  const LaneMask at = enters & (f == Splat(entry)), upAt = upEnters & (upF == Splat(entry)),
                 downAt = downEnters & (downF == Splat(entry));
  const uint32_t order = (f[0] == entry ? 1u : 0u) | (at[1] ? 2u : 0u) | (at[2] ? 4u : 0u) | (at[3] ? 8u : 0u) |
                         (upAt[0] ? 16u : 0u) | (downAt[0] ? 32u : 0u) | (upAt[1] ? 64u : 0u) |
                         (downAt[1] ? 128u : 0u) | (upAt[2] ? 256u : 0u) | (downAt[2] ? 512u : 0u);
  const int hit = __builtin_ctz(order);  // entry is one of these fractions, so one is set
  if (hit < 4) {
    entry = f[hit];
    result.normal = Vec3(nx[hit], ny[hit], nz[hit]);
  } else {
    const int axis = (hit - 4) / 2;
    const float sign = (hit & 1) ? -1.0f : 1.0f;
    entry = (hit & 1) ? downF[axis] : upF[axis];
    result.normal = Vec3(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f);
  }
  result.fraction = entry < 0.0f ? 0.0f : entry;
}
