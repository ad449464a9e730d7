/*
 * Builds six view planes from the GL projection and modelview matrices, read from the current
 * context or passed in, and tests points, spheres, cubes and boxes against them through the shared
 * gFrustum. The planes change only when an Extract method runs; before that every plane is zero
 * and PointInFrustum rejects everything. gDebugLines collects segment endpoints that
 * DrawDebugLines sends as yellow untextured GL lines.
 */
#include "engine/level/frustum.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/gl/gl_state.h"

Frustum gFrustum;
DebugLineList gDebugLines;

void Frustum::ExtractFrustum() {
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ExtractFrustumFromMatrices(projection, modelview);
}

// clip[4i + j] sums modl[4i + k] * proj[4k + j], the product projection times modelview in GL's
// column-major layout, so clip[c], clip[4 + c], clip[8 + c] and clip[12 + c] form row c.
void Frustum::ExtractFrustumFromMatrices(const float proj[16], const float modl[16]) {
  float clip[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      clip[4 * i + j] = modl[4 * i] * proj[j] + modl[4 * i + 1] * proj[4 + j] + modl[4 * i + 2] * proj[8 + j] +
                        modl[4 * i + 3] * proj[12 + j];
    }
  }
  // Each plane is the w row of the clip matrix plus or minus one of its x, y, z rows.
  struct Row {
    float sign;
    int column;
  };
  // A sign of -1 subtracts: kRight is w - x, kLeft w + x, kBottom w + y, kTop w - y, kFar w - z
  // and kNear w + z, in PlaneIndex order.
  static const Row kRows[kPlaneCount] = {{-1.0f, 0}, {1.0f, 0}, {1.0f, 1}, {-1.0f, 1}, {-1.0f, 2}, {1.0f, 2}};
  for (int k = 0; k < kPlaneCount; ++k) {
    const int c = kRows[k].column;
    const float s = kRows[k].sign;
    planes[k][0] = clip[3] + s * clip[c];
    planes[k][1] = clip[7] + s * clip[4 + c];
    planes[k][2] = clip[11] + s * clip[8 + c];
    planes[k][3] = clip[15] + s * clip[12 + c];
    NormalizePlane(k);
  }
}

void Frustum::NormalizePlane(int k) {
  if (k < 0 || k >= kPlaneCount) return;
  float* p = planes[k];
  const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (length == 0.0f) return;  // a degenerate matrix: dividing would turn the plane into NaNs
  // Dividing d as well keeps the same plane and makes PlaneDistance a distance in world units,
  // which SphereInFrustum compares with the radius.
  p[0] /= length;
  p[1] /= length;
  p[2] /= length;
  p[3] /= length;
}

namespace {

inline float PlaneDistance(const float* p, float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; }

// True when some of the eight corners of the box lies strictly inside every plane's half space.
bool CornersInFrustum(const float planes[][4], float x1, float y1, float z1, float x2, float y2, float z2) {
  // A box is rejected only when all eight corners lie on or behind one single plane; each plane
  // may be passed by a different corner.
  for (int k = 0; k < Frustum::kPlaneCount; ++k) {
    const float* p = planes[k];
    if (PlaneDistance(p, x1, y1, z1) > 0) continue;
    if (PlaneDistance(p, x2, y1, z1) > 0) continue;
    if (PlaneDistance(p, x1, y2, z1) > 0) continue;
    if (PlaneDistance(p, x2, y2, z1) > 0) continue;
    if (PlaneDistance(p, x1, y1, z2) > 0) continue;
    if (PlaneDistance(p, x2, y1, z2) > 0) continue;
    if (PlaneDistance(p, x1, y2, z2) > 0) continue;
    if (PlaneDistance(p, x2, y2, z2) > 0) continue;
    return false;
  }
  return true;
}

}  // namespace

bool Frustum::PointInFrustum(float x, float y, float z) const {
  for (int k = 0; k < kPlaneCount; ++k) {
    // A point exactly on a plane counts as outside.
    if (PlaneDistance(planes[k], x, y, z) <= 0) return false;
  }
  return true;
}

bool Frustum::SphereInFrustum(float x, float y, float z, float radius) const {
  for (int k = 0; k < kPlaneCount; ++k) {
    if (PlaneDistance(planes[k], x, y, z) <= -radius) return false;
  }
  return true;
}

bool Frustum::IsCubeInFrustum(float x, float y, float z, float size) const {
  return CornersInFrustum(planes, x - size, y - size, z - size, x + size, y + size, z + size);
}

bool Frustum::IsBoxInFrustum(float x1, float y1, float z1, float x2, float y2, float z2) const {
  return CornersInFrustum(planes, x1, y1, z1, x2, y2, z2);
}

void DebugLineList::DrawDebugLines() const {
  SetGlTexturing(false);
  glBegin(GL_LINES);
  glColor3ub(255, 255, 0);
  for (const Vec3& p : points) glVertex3f(p.x, p.y, p.z);
  glEnd();
}

void DebugLineList::AddDebugLine(float x1, float y1, float z1, float x2, float y2, float z2) {
  points.push_back(Vec3(x1, y1, z1));
  points.push_back(Vec3(x2, y2, z2));
}

void DebugLineList::AddDebugBox(float x, float y, float z, float width, float height, float depth) {
  // Half extents: width 4 puts the corners at x - 2 and x + 2; the t corners lie on the top face
  // and the b corners on the bottom.
  const float hw = width / 2, hh = height / 2, hd = depth / 2;
  const Vec3 t1(x - hw, y + hh, z + hd), t2(x - hw, y + hh, z - hd), t3(x + hw, y + hh, z - hd),
      t4(x + hw, y + hh, z + hd);
  const Vec3 b1(x - hw, y - hh, z + hd), b2(x - hw, y - hh, z - hd), b3(x + hw, y - hh, z - hd),
      b4(x + hw, y - hh, z + hd);
  // Pairs of points: four top edges, four bottom edges, then four vertical edges from each t
  // corner to the b corner below it.
  const Vec3 edges[24] = {t1, t4, t2, t3, t1, t2, t4, t3, b1, b4, b2, b3,
                          b1, b2, b4, b3, t1, b1, t2, b2, t3, b3, t4, b4};
  points.insert(points.end(), edges, edges + 24);
}
