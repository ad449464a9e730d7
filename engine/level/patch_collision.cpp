// Collision records of the level's patches and their tree of boxes, built once at load, and
// the sweep of a ray, sphere or box against their triangles with the brushes' epsilon.
#include "engine/level/patch_collision.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/level/level_data.h"

namespace {

// Triangles per run: few enough that a run's bounds stay tight along a row of the patch.
constexpr int kRunLength = 4;
// Runs per leaf of the tree, and its depth (halving the runs at each level, a level of
// 2^31 triangles needs fewer than 32).
constexpr int kRunsPerLeaf = 2;
constexpr int kMaxTreeLevels = 40;
// Triangles thinner than this (twice their area) have no usable plane and stop nothing.
constexpr float kMinTwiceArea = 1e-4f;
constexpr int32_t kContentsSolid = 1;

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
// of the box: a long slanting sweep passes by most boxes its own bounds overlap. Every node,
// run and triangle the sweep comes near asks this, so it is kept inline and worked on all
// three axes at once. The swept bounds decide an axis the sweep does not move along; on the
// others the stretch of the move within the widened box narrows to what all three share.
// It only turns away what cannot be hit: the margin leaves a unit to spare for rounding.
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
  std::vector<Run>().swap(runs_);
  std::vector<Node>().swap(nodes_);
  std::vector<Triangle>().swap(triangles_);
}

void PatchCollision::BuildPatchCollision(const LevelData& map) {
  ClearPatchCollision();
  for (int f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    if (face.type != kFaceTypePatch) continue;
    const int32_t shader = face.shaderIndex;
    if (shader < 0 || shader >= map.shaderCount) continue;
    // The brushes' rule: water and shaders without the solid bit stop nothing.
    if (!(map.shaderRecords[shader].contents & kContentsSolid) || map.waterFlags[shader]) continue;
    AddPatchRuns(map, f);
  }
  if (runs_.empty()) return;
  nodes_.reserve(runs_.size() * 2);
  nodes_.push_back(Node{});
  BuildTree(0, 0, static_cast<int32_t>(runs_.size()), 0);
}

void PatchCollision::AddPatchRuns(const LevelData& map, int f) {
  const MapFace& face = map.faces[f];
  if (face.firstMeshIndex < 0 || face.meshIndexCount < 3 ||
      static_cast<int64_t>(face.firstMeshIndex) + face.meshIndexCount > map.meshIndexCount) {
    return;
  }
  const size_t runsBefore = runs_.size();
  Run run{};
  Bounds runBounds{};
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
      runBounds = {corner[0], corner[0]};
    }
    triangles_.push_back(MakeTriangle(corner, unit));
    for (const Vec3& p : corner) {
      runBounds.mins = Min(runBounds.mins, p);
      runBounds.maxs = Max(runBounds.maxs, p);
    }
    if (++run.triangleCount == kRunLength) {
      run.box = {Lanes(runBounds.mins, 0.0f), Lanes(runBounds.maxs, 0.0f)};
      runs_.push_back(run);
      run.triangleCount = 0;
    }
  }
  if (run.triangleCount > 0) {
    run.box = {Lanes(runBounds.mins, 0.0f), Lanes(runBounds.maxs, 0.0f)};
    runs_.push_back(run);
  }
  if (runs_.size() > runsBefore) ++patchCount_;
}

PatchCollision::Triangle PatchCollision::MakeTriangle(const Vec3* c, const Vec3& unit) {
  Triangle t{};
  t.normal = unit;
  t.distance = Dot(unit, c[0]);
  t.box = {Lanes(Min(Min(c[0], c[1]), c[2]), 0.0f), Lanes(Max(Max(c[0], c[1]), c[2]), 0.0f)};
  // The edge planes as the surface's front side sees them; from the back the cross products
  // change sign and the turn away from the third corner undoes it, unless the third corner
  // lies on the plane, where nothing turns it back.
  for (int k = 0; k < 3; ++k) {
    const Vec3& a = c[k];
    Vec3 en = Cross(Sub(c[(k + 1) % 3], a), unit);
    const float enLength = std::sqrt(Dot(en, en));
    if (!(enLength > 0.0f)) {
      t.flags |= kDegenerate;
      continue;
    }
    en = Vec3(en.x / enLength, en.y / enLength, en.z / enLength);
    const float lean = Dot(en, Sub(c[(k + 2) % 3], a));
    if (lean > 0) en = Vec3(-en.x, -en.y, -en.z);
    if (!(lean > 0) && !(lean < 0)) t.flags |= 1u << k;
    t.edgeNormals[k] = en;
    t.edgeDistances[k] = Dot(en, a);
  }
  return t;
}

void PatchCollision::BuildTree(int32_t index, int32_t firstRun, int32_t runCount, int depth) {
  Bounds bounds = BoundsOf(runs_[firstRun].box);
  Bounds centres = {Vec3(1e30f, 1e30f, 1e30f), Vec3(-1e30f, -1e30f, -1e30f)};
  for (int32_t r = firstRun; r < firstRun + runCount; ++r) {
    const Bounds b = BoundsOf(runs_[r].box);
    bounds.mins = Min(bounds.mins, b.mins);
    bounds.maxs = Max(bounds.maxs, b.maxs);
    const Vec3 centre = CentreOf(b.mins, b.maxs);
    centres.mins = Min(centres.mins, centre);
    centres.maxs = Max(centres.maxs, centre);
  }
  Node& node = nodes_[index];
  node.box = {Lanes(bounds.mins, 0.0f), Lanes(bounds.maxs, 0.0f)};
  node.centre = CentreOf(bounds.mins, bounds.maxs);
  node.child = -1;
  node.firstRun = firstRun;
  node.runCount = runCount;
  if (runCount <= kRunsPerLeaf || depth >= kMaxTreeLevels) return;

  // Halves along the longest side of the runs' centres.
  const Vec3 size = Sub(centres.maxs, centres.mins);
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  const int32_t half = runCount / 2;
  std::nth_element(runs_.begin() + firstRun, runs_.begin() + firstRun + half, runs_.begin() + firstRun + runCount,
                   [axis](const Run& a, const Run& b) {
                     return (a.box.mins[axis] + a.box.maxs[axis]) * 0.5f < (b.box.mins[axis] + b.box.maxs[axis]) * 0.5f;
                   });
  const int32_t child = static_cast<int32_t>(nodes_.size());
  nodes_[index].child = child;
  nodes_.push_back(Node{});
  nodes_.push_back(Node{});
  BuildTree(child, firstRun, half, depth + 1);
  BuildTree(child + 1, firstRun + half, runCount - half, depth + 1);
}

void PatchCollision::ClipSweepToPatches(const PatchSweep& sweep, TraceResult& result) const {
  if (nodes_.empty() || !SweepReaches(nodes_[0].box.mins, nodes_[0].box.maxs, sweep, result.fraction)) return;
  // A node is tested before it is pushed, and again when it is popped only if a hit has come
  // nearer since. Each level pops one node and pushes at most two.
  struct Pending {
    int32_t node;
    float testedUpTo;
  };
  Pending stack[kMaxTreeLevels + 2];
  int top = 0;
  stack[top++] = {0, result.fraction};
  while (top > 0) {
    const Pending pending = stack[--top];
    const Node& node = nodes_[pending.node];
    // Only what lies before the nearest hit so far can still be hit.
    if (result.fraction < pending.testedUpTo && !SweepReaches(node.box.mins, node.box.maxs, sweep, result.fraction)) {
      continue;
    }
    if (node.child < 0) {
      for (int32_t r = node.firstRun; r < node.firstRun + node.runCount; ++r) ClipSweepToRun(runs_[r], sweep, result);
      continue;
    }
    const float upTo = result.fraction;
    const Node& a = nodes_[node.child];
    const Node& b = nodes_[node.child + 1];
    const bool reachesA = SweepReaches(a.box.mins, a.box.maxs, sweep, upTo);
    const bool reachesB = SweepReaches(b.box.mins, b.box.maxs, sweep, upTo);
    if (reachesA && reachesB) {
      // The child nearer along the move first: its hits cut the search of the other short.
      const Vec3& move = sweep.move;
      const bool aFirst = Dot(Sub(a.centre, sweep.start), move) <= Dot(Sub(b.centre, sweep.start), move);
      stack[top++] = {aFirst ? node.child + 1 : node.child, upTo};
      stack[top++] = {aFirst ? node.child : node.child + 1, upTo};
    } else if (reachesA || reachesB) {
      stack[top++] = {reachesA ? node.child : node.child + 1, upTo};
    }
  }
}

void PatchCollision::ClipSweepToRun(const Run& run, const PatchSweep& sweep, TraceResult& result) const {
  if (run.triangleCount > 1 && !SweepReaches(run.box.mins, run.box.maxs, sweep, result.fraction)) return;
  for (int t = run.firstTriangle; t < run.firstTriangle + run.triangleCount; ++t) {
    ClipSweepToTriangle(triangles_[t], sweep, result);
  }
}

void PatchCollision::ClipSweepToTriangle(const Triangle& t, const PatchSweep& sweep, TraceResult& result) const {
  // Its bounds first: of the triangles whose runs a sweep reaches, this turns away the most.
  if ((t.flags & kDegenerate) || !SweepReaches(t.box.mins, t.box.maxs, sweep, result.fraction)) return;
  // The surface faces the side the shape comes from.
  const bool flipped = Dot(t.normal, sweep.centre) - t.distance < 0;
  const Vec3 n = flipped ? Vec3(-t.normal.x, -t.normal.y, -t.normal.z) : t.normal;
  const float d = flipped ? -t.distance : t.distance;

  // The surface itself: only a sweep that moves further in can be stopped by it. One that
  // already overlaps it is stopped at once (its entry lies before the start); one that moves
  // off or along it passes, as a sweep that starts inside a brush leaves it freely.
  float sd, ed;
  MeasureSweep(n, d, sweep, sd, ed);
  if (ed >= sd || (sd > 0 && ed > 0)) return;
  float entry = (sd - TraceEpsilon) / (sd - ed);
  float exit = 1.0f;
  Vec3 hitNormal = n;
  // The sides below only move the entry later and the exit earlier: a sweep that would enter
  // no nearer than what is already hit, or would leave before it enters, is done with.
  const float nearest = result.fraction;
  if (!(entry < nearest)) return;

  // The back of the solid, kPatchThickness behind the surface: a sweep that passes further
  // behind it (having crossed the surface's plane beside the triangle) misses it.
  MeasureSweep(Vec3(-n.x, -n.y, -n.z), kPatchThickness - d, sweep, sd, ed);
  if (sd > 0 && ed > 0) return;
  if (ed > 0) {
    const float f = (sd + TraceEpsilon) / (sd - ed);  // leaving through the back
    if (f < exit) exit = f;
    if (entry >= exit) return;
  }

  // Clips [entry, exit] by one side, as a brush's sides clip it; false when the sweep lies
  // wholly beyond it.
  const auto clipBySide = [&](const Vec3& en, float sideSd, float sideEd) {
    if (sideSd > 0 && sideEd > 0) return false;
    if (sideSd <= 0 && sideEd <= 0) return true;
    if (sideSd > sideEd) {
      const float f = (sideSd - TraceEpsilon) / (sideSd - sideEd);
      if (f > entry) {
        entry = f;
        hitNormal = en;
        if (entry >= nearest || entry >= exit) return false;
      }
    } else {
      const float f = (sideSd + TraceEpsilon) / (sideSd - sideEd);
      if (f < exit) {
        exit = f;
        if (entry >= exit) return false;
      }
    }
    return true;
  };

  // The planes through the edges, upright on the surface and facing away from the triangle.
  for (int k = 0; k < 3; ++k) {
    const bool turn = flipped && (t.flags & (1u << k));
    const Vec3& e = t.edgeNormals[k];
    const Vec3 en = turn ? Vec3(-e.x, -e.y, -e.z) : e;
    MeasureSweep(en, turn ? -t.edgeDistances[k] : t.edgeDistances[k], sweep, sd, ed);
    if (!clipBySide(en, sd, ed)) return;
  }
  // Then the faces of its bounding box (without them a box would meet the edge planes beyond
  // the corners, and a sliver's edges far beyond them). A face behind the surface moves back
  // by the thickness, or it would close the solid with none (a ray would leave it where it
  // enters). Each face's distances come from one axis, the shape's part of them measured
  // once per sweep.
  const auto clipByFaces = [&](int axis, float lo, float hi, float along, const Vec3& positive, const Vec3& negative) {
    float ad = hi;
    if (along < 0.0f) ad += kPatchThickness;
    if (!clipBySide(positive, sweep.faceStarts[2 * axis] - ad - sweep.faceRadius,
                    sweep.faceEnds[2 * axis] - ad - sweep.faceRadius)) {
      return false;
    }
    ad = -lo;
    if (-along < 0.0f) ad += kPatchThickness;
    return clipBySide(negative, sweep.faceStarts[2 * axis + 1] - ad - sweep.faceRadius,
                      sweep.faceEnds[2 * axis + 1] - ad - sweep.faceRadius);
  };
  if (!clipByFaces(0, t.box.mins[0], t.box.maxs[0], n.x, Vec3(1, 0, 0), Vec3(-1, 0, 0)) ||
      !clipByFaces(1, t.box.mins[1], t.box.maxs[1], n.y, Vec3(0, 1, 0), Vec3(0, -1, 0)) ||
      !clipByFaces(2, t.box.mins[2], t.box.maxs[2], n.z, Vec3(0, 0, 1), Vec3(0, 0, -1))) {
    return;
  }

  if (entry < exit && entry < result.fraction) {
    result.fraction = entry < 0.0f ? 0.0f : entry;
    result.normal = hitNormal;
  }
}
