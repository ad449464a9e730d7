// Sweeps through the level's brushes and patches: the BSP walk narrows the sweep to the leaves
// it touches and each solid brush of those leaves clips it against its side planes; then the
// patches' own tree of boxes clips what is left of it against their triangles.
#include "engine/level/trace.h"

#include "engine/level/level_map.h"
#include "engine/level/patch_collision.h"

TraceResult gTraceResult;

namespace {

enum TraceType { kTraceRay = 0, kTraceSphere = 1, kTraceBox = 2 };

// The sweep being traced.
Vec3 gTraceStart(0, 0, 0);
Vec3 gTraceEnd(0, 0, 0);
int gTraceType = kTraceRay;
float gTraceRadius = 0.0f;  // sphere radius, or the box's reach along the current node plane
Vec3 gTraceMins(0, 0, 0);
Vec3 gTraceMaxs(0, 0, 0);
Vec3 gTraceExtents(0, 0, 0);
PatchSweep gPatchSweep;  // the same sweep, as the patches test it

// Brush contents bit of solid space.
constexpr int32_t kContentsSolid = 1;

// Kept inline here: the node walk runs these for every plane it visits.
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
inline float Abs(float v) { return v < 0 ? -v : v; }

// Every trace starts from a fresh fraction, end and flags; the normal is written only by a
// hit, so a miss keeps the normal of the last trace that hit something.
void BeginTrace(Vec3 start, Vec3 end, TraceType type) {
  const Vec3 lastHitNormal = gTraceResult.normal;
  gTraceResult = TraceResult();
  gTraceResult.normal = lastHitNormal;
  gTraceStart = start;
  gTraceEnd = end;
  gTraceType = type;
}

// The sweep's shape and the box around everything it passes through, for the patches.
void SetUpPatchSweep(Vec3 start, Vec3 end) {
  PatchSweep& s = gPatchSweep;
  s.start = start;
  s.end = end;
  s.move = Vec3(end.x - start.x, end.y - start.y, end.z - start.z);
  s.inverseMove = Vec3(s.move.x != 0.0f ? 1.0f / s.move.x : 0.0f, s.move.y != 0.0f ? 1.0f / s.move.y : 0.0f,
                       s.move.z != 0.0f ? 1.0f / s.move.z : 0.0f);
  s.isBox = gTraceType == kTraceBox;
  s.radius = s.isBox ? 0.0f : gTraceRadius;
  s.mins = s.isBox ? gTraceMins : Vec3(-gTraceRadius, -gTraceRadius, -gTraceRadius);
  s.maxs = s.isBox ? gTraceMaxs : Vec3(gTraceRadius, gTraceRadius, gTraceRadius);
  s.centre = Vec3(start.x + (s.mins.x + s.maxs.x) * 0.5f, start.y + (s.mins.y + s.maxs.y) * 0.5f,
                  start.z + (s.mins.z + s.maxs.z) * 0.5f);
  const float margin = kPatchSweepMargin;
  s.reachMins = Vec3(s.mins.x - margin, s.mins.y - margin, s.mins.z - margin);
  s.reachMaxs = Vec3(s.maxs.x + margin, s.maxs.y + margin, s.maxs.z + margin);
  const Vec3 nearMins = s.isBox ? s.mins : Vec3(0, 0, 0);
  const Vec3 nearMaxs = s.isBox ? s.maxs : Vec3(0, 0, 0);
  const float starts[6] = {start.x + nearMins.x,   -start.x + -nearMaxs.x, start.y + nearMins.y,
                           -start.y + -nearMaxs.y, start.z + nearMins.z,   -start.z + -nearMaxs.z};
  const float ends[6] = {end.x + nearMins.x,   -end.x + -nearMaxs.x, end.y + nearMins.y,
                         -end.y + -nearMaxs.y, end.z + nearMins.z,   -end.z + -nearMaxs.z};
  for (int i = 0; i < 6; ++i) {
    s.faceStarts[i] = starts[i];
    s.faceEnds[i] = ends[i];
  }
  s.faceRadius = s.radius;
  s.sweptMins = Vec3((start.x < end.x ? start.x : end.x) + s.mins.x - margin,
                     (start.y < end.y ? start.y : end.y) + s.mins.y - margin,
                     (start.z < end.z ? start.z : end.z) + s.mins.z - margin);
  s.sweptMaxs = Vec3((start.x > end.x ? start.x : end.x) + s.maxs.x + margin,
                     (start.y > end.y ? start.y : end.y) + s.maxs.y + margin,
                     (start.z > end.z ? start.z : end.z) + s.maxs.z + margin);
}

// Walks the tree from the root and sets where the sweep stopped.
TraceResult FinishTrace(LevelMap& map, Vec3 start, Vec3 end) {
  if (!map.nodes.empty()) map.CheckNode(0, 0.0f, 1.0f, start, end);
  // The patches after the brushes: a brush hit already limits how far they are searched.
  if (map.patchCollision.GetPatchCount() > 0) {
    SetUpPatchSweep(start, end);
    map.patchCollision.ClipSweepToPatches(gPatchSweep, gTraceResult);
  }
  gTraceResult.end = gTraceResult.fraction != 1.0f ? Lerp(start, end, gTraceResult.fraction) : end;
  return gTraceResult;
}

}  // namespace

TraceResult LevelMap::TraceRay(Vec3 start, Vec3 end) {
  BeginTrace(start, end, kTraceRay);
  gTraceRadius = 0.0f;
  return FinishTrace(*this, start, end);
}

TraceResult LevelMap::TraceSphere(Vec3 start, Vec3 end, float radius) {
  BeginTrace(start, end, kTraceSphere);
  gTraceRadius = radius;
  return FinishTrace(*this, start, end);
}

TraceResult LevelMap::TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs) {
  if (mins.x == 0 && mins.y == 0 && mins.z == 0 && maxs.x == 0 && maxs.y == 0 && maxs.z == 0)
    return TraceRay(start, end);
  BeginTrace(start, end, kTraceBox);
  gTraceMins = mins;
  gTraceMaxs = maxs;
  // The box's reach along each axis; the walk turns it into a reach along each plane.
  gTraceExtents = Vec3(-mins.x > maxs.x ? -mins.x : maxs.x, -mins.y > maxs.y ? -mins.y : maxs.y,
                       -mins.z > maxs.z ? -mins.z : maxs.z);
  return FinishTrace(*this, start, end);
}

void LevelMap::CheckNode(int nodeIndex, float startFraction, float endFraction, Vec3 start, Vec3 end) {
  if (gTraceResult.fraction <= startFraction) return;  // something nearer was hit already

  if (nodeIndex < 0) {
    const MapLeaf& leaf = leaves[-(nodeIndex + 1)];
    for (int i = 0; i < leaf.leafBrushCount; ++i) {
      const MapBrush& brush = brushes[leafBrushes[leaf.firstLeafBrush + i]];
      if (brush.sideCount <= 0) continue;
      // Water is solid in its contents but never stops a sweep.
      const int32_t shader = brush.shaderIndex;
      if ((shaderRecords[shader].contents & kContentsSolid) && !waterFlags[shader]) CheckBrush(brush);
    }
    return;
  }

  const MapNode& node = nodes[nodeIndex];
  const MapPlane& plane = planes[node.plane];
  const float sd = Dot(plane.normal, start) - plane.distance;
  const float ed = Dot(plane.normal, end) - plane.distance;
  if (gTraceType == kTraceBox) {
    gTraceRadius = Abs(gTraceExtents.x * plane.normal.x) + Abs(gTraceExtents.y * plane.normal.y) +
                   Abs(gTraceExtents.z * plane.normal.z);
  }
  const float r = gTraceRadius;

  if (sd >= r && ed >= r) {
    CheckNode(node.front, startFraction, endFraction, start, end);
    return;
  }
  if (sd < -r && ed < -r) {
    CheckNode(node.back, startFraction, endFraction, start, end);
    return;
  }

  // The sweep crosses the plane (or comes within reach of it): both sides get the part of
  // it that may touch them, each widened by the epsilon so nothing slips through the seam.
  int nearSide, farSide;
  float a, b;
  if (sd < ed) {
    nearSide = node.back;
    farSide = node.front;
    const float inv = 1.0f / (sd - ed);
    a = (sd - r - TraceEpsilon) * inv;
    b = (sd + r + TraceEpsilon) * inv;
  } else if (sd > ed) {
    nearSide = node.front;
    farSide = node.back;
    const float inv = 1.0f / (sd - ed);
    a = (sd + r + TraceEpsilon) * inv;
    b = (sd - r - TraceEpsilon) * inv;
  } else {
    nearSide = node.front;
    farSide = node.back;
    a = 1.0f;
    b = 0.0f;
  }
  if (a < 0.0f) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  if (b < 0.0f) b = 0.0f;
  if (b > 1.0f) b = 1.0f;

  const Vec3 nearEnd = Lerp(start, end, a);
  CheckNode(nearSide, startFraction, startFraction + (endFraction - startFraction) * a, start, nearEnd);
  const Vec3 farStart = Lerp(start, end, b);
  CheckNode(farSide, startFraction + (endFraction - startFraction) * b, endFraction, farStart, end);
}

void LevelMap::CheckBrush(const MapBrush& brush) {
  float entry = -1.0f;
  float exit = 1.0f;
  bool startsOut = false;
  bool endsOut = false;
  bool haveNormal = false;
  Vec3 candidateNormal(0, 0, 0);

  for (int i = 0; i < brush.sideCount; ++i) {
    const MapBrushSide& side = brushSides[brush.firstSide + i];
    const MapPlane& plane = planes[side.planeIndex];
    const Vec3& n = plane.normal;
    float sd, ed;
    if (gTraceType == kTraceBox) {
      // The box corner nearest to the plane from its front side.
      const Vec3 offset(n.x < 0 ? gTraceMaxs.x : gTraceMins.x, n.y < 0 ? gTraceMaxs.y : gTraceMins.y,
                        n.z < 0 ? gTraceMaxs.z : gTraceMins.z);
      sd = Dot(n, Vec3(gTraceStart.x + offset.x, gTraceStart.y + offset.y, gTraceStart.z + offset.z)) - plane.distance;
      ed = Dot(n, Vec3(gTraceEnd.x + offset.x, gTraceEnd.y + offset.y, gTraceEnd.z + offset.z)) - plane.distance;
    } else {
      sd = Dot(n, gTraceStart) - plane.distance - gTraceRadius;
      ed = Dot(n, gTraceEnd) - plane.distance - gTraceRadius;
    }
    if (sd > 0) startsOut = true;
    if (ed > 0) endsOut = true;
    if (sd > 0 && ed > 0) return;  // wholly in front of one side: the sweep misses the brush
    if (sd <= 0 && ed <= 0) continue;
    if (sd > ed) {  // entering through this side
      const float f = (sd - TraceEpsilon) / (sd - ed);
      if (f > entry) {
        entry = f;
        candidateNormal = n;
        haveNormal = true;
      }
      if (f <= -1.0f) {
        // The sweep starts within the epsilon of this side and barely moves into it: it is
        // blocked at once, and this side is the one it is blocked by unless another has
        // already claimed the hit.
        entry = 0.0f;
        if (!haveNormal) {
          candidateNormal = n;
          haveNormal = true;
        }
      }
    } else {  // leaving through this side
      const float f = (sd + TraceEpsilon) / (sd - ed);
      if (f < exit) exit = f;
    }
  }

  if (!startsOut) {
    gTraceResult.startOut = 0;
    if (!endsOut) gTraceResult.allSolid = 1;
    return;
  }
  if (entry < exit && entry > -1.0f && entry < gTraceResult.fraction) {
    if (entry < 0.0f) entry = 0.0f;
    gTraceResult.fraction = entry;
    gTraceResult.normal = candidateNormal;
  }
}
