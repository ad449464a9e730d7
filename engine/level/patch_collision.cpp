// Collision records of the level's patches and their tree of boxes, built once at load, and
// the sweep of a ray, sphere or box against their triangles with the brushes' epsilon.
#include "engine/level/patch_collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/level/level_data.h"

namespace {

// Triangles thinner than this (twice their area) have no usable plane and stop nothing.
constexpr float kMinTwiceArea = 1e-4f;
constexpr int32_t kContentsSolid = 1;
// Neighbouring triangles of a curve share a box of the tree up to this many: their boxes
// overlap so much that testing each costs less than telling them apart.
constexpr int kLeafTriangles = 4;

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline PatchLanes Splat(float v) { return PatchLanes{v, v, v, v}; }
inline PatchLanes LaneMin(const PatchLanes& a, const PatchLanes& b) { return a < b ? a : b; }
inline PatchLanes LaneMax(const PatchLanes& a, const PatchLanes& b) { return a > b ? a : b; }

}  // namespace

// The sweep as a triangle's four planes read it, worked out once a trace: the shape's start,
// end, mins and maxs spread over all four lanes, and the faces' distances by axis, the faces
// towards + in one set of lanes and those towards - in another.
struct PatchSweepLanes {
  PatchLanes start[3], end[3];
  PatchLanes shapeMins[3], shapeMaxs[3], radius;
  PatchLanes faceStarts[2], faceEnds[2], faceRadius;
  explicit PatchSweepLanes(const PatchSweep& s) {
    const float starts[3] = {s.start.x, s.start.y, s.start.z};
    const float ends[3] = {s.end.x, s.end.y, s.end.z};
    const float mins[3] = {s.mins.x, s.mins.y, s.mins.z};
    const float maxs[3] = {s.maxs.x, s.maxs.y, s.maxs.z};
    for (int axis = 0; axis < 3; ++axis) {
      start[axis] = Splat(starts[axis]);
      end[axis] = Splat(ends[axis]);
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
  std::vector<Triangle>().swap(triangles_);
  std::vector<TriangleBounds>().swap(bounds_);
  tree_.Clear();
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
    if (AddPatchTriangles(map, f)) ++patchCount_;
  }
  std::vector<TreeBox> boxes(bounds_.size());
  std::vector<int32_t> solid;
  solid.reserve(bounds_.size());
  for (size_t t = 0; t < bounds_.size(); ++t) {
    std::memcpy(boxes[t].mins, bounds_[t].mins, sizeof boxes[t].mins);
    std::memcpy(boxes[t].maxs, bounds_[t].maxs, sizeof boxes[t].maxs);
    if (!bounds_[t].flat) solid.push_back(static_cast<int32_t>(t));
  }
  tree_.Build(boxes, solid, kLeafTriangles);
}

bool PatchCollision::AddPatchTriangles(const LevelData& map, int f) {
  const MapFace& face = map.faces[f];
  if (face.firstMeshIndex < 0 || face.meshIndexCount < 3 ||
      static_cast<int64_t>(face.firstMeshIndex) + face.meshIndexCount > map.meshIndexCount) {
    return false;
  }
  const size_t before = triangles_.size();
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
    // Also refuses NaN, and corners so far out that their products overflow: every triangle
    // kept has finite corners, planes and bounds.
    if (!(twiceArea > kMinTwiceArea) || !std::isfinite(twiceArea)) continue;
    const Vec3 unit(normal.x / twiceArea, normal.y / twiceArea, normal.z / twiceArea);
    bool flat = false;
    uint32_t turns = 0;
    triangles_.push_back(MakeTriangle(corner, unit, turns, flat));
    TriangleBounds b{};
    b.mins[0] = std::min({corner[0].x, corner[1].x, corner[2].x});
    b.mins[1] = std::min({corner[0].y, corner[1].y, corner[2].y});
    b.mins[2] = std::min({corner[0].z, corner[1].z, corner[2].z});
    b.maxs[0] = std::max({corner[0].x, corner[1].x, corner[2].x});
    b.maxs[1] = std::max({corner[0].y, corner[1].y, corner[2].y});
    b.maxs[2] = std::max({corner[0].z, corner[1].z, corner[2].z});
    b.turns = turns;
    b.flat = flat ? 1u : 0u;
    bounds_.push_back(b);
  }
  return triangles_.size() > before;
}

PatchCollision::Triangle PatchCollision::MakeTriangle(const Vec3* c, const Vec3& unit, uint32_t& turns, bool& flat) {
  Triangle t{};
  t.x[0] = unit.x;
  t.y[0] = unit.y;
  t.z[0] = unit.z;
  t.distance[0] = Dot(unit, c[0]);
  turns = 0;
  flat = false;
  // The edge planes as the surface's front side sees them; from the back the cross products
  // change sign and the turn away from the third corner undoes it, unless the third corner
  // lies on the plane, where nothing turns it back. An edge without a plane leaves the
  // triangle stopping nothing.
  for (int k = 0; k < 3; ++k) {
    const Vec3& a = c[k];
    Vec3 en = Cross(Sub(c[(k + 1) % 3], a), unit);
    const float enLength = std::sqrt(Dot(en, en));
    if (!(enLength > 0.0f)) {
      flat = true;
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

void PatchCollision::ClipSweepToPatches(const PatchSweep& sweep, const BoxTree::Sweep* boxes,
                                        TraceResult& result) const {
  if (tree_.Empty()) return;
  if (!useTree_ || boxes == nullptr) {
    ClipSweepToEveryTriangle(sweep, result);
    return;
  }
  const PatchSweepLanes lanes(sweep);
  int32_t nearestTriangle = -1;  // none: what result holds is the brushes'
  tree_.Visit(*boxes, result.fraction, [&](int32_t t) {
    ClipSweepToTriangle(t, lanes, sweep, result, nearestTriangle);
    return true;
  });
}

void PatchCollision::ClipSweepToEveryTriangle(const PatchSweep& sweep, TraceResult& result) const {
  const PatchSweepLanes lanes(sweep);
  int32_t nearestTriangle = -1;
  for (size_t t = 0; t < triangles_.size(); ++t) {
    if (!bounds_[t].flat) ClipSweepToTriangle(static_cast<int32_t>(t), lanes, sweep, result, nearestTriangle);
  }
}

void PatchCollision::ClipSweepToTriangle(int32_t index, const PatchSweepLanes& s, const PatchSweep& sweep,
                                         TraceResult& result, int32_t& nearestTriangle) const {
  const Triangle& t = triangles_[index];
  const TriangleBounds& bounds = bounds_[index];
  // The surface faces the side the shape comes from; an edge's plane that leans neither way
  // turns with it.
  const bool flipped =
      (t.x[0] * sweep.centre.x + t.y[0] * sweep.centre.y + t.z[0] * sweep.centre.z) - t.distance[0] < 0;
  static constexpr int32_t kSign = INT32_MIN;
  LaneMask turn = LaneMask{0, 0, 0, 0};
  if (flipped) {
    const uint32_t edges = bounds.turns;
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
  const PatchLanes lo = PatchLanes{bounds.mins[0], bounds.mins[1], bounds.mins[2], 0.0f};
  const PatchLanes hi = PatchLanes{bounds.maxs[0], bounds.maxs[1], bounds.maxs[2], 0.0f};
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
  if (!(entry <= nearest)) return;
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

  // Entering beyond what is already hit, or leaving before it enters, it is done with.
  if (!(entry < exit && entry <= nearest)) return;
  // The normal is the first side's, in the order of the surface, the edges, then the faces
  // along x, y and z (+ before -), that the sweep enters through that late (the surface's
  // always counts); the entry its fraction (a zero keeps the sign that side gives it).
  const LaneMask at = enters & (f == Splat(entry)), upAt = upEnters & (upF == Splat(entry)),
                 downAt = downEnters & (downF == Splat(entry));
  const uint32_t order = (f[0] == entry ? 1u : 0u) | (at[1] ? 2u : 0u) | (at[2] ? 4u : 0u) | (at[3] ? 8u : 0u) |
                         (upAt[0] ? 16u : 0u) | (downAt[0] ? 32u : 0u) | (upAt[1] ? 64u : 0u) |
                         (downAt[1] ? 128u : 0u) | (upAt[2] ? 256u : 0u) | (downAt[2] ? 512u : 0u);
  const int hit = __builtin_ctz(order);  // entry is one of these fractions, so one is set
  Vec3 normal;
  if (hit < 4) {
    entry = f[hit];
    normal = Vec3(nx[hit], ny[hit], nz[hit]);
  } else {
    const int axis = (hit - 4) / 2;
    const float sign = (hit & 1) ? -1.0f : 1.0f;
    entry = (hit & 1) ? downF[axis] : upF[axis];
    normal = Vec3(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f);
  }
  // A sweep that starts overlapping the solid is stopped at once. At the fraction of the hit
  // held already, the first triangle in the level's order stops it, and a brush before any.
  const float fraction = entry < 0.0f ? 0.0f : entry;
  if (!(fraction < nearest || (fraction == nearest && index < nearestTriangle))) return;
  result.fraction = fraction;
  result.normal = normal;
  nearestTriangle = index;
}
