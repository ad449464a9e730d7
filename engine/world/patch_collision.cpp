// Collision records of the level's patches, built once at load, and the sweep of a ray,
// sphere or box against their triangles with the brushes' epsilon.
#include "engine/world/patch_collision.h"

#include <algorithm>
#include <cmath>

#include "engine/world/level_map.h"
#include "engine/world/trace.h"

namespace {

// Triangles per run: small enough that a run's bounds stay tight along a row of the patch.
constexpr int kRunLength = 16;
// Triangles thinner than this (twice their area) have no usable plane and stop nothing.
constexpr float kMinTwiceArea = 1e-4f;
constexpr int32_t kContentsSolid = 1;

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 Min(const Vec3& a, const Vec3& b) {
  return Vec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
inline Vec3 Max(const Vec3& a, const Vec3& b) {
  return Vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
inline bool Overlaps(const Vec3& aMins, const Vec3& aMaxs, const Vec3& bMins, const Vec3& bMaxs) {
  return aMins.x <= bMaxs.x && aMaxs.x >= bMins.x && aMins.y <= bMaxs.y && aMaxs.y >= bMins.y &&
         aMins.z <= bMaxs.z && aMaxs.z >= bMins.z;
}

// The sweep's distances from a plane at its start and end, as a brush side measures them:
// a box by its corner nearest the plane, a sphere by its radius.
inline void MeasureSweep(const Vec3& n, float d, const PatchSweep& sweep, float& sd, float& ed) {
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
  std::vector<Patch>().swap(patches_);
  std::vector<Run>().swap(runs_);
  std::vector<Vec3>().swap(corners_);
  std::vector<int32_t>().swap(leafFirst_);
  std::vector<int32_t>().swap(leafCount_);
  std::vector<int32_t>().swap(leafPatches_);
  std::vector<uint32_t>().swap(checkedStamp_);
  traceStamp_ = 0;
}

void PatchCollision::BuildPatchCollision(const LevelMap& map) {
  ClearPatchCollision();
  for (int f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    if (face.type != kFaceTypePatch) continue;
    const int32_t shader = face.shaderIndex;
    if (shader < 0 || shader >= map.shaderCount) continue;
    // The brushes' rule: water and shaders without the solid bit stop nothing.
    if (!(map.shaderRecords[shader].contents & kContentsSolid) || map.waterFlags[shader]) continue;
    if (face.firstMeshIndex < 0 || face.meshIndexCount < 3 ||
        static_cast<int64_t>(face.firstMeshIndex) + face.meshIndexCount > map.meshIndexCount) {
      continue;
    }

    Patch patch;
    patch.firstRun = static_cast<int32_t>(runs_.size());
    patch.runCount = 0;
    patch.bounds = {Vec3(1e30f, 1e30f, 1e30f), Vec3(-1e30f, -1e30f, -1e30f)};
    Run run{};
    run.triangleCount = 0;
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
      if (!(std::sqrt(Dot(normal, normal)) > kMinTwiceArea)) continue;  // also refuses NaN

      if (run.triangleCount == 0) {
        run.firstTriangle = static_cast<int32_t>(corners_.size() / 3);
        run.bounds = {corner[0], corner[0]};
      }
      for (const Vec3& p : corner) {
        corners_.push_back(p);
        run.bounds.mins = Min(run.bounds.mins, p);
        run.bounds.maxs = Max(run.bounds.maxs, p);
      }
      if (++run.triangleCount == kRunLength) {
        runs_.push_back(run);
        run.triangleCount = 0;
      }
    }
    if (run.triangleCount > 0) runs_.push_back(run);
    patch.runCount = static_cast<int32_t>(runs_.size()) - patch.firstRun;
    if (patch.runCount == 0) continue;
    for (int r = patch.firstRun; r < patch.firstRun + patch.runCount; ++r) {
      patch.bounds.mins = Min(patch.bounds.mins, runs_[r].bounds.mins);
      patch.bounds.maxs = Max(patch.bounds.maxs, runs_[r].bounds.maxs);
    }
    patches_.push_back(patch);
  }

  // Each patch goes into every leaf its bounds (widened a little) reach.
  std::vector<std::vector<int32_t>> lists(static_cast<size_t>(map.leafCount));
  if (!map.nodes.empty()) {
    for (int p = 0; p < GetPatchCount(); ++p) {
      Bounds wide = patches_[p].bounds;
      wide.mins = Sub(wide.mins, Vec3(1, 1, 1));
      wide.maxs = Vec3(wide.maxs.x + 1, wide.maxs.y + 1, wide.maxs.z + 1);
      AddPatchToLeaves(map, 0, p, wide, 0, lists);
    }
  }
  leafFirst_.assign(lists.size(), 0);
  leafCount_.assign(lists.size(), 0);
  for (size_t leaf = 0; leaf < lists.size(); ++leaf) {
    leafFirst_[leaf] = static_cast<int32_t>(leafPatches_.size());
    leafCount_[leaf] = static_cast<int32_t>(lists[leaf].size());
    leafPatches_.insert(leafPatches_.end(), lists[leaf].begin(), lists[leaf].end());
  }
  checkedStamp_.assign(patches_.size(), 0);
}

void PatchCollision::AddPatchToLeaves(const LevelMap& map, int node, int patch, const Bounds& bounds, int depth,
                                      std::vector<std::vector<int32_t>>& lists) const {
  // The loader refuses deeper trees; the walk keeps to that bound all the same.
  if (depth > kMaxTreeDepth) return;
  if (node < 0) {
    const size_t leaf = static_cast<size_t>(-(node + 1));
    if (leaf < lists.size() && (lists[leaf].empty() || lists[leaf].back() != patch)) lists[leaf].push_back(patch);
    return;
  }
  if (node >= map.nodeCount) return;
  const MapNode& n = map.nodes[node];
  const MapPlane& plane = map.planes[n.plane];
  const Vec3 centre((bounds.mins.x + bounds.maxs.x) * 0.5f, (bounds.mins.y + bounds.maxs.y) * 0.5f,
                    (bounds.mins.z + bounds.maxs.z) * 0.5f);
  const Vec3 half = Sub(bounds.maxs, centre);
  const float reach = std::fabs(half.x * plane.normal.x) + std::fabs(half.y * plane.normal.y) +
                      std::fabs(half.z * plane.normal.z);
  const float s = Dot(plane.normal, centre) - plane.distance;
  if (s + reach >= 0) AddPatchToLeaves(map, n.front, patch, bounds, depth + 1, lists);
  if (s - reach < 0) AddPatchToLeaves(map, n.back, patch, bounds, depth + 1, lists);
}

const int32_t* PatchCollision::GetLeafPatches(int leaf, int* count) const {
  if (leaf < 0 || static_cast<size_t>(leaf) >= leafCount_.size() || leafCount_[leaf] == 0) {
    *count = 0;
    return nullptr;
  }
  *count = leafCount_[leaf];
  return leafPatches_.data() + leafFirst_[leaf];
}

void PatchCollision::BeginPatchTrace() {
  if (patches_.empty()) return;
  if (++traceStamp_ == 0) {  // after 2^32 traces the stamps start over
    std::fill(checkedStamp_.begin(), checkedStamp_.end(), 0u);
    traceStamp_ = 1;
  }
}

bool PatchCollision::MarkPatchChecked(int patch) {
  if (checkedStamp_[patch] == traceStamp_) return false;
  checkedStamp_[patch] = traceStamp_;
  return true;
}

void PatchCollision::ClipSweepToPatch(int patch, const PatchSweep& sweep, TraceResult& result) const {
  const Patch& p = patches_[patch];
  if (!Overlaps(p.bounds.mins, p.bounds.maxs, sweep.sweptMins, sweep.sweptMaxs)) return;
  for (int r = p.firstRun; r < p.firstRun + p.runCount; ++r) {
    const Run& run = runs_[r];
    if (!Overlaps(run.bounds.mins, run.bounds.maxs, sweep.sweptMins, sweep.sweptMaxs)) continue;
    for (int t = run.firstTriangle; t < run.firstTriangle + run.triangleCount; ++t) {
      const Vec3* c = &corners_[static_cast<size_t>(t) * 3];
      const Vec3 mins = Min(Min(c[0], c[1]), c[2]);
      const Vec3 maxs = Max(Max(c[0], c[1]), c[2]);
      if (Overlaps(mins, maxs, sweep.sweptMins, sweep.sweptMaxs)) ClipSweepToTriangle(c, sweep, result);
    }
  }
}

void PatchCollision::ClipSweepToTriangle(const Vec3* c, const PatchSweep& sweep, TraceResult& result) const {
  Vec3 n = Cross(Sub(c[1], c[0]), Sub(c[2], c[0]));
  const float length = std::sqrt(Dot(n, n));
  n = Vec3(n.x / length, n.y / length, n.z / length);
  float d = Dot(n, c[0]);
  // The surface faces the side the shape comes from.
  if (Dot(n, sweep.centre) - d < 0) {
    n = Vec3(-n.x, -n.y, -n.z);
    d = -d;
  }

  // The surface itself: only a sweep that moves further in can be stopped by it. One that
  // already overlaps it is stopped at once (its entry lies before the start); one that moves
  // off or along it passes, as a sweep that starts inside a brush leaves it freely.
  float sd, ed;
  MeasureSweep(n, d, sweep, sd, ed);
  if (ed >= sd || (sd > 0 && ed > 0)) return;
  float entry = (sd - TraceEpsilon) / (sd - ed);
  float exit = 1.0f;
  Vec3 hitNormal = n;

  // The planes through the edges, upright on the surface and facing away from the triangle,
  // then the faces of its bounding box on the surface's side (without them a box would meet
  // the edge planes beyond the corners): clipped as a brush's sides are.
  const Vec3 lo = Min(Min(c[0], c[1]), c[2]);
  const Vec3 hi = Max(Max(c[0], c[1]), c[2]);
  for (int side = 0; side < 9; ++side) {
    Vec3 en;
    float ad;
    if (side < 3) {
      const Vec3& a = c[side];
      en = Cross(Sub(c[(side + 1) % 3], a), n);
      const float enLength = std::sqrt(Dot(en, en));
      if (!(enLength > 0.0f)) return;
      en = Vec3(en.x / enLength, en.y / enLength, en.z / enLength);
      if (Dot(en, Sub(c[(side + 2) % 3], a)) > 0) en = Vec3(-en.x, -en.y, -en.z);
      ad = Dot(en, a);
    } else {
      const int axis = (side - 3) / 2;
      const bool positive = (side - 3) % 2 == 0;
      const float sign = positive ? 1.0f : -1.0f;
      en = Vec3(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f);
      // A face behind the surface would close the solid with no thickness, and a ray would
      // leave it where it enters: the solid stays open behind.
      if (Dot(en, n) < 0.0f) continue;
      const float bound = axis == 0 ? (positive ? hi.x : lo.x) : axis == 1 ? (positive ? hi.y : lo.y)
                                                                          : (positive ? hi.z : lo.z);
      ad = sign * bound;
    }
    MeasureSweep(en, ad, sweep, sd, ed);
    if (sd > 0 && ed > 0) return;  // wholly beyond this side
    if (sd <= 0 && ed <= 0) continue;
    if (sd > ed) {
      const float f = (sd - TraceEpsilon) / (sd - ed);
      if (f > entry) {
        entry = f;
        hitNormal = en;
      }
    } else {
      const float f = (sd + TraceEpsilon) / (sd - ed);
      if (f < exit) exit = f;
    }
  }

  if (entry < exit && entry < result.fraction) {
    result.fraction = entry < 0.0f ? 0.0f : entry;
    result.normal = hitNormal;
  }
}
