/*
 * A sphere grows only while it is drawn, so one that is never drawn keeps its radius.
 */
#include "game/growing_sphere.h"

#include "engine/core/timer.h"
#include "engine/draw/gl_utils.h"
#include "platform/random.h"

Vec3 gSphereOrigin(0.0f, 0.0f, 0.0f);
int gGrowingSphereCount = 0;

namespace {
constexpr float kFullRadius = 0.2f;
}

GrowingSphere::GrowingSphere() { InitGrowingSphere(gSphereOrigin.x, gSphereOrigin.y, gSphereOrigin.z); }

void GrowingSphere::InitGrowingSphere(float x, float y, float z) {
  position = Vec3(x, y, z);
  radius = 0.01f;
  flag = 0;
  ++gGrowingSphereCount;
}

void GrowingSphere::DrawGrowingSphere() {
  DrawSolidSphere(radius);
  // The check comes before the growth, so the last step may carry the radius a little past 0.2,
  // where it then stays.
  if (radius < kFullRadius) GrowSphere();
}

// Of the 250 possible remainders, 0 to 99 give 0, 100 to 199 give 1 and 200 to 249 give 2.
int GrowthStep() { return (platform::Random() % 250) / 100; }

void GrowingSphere::GrowSphere() {
  const int k = GrowthStep();
  radius += static_cast<float>(k) * (GetFrameTimeFactor() * 0.0001f);
}
