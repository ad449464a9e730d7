#pragma once
// Sweeps of a ray, a sphere or an axis-aligned box through the solid brushes and the solid
// curved surfaces (patches) of the loaded level (LevelMap::TraceRay, TraceSphere, TraceBox). One set of trace state serves the whole
// program: traces are not reentrant and run on the engine's one thread.
#include <cstdint>
#include <vector>

#include "engine/vec3.h"

class LevelMap;

struct TraceResult {
  float fraction = 1.0f;        // share of the move completed: 1 = nothing hit, 0 = blocked at once
  Vec3 end = Vec3(0, 0, 0);     // where the sweep stopped
  Vec3 normal = Vec3(0, 0, 0);  // normal of the plane hit; a miss keeps the last hit's normal
  uint8_t startOut = 1;         // 0 when the start lay inside a brush (a patch has no inside)
  uint8_t allSolid = 0;         // 1 when start and end lay inside one brush
};

// The result of the latest trace; the camera reads it after its box traces.
extern TraceResult gTraceResult;

// A hit stops the sweep this far in front of the plane, measured along its normal, so that
// the next sweep from there does not start inside the brush.
constexpr float TraceEpsilon = 0.03125f;

// The state of one trace from its start to its result, passed down the walk (defined with the
// traces).
struct TraceWork;

// What the traces keep beside the level's tree and brushes, built at load. The nodes with
// their planes in one record, so the walk reads one record a node. Each brush's bounds from
// its axis-aligned sides (a brush lies behind every one of its sides, so a sweep wholly in
// front of one of them misses it, which the bounds tell without reading the sides), and the
// number of the latest trace that tested it, as a brush is listed in every leaf it reaches
// and a long sweep meets it in many of them.
class TraceIndex {
public:
  void BuildTraceIndex(const LevelMap& map);
  void ClearTraceIndex();
  bool Matches(const LevelMap& map) const;

  struct Node {
    Vec3 normal;
    float distance;
    int32_t front, back;
    // 0, 1 or 2 when the normal is that axis (the walk then reads the one coordinate, which
    // is what the dot product comes to), 3 for any other normal.
    int32_t axis;
  };
  struct Bounds {
    float mins[3], maxs[3];  // infinite where the brush has no side upright on that axis
  };
  std::vector<Node> nodes;
  std::vector<Bounds> bounds;
  std::vector<uint32_t> stamps;  // per brush: the trace that tested it last
  uint32_t currentStamp = 0;
};
