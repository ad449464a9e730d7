#pragma once
// Axis-aligned collision boxes that gorks and coins register and move each frame and that the
// player and the projectiles test points against. Slots are handed out in order and never freed.
#include "engine/math/vec3.h"

class BoxRegistry {
public:
  static constexpr int kCapacity = 1000;

  BoxRegistry();

  // Writes slot `count` and returns its index, or -1 when all slots are taken. Registration
  // is AddBox followed by CommitBox; until then the same slot is written again.
  int AddBox(float px, float py, float pz, float x1, float y1, float z1, float x2, float y2, float z2);
  // Takes the slot that AddBox wrote; false (and nothing taken) when the registry is full.
  bool CommitBox();
  // Overwrites a slot; an index outside the table is ignored.
  void SetBox(float px, float py, float pz, float x1, float y1, float z1, float x2, float y2, float z2, int index);
  // The box tested is the registered one moved by (2, 2, 2); its faces are outside.
  // An index outside the table is never inside.
  bool IsPointInBox(float x, float y, float z, int index) const;
  // Draws the edges of every committed box.
  void DrawBoxes() const;

  int GetBoxCount() const { return count; }

  Vec3 position[kCapacity];
  Vec3 firstExtent[kCapacity];   // offset of the lower corner from the position
  Vec3 secondExtent[kCapacity];  // offset of the upper corner from the position
  int count = 0;
};

extern BoxRegistry gBoxRegistry;
