/*
 * Builds and runs the drakir fleet from the spawner table. InitDrakirFleet makes one craft per
 * recorded origin; then AdvanceDrakirFleet and DrawDrakirFleet test each craft's horizontal
 * distance to the reference point every frame.
 */
#include "game/drakir_fleet.h"

#include "engine/level/spawners.h"

Vec3 gFleetReferencePoint(0.0f, 0.0f, 0.0f);

namespace {
constexpr float kFleetHeight = 352.0f;
constexpr float kPassedZ = -400.0f;
}  // namespace

void DrakirFleet::InitDrakirFleet() {
  // The counter is never reset between loads, but the table behind it has 128 entries.
  int n = gDrakirCount;
  if (n < 0) n = 0;
  // Clamping to kMaxSpawnedEntities keeps the loop inside gDrakirOrigins.
  if (n > kMaxSpawnedEntities) n = kMaxSpawnedEntities;
  crafts.reset(n > 0 ? new Drakir[n] : nullptr);
  count = n;
  for (int i = 0; i < count; ++i) {
    Drakir& craft = crafts[i];
    craft.position = Vec3(gDrakirOrigins[i].x, kFleetHeight, gDrakirOrigins[i].y);
    craft.mode = 0;
    craft.LoadDrakir();
  }
}

void DrakirFleet::DrawDrakirFleet() {
  for (int i = 0; i < count; ++i)
    if (GetDistance2D(crafts[i].position, gFleetReferencePoint) < kRange) crafts[i].DrawDrakir();
}

void DrakirFleet::AdvanceDrakirFleet() {
  for (int i = 0; i < count; ++i) {
    Drakir& craft = crafts[i];
    // A craft past z -400 stops moving but still fires while within range.
    if (craft.position.z > kPassedZ) craft.UpdateDrakir();
    if (GetDistance2D(craft.position, gFleetReferencePoint) < kRange) craft.FireDrakir();
  }
}
