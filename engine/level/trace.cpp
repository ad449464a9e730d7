// Sweeps through the level's brushes and patches: the BSP walk narrows the sweep to the leaves
// it touches and each solid brush of those leaves clips it against its side planes; then the
// patches' own tree of boxes clips what is left of it against their triangles.
#include "engine/level/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/level/patch_collision.h"

TraceResult gTraceResult;

// Everything one trace needs, set up once and passed down the walk by reference: the sweep,
// its shape, the bounds the brushes are tested against, and the result so far. Only the
// finished result goes into gTraceResult.
struct TraceWork {
  Vec3 start = Vec3(0, 0, 0), end = Vec3(0, 0, 0);  // the whole sweep
  bool isBox = false;
  float radius = 0.0f;                              // a sphere's radius, 0 for a ray and a box
  Vec3 mins = Vec3(0, 0, 0), maxs = Vec3(0, 0, 0);  // a box's
  // A box's reach along each axis; the walk turns it into a reach per plane.
  Vec3 extents = Vec3(0, 0, 0);
  // Everything the shape passes through (for a ray or a sphere without its radius, which
  // brushReach adds): a brush whose bounds lie beyond it on some axis is missed.
  float sweepMins[3], sweepMaxs[3];
  float brushReach = 0.0f;
  uint32_t stamp = 0;
  TraceResult result;
};

namespace {

// Brush contents bit of solid space.
constexpr int32_t kContentsSolid = 1;
// How deep inside a brush a start may lie and still count as touching it from outside: a
// shape placed on a floor or against a wall, exactly or with a little rounding, is stopped
// by it rather than let through.
constexpr float kTouchDepth = 0.5f;

// Kept inline here: the node walk runs these for every plane it visits.
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
inline float Abs(float v) { return v < 0 ? -v : v; }
inline bool SameBits(const Vec3& a, const Vec3& b) {
  const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
  return std::memcmp(x, y, sizeof x) == 0;
}

// Every trace starts from a fresh fraction, end and flags; the normal is written only by a
// hit, so a miss keeps the normal of the last trace that hit something.
void BeginTrace(TraceWork& work, Vec3 start, Vec3 end) {
  work.result.normal = gTraceResult.normal;
  work.start = start;
  work.end = end;
}

// The sweep's shape as the patches measure it.
void SetUpPatchSweep(const TraceWork& work, PatchSweep& s) {
  const Vec3 start = work.start, end = work.end;
  s.start = start;
  s.end = end;
  s.isBox = work.isBox;
  const float radius = work.radius;
  s.radius = s.isBox ? 0.0f : radius;
  s.mins = s.isBox ? work.mins : Vec3(-radius, -radius, -radius);
  s.maxs = s.isBox ? work.maxs : Vec3(radius, radius, radius);
  s.centre = Vec3(start.x + (s.mins.x + s.maxs.x) * 0.5f, start.y + (s.mins.y + s.maxs.y) * 0.5f,
                  start.z + (s.mins.z + s.maxs.z) * 0.5f);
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
}

// The bounds of the whole sweep, as the brushes' bounds are tested against them.
void SetUpSweepBounds(TraceWork& work) {
  const float starts[3] = {work.start.x, work.start.y, work.start.z};
  const float ends[3] = {work.end.x, work.end.y, work.end.z};
  const float mins[3] = {work.mins.x, work.mins.y, work.mins.z};
  const float maxs[3] = {work.maxs.x, work.maxs.y, work.maxs.z};
  for (int a = 0; a < 3; ++a) {
    const float lo = starts[a] < ends[a] ? starts[a] : ends[a];
    const float hi = starts[a] > ends[a] ? starts[a] : ends[a];
    work.sweepMins[a] = work.isBox ? lo + mins[a] : lo;
    work.sweepMaxs[a] = work.isBox ? hi + maxs[a] : hi;
  }
  work.brushReach = work.isBox ? 0.0f : work.radius;
}

// Whether the sweep runs between two points with a shape of some size: every coordinate of
// its start and end, and of a box's mins and maxs or a sphere's radius, is a finite number.
bool SweepIsFinite(const TraceWork& work) {
  // A ray or a sphere has no mins and maxs, a box no radius: they stay 0.
  const float values[13] = {work.start.x, work.start.y, work.start.z, work.end.x,  work.end.y,  work.end.z, work.mins.x,
                            work.mins.y,  work.mins.z,  work.maxs.x,  work.maxs.y, work.maxs.z, work.radius};
  bool finite = true;
  for (float v : values) finite &= std::isfinite(v);
  return finite;
}

// The sweep as the trees of boxes see it, made once for the brushes' tree and the patches';
// false for a sweep so far out that no tree can follow it.
bool MakeBoxSweep(const TraceWork& work, float epsilon, BoxTree::Sweep& sweep) {
  const float start[3] = {work.start.x, work.start.y, work.start.z};
  const float end[3] = {work.end.x, work.end.y, work.end.z};
  const float r = work.radius;
  const float shapeMins[3] = {work.isBox ? work.mins.x : -r, work.isBox ? work.mins.y : -r,
                              work.isBox ? work.mins.z : -r};
  const float shapeMaxs[3] = {work.isBox ? work.maxs.x : r, work.isBox ? work.maxs.y : r, work.isBox ? work.maxs.z : r};
  return BoxTree::MakeSweep(start, end, shapeMins, shapeMaxs, epsilon, sweep);
}

// What one brush does to a sweep, worked out from its sides alone; CheckBrush applies it to the
// result so far.
struct BrushClip {
  bool missed = false;  // wholly in front of one side
  bool startsOut = false, endsOut = false;
  // A start on or barely inside the brush that moves further in: stopped at once by nearNormal.
  bool stopsAtStart = false;
  Vec3 nearNormal = Vec3(0, 0, 0);
  float entry = -1.0f, exit = 1.0f;
  Vec3 normal = Vec3(0, 0, 0);  // of the side the sweep enters by
};

[[gnu::always_inline]] inline BrushClip ClipByBrush(const TraceWork& work, const LevelData& level,
                                                    const MapBrush& brush) {
  BrushClip clip;
  float entry = -1.0f;
  float exit = 1.0f;
  bool startsOut = false;
  bool endsOut = false;
  bool haveNormal = false;
  Vec3 candidateNormal(0, 0, 0);
  // The sides a start on or just inside the brush lies near: whether the sweep moves away
  // from any of them, and the one it moves furthest in through.
  bool leavesNearSide = false;
  float deepestStep = 0.0f;
  Vec3 nearNormal(0, 0, 0);

  for (int i = 0; i < brush.sideCount; ++i) {
    const MapBrushSide& side = level.brushSides[brush.firstSide + i];
    const MapPlane& plane = level.planes[side.planeIndex];
    const Vec3& n = plane.normal;
    float sd, ed;
    if (work.isBox) {
      // The box corner nearest to the plane from its front side.
      const Vec3 offset(n.x < 0 ? work.maxs.x : work.mins.x, n.y < 0 ? work.maxs.y : work.mins.y,
                        n.z < 0 ? work.maxs.z : work.mins.z);
      sd = Dot(n, Vec3(work.start.x + offset.x, work.start.y + offset.y, work.start.z + offset.z)) - plane.distance;
      ed = Dot(n, Vec3(work.end.x + offset.x, work.end.y + offset.y, work.end.z + offset.z)) - plane.distance;
    } else {
      sd = Dot(n, work.start) - plane.distance - work.radius;
      ed = Dot(n, work.end) - plane.distance - work.radius;
    }
    if (sd >= -kTouchDepth) {
      if (ed > sd) {
        leavesNearSide = true;
      } else if (ed - sd < deepestStep) {
        deepestStep = ed - sd;
        nearNormal = n;
      }
    }
    if (sd > 0) startsOut = true;
    if (ed > 0) endsOut = true;
    if (sd > 0 && ed > 0) {  // wholly in front of one side: the sweep misses the brush
      clip.missed = true;
      return clip;
    }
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
  clip.startsOut = startsOut;
  clip.endsOut = endsOut;
  // A start that touches the brush or lies barely inside it (a start point standing on its
  // floor, a box placed against a wall) may move along it or away from it but not further
  // in: it is stopped at once by the side it moves in through.
  clip.stopsAtStart = !leavesNearSide && deepestStep < 0.0f;
  clip.nearNormal = nearNormal;
  clip.entry = entry;
  clip.exit = exit;
  clip.normal = candidateNormal;
  return clip;
}

}  // namespace

void TraceIndex::ClearTraceIndex() {
  std::vector<Node>().swap(nodes);
  std::vector<Vec3>().swap(normals);
  std::vector<Leaf>().swap(leaves);
  std::vector<int32_t>().swap(leafBrushes);
  std::vector<Bounds>().swap(bounds);
  std::vector<uint32_t>().swap(stamps);
  currentStamp = 0;
  depth = 0;
  levelNodeCount = levelBrushCount = 0;
  brushTree.Clear();
}

bool TraceIndex::Matches(const LevelData& level) const {
  return levelBrushCount == level.brushes.size() && levelNodeCount == level.nodes.size() &&
         leaves.size() == level.leaves.size();
}

void TraceIndex::BuildTraceIndex(const LevelData& level) {
  ClearTraceIndex();
  levelNodeCount = level.nodes.size();
  levelBrushCount = level.brushes.size();
  const float inf = std::numeric_limits<float>::infinity();
  bounds.assign(level.brushes.size(), Bounds{{-inf, -inf, -inf}, {inf, inf, inf}});
  stamps.assign(level.brushes.size(), 0u);

  // Which brushes can stop a sweep: water is solid in its contents but never stops one, and a
  // brush without sides has nothing to clip by.
  std::vector<uint8_t> solid(level.brushes.size(), 0);
  for (size_t b = 0; b < level.brushes.size(); ++b) {
    const MapBrush& brush = level.brushes[b];
    const int32_t shader = brush.shaderIndex;
    // The loader has checked the indices; a map filled another way is checked here.
    if (brush.sideCount <= 0 || shader < 0 || shader >= static_cast<int32_t>(level.shaderRecords.size()) ||
        shader >= kMaxLevelShaders) {
      continue;
    }
    solid[b] = (level.shaderRecords[shader].contents & kContentsSolid) && !level.waterFlags[shader];
    Bounds& box = bounds[b];
    for (int i = 0; i < brush.sideCount; ++i) {
      const int64_t side = static_cast<int64_t>(brush.firstSide) + i;
      if (side < 0 || side >= static_cast<int64_t>(level.brushSides.size())) break;
      const int32_t planeIndex = level.brushSides[side].planeIndex;
      if (planeIndex < 0 || planeIndex >= static_cast<int32_t>(level.planes.size())) continue;
      const MapPlane& plane = level.planes[planeIndex];
      const float n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
      for (int a = 0; a < 3; ++a) {
        if (n[(a + 1) % 3] != 0.0f || n[(a + 2) % 3] != 0.0f) continue;
        // The brush lies at n x <= d: below d on a side facing +a, above -d on one facing -a.
        if (n[a] == 1.0f && plane.distance < box.maxs[a]) box.maxs[a] = plane.distance;
        if (n[a] == -1.0f && -plane.distance > box.mins[a]) box.mins[a] = -plane.distance;
      }
    }
  }

  leaves.resize(level.leaves.size());
  for (size_t l = 0; l < level.leaves.size(); ++l) {
    const MapLeaf& leaf = level.leaves[l];
    leaves[l].firstBrush = static_cast<int32_t>(leafBrushes.size());
    for (int i = 0; i < leaf.leafBrushCount; ++i) {
      const int64_t k = static_cast<int64_t>(leaf.firstLeafBrush) + i;
      if (k < 0 || k >= static_cast<int64_t>(level.leafBrushes.size())) break;
      const int32_t b = level.leafBrushes[k];
      if (b >= 0 && b < static_cast<int32_t>(level.brushes.size()) && solid[b]) leafBrushes.push_back(b);
    }
    leaves[l].brushCount = static_cast<int32_t>(leafBrushes.size()) - leaves[l].firstBrush;
  }

  const int32_t nodeCount = static_cast<int32_t>(level.nodes.size());
  const int32_t leafCount = static_cast<int32_t>(leaves.size());
  nodes.reserve(level.nodes.size());
  normals.reserve(level.nodes.size());
  for (const MapNode& node : level.nodes) {
    // The loader has checked the plane indices; a map filled another way is checked here.
    const bool known = node.plane >= 0 && node.plane < static_cast<int32_t>(level.planes.size());
    const MapPlane plane = known ? level.planes[node.plane] : MapPlane{Vec3(1, 0, 0), 0.0f};
    const Vec3& n = plane.normal;
    const int32_t axis = n.y == 0.0f && n.z == 0.0f && n.x == 1.0f   ? 0
                         : n.x == 0.0f && n.z == 0.0f && n.y == 1.0f ? 1
                         : n.x == 0.0f && n.y == 0.0f && n.z == 1.0f ? 2
                                                                     : 3;
    // A leaf without a solid brush, or a child out of range, holds nothing to clip by.
    const auto child = [&](int32_t c) {
      if (c >= 0) return c < nodeCount ? c : kNothing;
      const int64_t l = -(static_cast<int64_t>(c) + 1);
      return l < leafCount && leaves[l].brushCount > 0 ? c : kNothing;
    };
    nodes.push_back(Node{plane.distance, axis, child(node.front), child(node.back)});
    normals.push_back(plane.normal);
  }
  if (nodes.empty()) return;

  // From the leaves up: a subtree without a solid brush is not followed. A node met again
  // while its own subtree is being walked (a map filled without the loader may loop) keeps
  // its children.
  enum : uint8_t { kUnseen, kOpen, kDone };
  std::vector<uint8_t> state(nodes.size(), kUnseen), holds(nodes.size(), 0);
  struct Visit {
    int32_t node, depth;
  };
  std::vector<Visit> visits{{0, 1}};
  while (!visits.empty()) {
    const Visit visit = visits.back();
    Node& node = nodes[visit.node];
    if (state[visit.node] == kUnseen) {
      state[visit.node] = kOpen;
      depth = std::max(depth, visit.depth);
      for (int32_t c : {node.front, node.back}) {
        if (c >= 0 && state[c] == kUnseen) visits.push_back({c, visit.depth + 1});
      }
      continue;
    }
    visits.pop_back();
    if (state[visit.node] == kDone) continue;
    const auto keep = [&](int32_t& c) {
      if (c >= 0 && state[c] == kDone && !holds[c]) c = kNothing;
      return c != kNothing;
    };
    const bool front = keep(node.front), back = keep(node.back);
    holds[visit.node] = front || back;
    state[visit.node] = kDone;
  }
  BuildBrushTree();
}

void TraceIndex::BuildBrushTree() {
  brushTree.Clear();
  // The brushes the walk can meet: those of the leaves the tree reaches.
  std::vector<uint8_t> seenNode(nodes.size(), 0), listed(bounds.size(), 0);
  std::vector<int32_t> open{0}, brushes;
  seenNode[0] = 1;
  while (!open.empty()) {
    const Node& node = nodes[open.back()];
    open.pop_back();
    for (int32_t c : {node.front, node.back}) {
      if (c == kNothing) continue;
      if (c >= 0) {
        if (!seenNode[c]) {
          seenNode[c] = 1;
          open.push_back(c);
        }
        continue;
      }
      const Leaf& leaf = leaves[-(c + 1)];
      for (int i = 0; i < leaf.brushCount; ++i) {
        const int32_t b = leafBrushes[leaf.firstBrush + i];
        if (listed[b]) continue;
        // A brush without a side upright on some axis has no bounds the boxes could hold:
        // such a level keeps to the walk.
        for (int a = 0; a < 3; ++a) {
          if (!std::isfinite(bounds[b].mins[a]) || !std::isfinite(bounds[b].maxs[a])) return;
        }
        listed[b] = 1;
        brushes.push_back(b);
      }
    }
  }
  brushTree.Build(bounds, brushes);
}

void LevelTracer::BuildTraceIndex() {
  traceIndex.BuildTraceIndex(level_);
  pieces_.assign(static_cast<size_t>(traceIndex.depth) + 1, Piece{});
}

void LevelTracer::ClearTracer() {
  patchCollision.ClearPatchCollision();
  traceIndex.ClearTraceIndex();
  std::vector<Piece>().swap(pieces_);
}

// Walks the tree from the root and sets where the sweep stopped.
TraceResult LevelTracer::FinishTrace(TraceWork& work) {
  // A sweep from, to or of something that is not a finite number has no fraction to measure:
  // it goes nowhere and hits nothing, and the caller stays where it was.
  if (!SweepIsFinite(work)) {
    work.result.end = work.start;
    gTraceResult = work.result;
    return work.result;
  }
  const bool patches = patchCollision.GetPatchCount() > 0;
  // A map filled without the loader gets its index on its first trace.
  if (!level_.nodes.empty() && !traceIndex.Matches(level_)) BuildTraceIndex();
  // The sweep as the trees of boxes test it, made once for both where either is there; wide
  // enough for the patches where there are any (the brushes' tree then offers a box or two
  // more, which their exact test turns away). A sweep too far out for the trees is followed
  // by the walk and every patch triangle.
  BoxTree::Sweep boxes;
  const bool treesFollow = (patches || !traceIndex.brushTree.Empty()) &&
                           MakeBoxSweep(work, patches ? kPatchSweepReach : TraceEpsilon, boxes);
  if (!level_.nodes.empty()) {
    TraceIndex& index = traceIndex;
    // The tree of the brushes' bounds finds them fastest; where it cannot say, the walk of
    // the level's own tree does.
    if (!treesFollow || !TraceBrushTree(work, boxes)) {
      if (++index.currentStamp == 0) {  // after 2^32 traces the stamps start over
        std::fill(index.stamps.begin(), index.stamps.end(), 0u);
        index.currentStamp = 1;
      }
      work.stamp = index.currentStamp;
      SetUpSweepBounds(work);
      CheckNode(work, 0, 0.0f, 1.0f, work.start, work.end);
    }
  }
  // The patches after the brushes: a brush hit already limits how far they are searched.
  if (patches) {
    PatchSweep sweep;
    SetUpPatchSweep(work, sweep);
    patchCollision.ClipSweepToPatches(sweep, treesFollow ? &boxes : nullptr, work.result);
  }
  TraceResult& r = work.result;
  r.end = r.fraction != 1.0f ? Lerp(work.start, work.end, r.fraction) : work.end;
  gTraceResult = r;
  return r;
}

bool LevelTracer::TraceBrushTree(TraceWork& work, const BoxTree::Sweep& sweep) {
  const BoxTree& tree = traceIndex.brushTree;
  if (tree.Empty()) return false;
  const TraceResult before = work.result;
  // The brushes come in the order of the boxes, not of the walk. Their result is the walk's
  // whatever the order, unless two brushes stop the sweep at one fraction with different
  // normals (the walk keeps the first it meets), or the start lies inside a brush while
  // another stops the sweep at once (the walk may not reach the first after the second), or
  // a start on the skin of a brush is stopped by it: there the walk is taken.
  bool hit = false, startsInside = false;
  const bool alone = tree.Visit(sweep, work.result.fraction, [&](int32_t b) {
    const BrushClip clip = ClipByBrush(work, level_, level_.brushes[b]);
    if (clip.missed) return true;
    if (!clip.startsOut) {
      if (clip.stopsAtStart || (hit && work.result.fraction == 0.0f)) return false;
      startsInside = true;
      work.result.startOut = 0;
      if (!clip.endsOut) work.result.allSolid = 1;
      return true;
    }
    if (!(clip.entry < clip.exit && clip.entry > -1.0f)) return true;
    const float fraction = clip.entry < 0.0f ? 0.0f : clip.entry;
    if (hit && fraction == work.result.fraction && !SameBits(clip.normal, work.result.normal)) return false;
    if (startsInside && fraction == 0.0f) return false;
    if (clip.entry < work.result.fraction) {
      work.result.fraction = fraction;
      work.result.normal = clip.normal;
      hit = true;
    }
    return true;
  });
  if (!alone) work.result = before;
  return alone;
}

TraceResult LevelTracer::TraceRay(Vec3 start, Vec3 end) {
  TraceWork work;
  BeginTrace(work, start, end);
  return FinishTrace(work);
}

TraceResult LevelTracer::TraceSphere(Vec3 start, Vec3 end, float radius) {
  TraceWork work;
  BeginTrace(work, start, end);
  work.radius = radius;
  return FinishTrace(work);
}

TraceResult LevelTracer::TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs) {
  if (mins.x == 0 && mins.y == 0 && mins.z == 0 && maxs.x == 0 && maxs.y == 0 && maxs.z == 0)
    return TraceRay(start, end);
  TraceWork work;
  BeginTrace(work, start, end);
  work.isBox = true;
  work.mins = mins;
  work.maxs = maxs;
  // The box's reach along each axis; the walk turns it into a reach along each plane.
  work.extents = Vec3(-mins.x > maxs.x ? -mins.x : maxs.x, -mins.y > maxs.y ? -mins.y : maxs.y,
                      -mins.z > maxs.z ? -mins.z : maxs.z);
  return FinishTrace(work);
}

void LevelTracer::CheckNode(TraceWork& work, int nodeIndex, float startFraction, float endFraction, Vec3 start,
                            Vec3 end) {
  const TraceIndex& index = traceIndex;
  if (index.nodes.empty()) return;
  // The far sides still to do, nearest last: the walk takes the near side of a plane first,
  // so that a hit there cuts the far side short.
  size_t pending = 0;
  for (;;) {
    // Something nearer was hit already, or nothing below can be hit: on to the next piece.
    if (work.result.fraction <= startFraction || nodeIndex == TraceIndex::kNothing) {
      if (pending == 0) return;
      const Piece& piece = pieces_[--pending];
      nodeIndex = piece.node;
      startFraction = piece.startFraction;
      endFraction = piece.endFraction;
      start = piece.start;
      end = piece.end;
      continue;
    }

    if (nodeIndex < 0) {
      const TraceIndex::Leaf& leaf = index.leaves[-(nodeIndex + 1)];
      const float reach = work.brushReach;
      for (int i = 0; i < leaf.brushCount; ++i) {
        const int32_t b = index.leafBrushes[leaf.firstBrush + i];
        // A brush listed in several leaves is tested once a trace: a second test would find
        // the same.
        if (traceIndex.stamps[b] == work.stamp) continue;
        traceIndex.stamps[b] = work.stamp;
        // Wholly in front of one of its axis-aligned sides, at the start and at the end: the
        // side test would return at that side with nothing found, so the sides are not read.
        const TraceIndex::Bounds& box = index.bounds[b];
        if ((work.sweepMins[0] - box.maxs[0]) - reach > 0 || (box.mins[0] - work.sweepMaxs[0]) - reach > 0 ||
            (work.sweepMins[1] - box.maxs[1]) - reach > 0 || (box.mins[1] - work.sweepMaxs[1]) - reach > 0 ||
            (work.sweepMins[2] - box.maxs[2]) - reach > 0 || (box.mins[2] - work.sweepMaxs[2]) - reach > 0) {
          continue;
        }
        CheckBrush(work, level_.brushes[b]);
      }
      nodeIndex = TraceIndex::kNothing;  // this piece is done
      continue;
    }

    const TraceIndex::Node& node = index.nodes[nodeIndex];
    float sd, ed, r;
    // A box reaches this far along the plane's normal; a ray or sphere by its radius.
    if (node.axis == 0) {
      sd = start.x - node.distance;
      ed = end.x - node.distance;
      r = work.isBox ? work.extents.x : work.radius;
    } else if (node.axis == 1) {
      sd = start.y - node.distance;
      ed = end.y - node.distance;
      r = work.isBox ? work.extents.y : work.radius;
    } else if (node.axis == 2) {
      sd = start.z - node.distance;
      ed = end.z - node.distance;
      r = work.isBox ? work.extents.z : work.radius;
    } else {
      const Vec3& normal = index.normals[nodeIndex];
      sd = Dot(normal, start) - node.distance;
      ed = Dot(normal, end) - node.distance;
      r = work.isBox ? Abs(work.extents.x * normal.x) + Abs(work.extents.y * normal.y) + Abs(work.extents.z * normal.z)
                     : work.radius;
    }

    // Wholly on one side: go on down that side.
    if (sd >= r && ed >= r) {
      nodeIndex = node.front;
      continue;
    }
    if (sd < -r && ed < -r) {
      nodeIndex = node.back;
      continue;
    }

    // The sweep crosses the plane (or comes within reach of it): both sides get the part of
    // it that may touch them, each widened by the epsilon so nothing slips through the seam.
    int32_t nearSide, farSide;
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

    const float span = endFraction - startFraction;
    if (farSide != TraceIndex::kNothing) {
      if (nearSide == TraceIndex::kNothing) {  // only the far side holds anything
        start = Lerp(start, end, b);
        startFraction = startFraction + span * b;
        nodeIndex = farSide;
        continue;
      }
      if (pending == pieces_.size()) pieces_.resize(pending + 1);  // only a map that loops
      pieces_[pending++] = Piece{farSide, startFraction + span * b, endFraction, Lerp(start, end, b), end};
    }
    end = Lerp(start, end, a);
    endFraction = startFraction + span * a;
    nodeIndex = nearSide;
  }
}

void LevelTracer::CheckBrush(TraceWork& work, const MapBrush& brush) const {
  const BrushClip clip = ClipByBrush(work, level_, brush);
  if (clip.missed) return;
  if (!clip.startsOut) {
    work.result.startOut = 0;
    if (!clip.endsOut) work.result.allSolid = 1;
    if (clip.stopsAtStart && work.result.fraction > 0.0f) {
      work.result.fraction = 0.0f;
      work.result.normal = clip.nearNormal;
    }
    return;
  }
  float entry = clip.entry;
  if (entry < clip.exit && entry > -1.0f && entry < work.result.fraction) {
    if (entry < 0.0f) entry = 0.0f;
    work.result.fraction = entry;
    work.result.normal = clip.normal;
  }
}
