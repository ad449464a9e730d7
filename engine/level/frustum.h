#pragma once
// The view volume as six planes taken from the GL projection and modelview matrices, with
// the visibility tests that cull level leaves and world effects; and a debug line list.
#include <vector>

#include "engine/math/vec3.h"

class Frustum {
public:
  // Plane order as the culling code indexes them.
  enum PlaneIndex { kRight = 0, kLeft = 1, kBottom = 2, kTop = 3, kFar = 4, kNear = 5, kPlaneCount = 6 };

  // Reads the current GL matrices and rebuilds the planes.
  void ExtractFrustum();
  // The same from given matrices (16 floats each, GL order), so the planes can be built
  // without a context.
  void ExtractFrustumFromMatrices(const float projection[16], const float modelview[16]);
  // Scales plane k to a unit normal; a plane with a zero-length normal is left as it is.
  void NormalizePlane(int k);

  bool PointInFrustum(float x, float y, float z) const;
  bool SphereInFrustum(float x, float y, float z, float radius) const;
  // size is half the edge length.
  bool IsCubeInFrustum(float x, float y, float z, float size) const;
  // Two opposite corners, in any order.
  bool IsBoxInFrustum(float x1, float y1, float z1, float x2, float y2, float z2) const;

  // a, b, c, d of each plane: a point p is inside when a p.x + b p.y + c p.z + d > 0.
  float planes[kPlaneCount][4] = {};
};

extern Frustum gFrustum;

// Line segments collected for debugging; points 2k and 2k + 1 form line k. It only grows.
class DebugLineList {
public:
  void DrawDebugLines() const;
  void AddDebugLine(float x1, float y1, float z1, float x2, float y2, float z2);
  // The twelve edges of a box centred on (x, y, z).
  void AddDebugBox(float x, float y, float z, float width, float height, float depth);

  std::vector<Vec3> points;
};

extern DebugLineList gDebugLines;
