#pragma once
// One drakir for every "enemy_drakir" entity of the level, updated, fired and drawn while
// within range of the fleet's reference point.
#include <cstdint>
#include <memory>

#include "engine/math/vec3.h"
#include "game/drakir.h"

class DrakirFleet {
public:
  static constexpr float kRange = 400.0f;  // horizontal distance to the reference point

  // A craft for every collected drakir origin, at (origin x, 352, origin's second value),
  // flying straight; replaces any earlier fleet.
  void InitDrakirFleet();
  void DrawDrakirFleet();     // the crafts within range
  void AdvanceDrakirFleet();  // moves the crafts not yet past z -400; those within range fire

  int32_t count = 0;
  std::unique_ptr<Drakir[]> crafts;
};

extern Vec3 gFleetReferencePoint;  // never set: ranges are taken about the origin
