#pragma once
// The downward ray that gorks and coins stand on.
#include "engine/level/trace.h"
#include "engine/math/vec3.h"

// From `from` 100000 units straight down through the mission's level. Without a loaded level
// nothing is hit and the ray ends at the segment's end.
TraceResult TraceToFloor(Vec3 from);
