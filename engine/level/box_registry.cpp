/*
 * Holds up to kCapacity boxes as three parallel arrays (position, lower and upper corner offsets)
 * in the shared gBoxRegistry. AddBox writes slot count, SetBox may rewrite any slot, and CommitBox
 * claims the slot. Only slots below count are drawn, while IsPointInBox tests any slot in range.
 */
#include "engine/level/box_registry.h"

#include <GL/gl.h>

#include "engine/draw/gl_utils.h"
#include "engine/gl/colors.h"

BoxRegistry gBoxRegistry;

namespace {
bool IsSlot(int index) { return index >= 0 && index < BoxRegistry::kCapacity; }
}  // namespace

BoxRegistry::BoxRegistry() {
  // An unused slot is a point-sized box at the origin, which no point can be strictly inside.
  for (int i = 0; i < kCapacity; ++i) {
    position[i] = Vec3(0, 0, 0);
    firstExtent[i] = Vec3(0, 0, 0);
    secondExtent[i] = Vec3(0, 0, 0);
  }
}

int BoxRegistry::AddBox(float px, float py, float pz, float x1, float y1, float z1, float x2, float y2, float z2) {
  if (!IsSlot(count)) return -1;
  SetBox(px, py, pz, x1, y1, z1, x2, y2, z2, count);
  return count;
}

bool BoxRegistry::CommitBox() {
  // count stops at kCapacity, so AddBox's IsSlot check then fails and it returns -1.
  if (count >= kCapacity) return false;
  ++count;
  return true;
}

void BoxRegistry::SetBox(float px, float py, float pz, float x1, float y1, float z1, float x2, float y2, float z2,
                         int index) {
  if (!IsSlot(index)) return;
  position[index] = Vec3(px, py, pz);
  firstExtent[index] = Vec3(x1, y1, z1);
  secondExtent[index] = Vec3(x2, y2, z2);
}

bool BoxRegistry::IsPointInBox(float x, float y, float z, int index) const {
  if (!IsSlot(index)) return false;
  const Vec3& p = position[index];
  const Vec3& lo = firstExtent[index];
  const Vec3& hi = secondExtent[index];
  // Example: position 0 with extents -1 and 1 accepts x only strictly between 1 and 3.
  if (!(p.x + lo.x + 2.0f < x && x < p.x + hi.x + 2.0f)) return false;
  if (!(p.y + lo.y + 2.0f < y && y < p.y + hi.y + 2.0f)) return false;
  if (!(p.z + lo.z + 2.0f < z && z < p.z + hi.z + 2.0f)) return false;
  return true;
}

void BoxRegistry::DrawBoxes() const {
  for (int i = 0; i < count; ++i) {
    // The push and pop keep each box's translation from carrying over to the next box.
    glPushMatrix();
    glTranslatef(position[i].x, position[i].y, position[i].z);
    DrawBox(firstExtent[i].x, firstExtent[i].y, firstExtent[i].z, secondExtent[i].x, secondExtent[i].y,
            secondExtent[i].z, ColorGreen.x, ColorGreen.y, ColorGreen.z);
    glPopMatrix();
  }
}
