#pragma once
// A small effect: a solid sphere at the current matrix whose radius grows by random steps
// until it reaches 0.2.
#include <cstdint>

#include "engine/math/vec3.h"

class GrowingSphere {
public:
  GrowingSphere();  // initialised at gSphereOrigin

  void InitGrowingSphere(float x, float y, float z);
  // Draws the sphere at the current matrix (the position is not applied), then grows it
  // while its radius is below 0.2.
  void DrawGrowingSphere();
  // radius += k x frame-time factor x 0.0001, k = (Random() mod 250) / 100: 0, 1 or 2.
  void GrowSphere();

  Vec3 position{0.0f, 0.0f, 0.0f};
  float radius = 0.01f;
  int32_t flag = 0;  // read by nothing
};

extern Vec3 gSphereOrigin;       // (0, 0, 0)
extern int gGrowingSphereCount;  // raised by every initialisation; read by nothing

// The random step of one growth: 0, 1 or 2.
int GrowthStep();
