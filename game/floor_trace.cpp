/*
 * One vertical segment, 100000 units down, traced through the map.
 */
#include "game/floor_trace.h"

#include "game/mission.h"

TraceResult TraceToFloor(Vec3 from) { return TraceMapByValue(from, Vec3(from.x, from.y - 100000.0f, from.z)); }
