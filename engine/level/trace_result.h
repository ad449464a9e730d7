#pragma once
// What a sweep through the level comes to, shared by the brushes' and the patches' traces.
#include <cstdint>

#include "engine/math/vec3.h"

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
