/*
 * Tests the Frustum plane extraction and its point, sphere, box and cube queries, and the point
 * pairs that DebugLineList appends. Each frustum test builds column-major projection and modelview
 * matrices by hand, passes them to ExtractFrustumFromMatrices and reads the six planes back. The
 * planes come in the order right, left, bottom, top, far, near, each as a, b, c, d, and a point is
 * inside where a*x + b*y + c*z + d is positive. Most cases use one orthographic box, x in -2 .. 2,
 * y in -1 .. 1 and z in -4 .. 4, so the expected values can be checked by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/level/frustum.h"

namespace {

// glOrtho(l, r, b, t, n, f) in GL order.
void Ortho(float l, float r, float b, float t, float n, float f, float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  // Column-major layout, so m[12..14] hold the translation. For Ortho(-2, 2, -1, 1, -4, 4) this
  // gives m[0] = 0.5, m[5] = 1, m[10] = -0.25 and a zero translation.
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  m[10] = -2 / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1;
}

void Identity(float m[16]) {
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix stored in 16 floats.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Every number here is a power of two, so the normalised planes are exact.
Frustum OrthoFrustum(float translateX = 0) {
  float proj[16], modl[16];
  Ortho(-2, 2, -1, 1, -4, 4, proj);
  Identity(modl);
  // m[12] is the x translation, so a world point at x is seen at x + translateX.
  modl[12] = translateX;
  Frustum f;
  f.ExtractFrustumFromMatrices(proj, modl);
  return f;
}

TEST(Frustum, OrthographicPlanesAreExactAndInOrder) {
  const Frustum f = OrthoFrustum();
  const float expected[6][4] = {
      {-1, 0, 0, 2},  // right: x < 2
      {1, 0, 0, 2},   // left: x > -2
      {0, 1, 0, 1},   // bottom: y > -1
      {0, -1, 0, 1},  // top: y < 1
      {0, 0, 1, 4},   // far: z > -4
      {0, 0, -1, 4},  // near: z < 4
  };
  // The right row is the clip matrix's row 3 minus its row 0: (0,0,0,1) - (0.5,0,0,0) =
  // (-0.5,0,0,1), which divided by its normal length 0.5 gives (-1,0,0,2). EXPECT_EQ is used, not
  // a tolerance.
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.planes[k][c], expected[k][c]) << "plane " << k << " component " << c;
}

TEST(Frustum, ModelviewMovesThePlanes) {
  // The world is moved 1 to the right, so its visible x range is -3 .. 1.
  const Frustum f = OrthoFrustum(1);
  // The view keeps eye x in -2 .. 2, and eye x is world x + 1. Right: -(x + 1) + 2 = -x + 1, so d
  // is 1. Left: (x + 1) + 2 = x + 3, so d is 3.
  EXPECT_EQ(f.planes[Frustum::kRight][3], 1.0f);
  EXPECT_EQ(f.planes[Frustum::kLeft][3], 3.0f);
  // -2.5 lies inside the moved range -3 .. 1, and 1.5 lies past its right end.
  EXPECT_TRUE(f.PointInFrustum(-2.5f, 0, 0));
  EXPECT_FALSE(f.PointInFrustum(1.5f, 0, 0));
}

TEST(Frustum, PerspectivePlanes) {
  // gluPerspective(90, 1, 1, 100): the side planes are at 45 degrees through the eye.
  float proj[16] = {0};
  // The column-major matrix of gluPerspective(90, 1, 1, 100): the focal term is 1 for 90 degrees,
  // m[10] = (far + near) / (near - far) = -101/99, m[14] = 2 * far * near / (near - far) =
  // -200/99, and m[11] = -1 copies -z into w.
  proj[0] = 1;
  proj[5] = 1;
  proj[10] = -101.0f / 99.0f;
  proj[11] = -1;
  proj[14] = -200.0f / 99.0f;
  float modl[16];
  Identity(modl);
  Frustum f;
  f.ExtractFrustumFromMatrices(proj, modl);
  // Each component of a unit normal tilted 45 degrees between two axes.
  const float h = std::sqrt(0.5f);
  const float expected[6][4] = {{-h, 0, -h, 0}, {h, 0, -h, 0},  {0, h, -h, 0},
                                {0, -h, -h, 0}, {0, 0, 1, 100}, {0, 0, -1, -1}};
  // These values come from divisions that are not exact, so the tolerance is 2e-6 scaled by the
  // size of the value: the far plane's d of 100 is allowed 2e-4.
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(f.planes[k][c], expected[k][c], 2e-6 * std::max(1.0f, std::fabs(expected[k][c]))) << "plane " << k;
  EXPECT_TRUE(f.PointInFrustum(0, 0, -50));
  EXPECT_FALSE(f.PointInFrustum(0, 0, 5));     // behind the eye
  EXPECT_FALSE(f.PointInFrustum(0, 0, -150));  // past the far plane
  // At z = -10 the right plane allows x < 10, so 9 is inside and 11 is outside.
  EXPECT_TRUE(f.PointInFrustum(9, 0, -10));
  EXPECT_FALSE(f.PointInFrustum(11, 0, -10));     // outside the 45-degree side
  // The centre's distance to the right plane is -h*11 + -h*(-10) = -h, about -0.707, which is
  // above -1, the negated radius.
  EXPECT_TRUE(f.SphereInFrustum(11, 0, -10, 1));  // but its sphere reaches in
}

// One box case: a label, two opposite corners and whether IsBoxInFrustum should return true.
struct VolumeCase {
  const char* what;
  float x1, y1, z1, x2, y2, z2;
  bool box;
};

TEST(Frustum, BoxTests) {
  const Frustum f = OrthoFrustum();
  // "touching the right plane only" spans x 2 .. 3, so a box that meets the volume only on a plane
  // counts as outside. "corners in reverse order" is the straddling box with its corners swapped,
  // so the order of the corners must not matter.
  const VolumeCase cases[] = {
      {"inside", -1, -0.5f, -1, 1, 0.5f, 1, true},
      {"straddles the right plane", 1, 0, 0, 3, 0.5f, 1, true},
      {"corners in reverse order", 3, 0.5f, 1, 1, 0, 0, true},
      {"large but wholly right of it", 2.5f, -100, -100, 100, 100, 100, false},
      {"large but wholly behind the near plane", -100, -100, 5, 100, 100, 100, false},
      {"touching the right plane only", 2, 0, 0, 3, 0.5f, 0.5f, false},
      {"enclosing the whole volume", -10, -10, -10, 10, 10, 10, true},
  };
  for (const VolumeCase& c : cases) {
    EXPECT_EQ(f.IsBoxInFrustum(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.box) << c.what;
  }
}

TEST(Frustum, PointSphereAndCubeTests) {
  const Frustum f = OrthoFrustum();
  EXPECT_TRUE(f.PointInFrustum(0, 0, 0));
  EXPECT_FALSE(f.PointInFrustum(2, 0, 0)) << "a point on a plane is outside";
  EXPECT_TRUE(f.PointInFrustum(1.99f, 0, 0));
  // The right plane's distance is -2.5 + 2 = -0.5, and a radius of 0.75 reaches past it.
  EXPECT_TRUE(f.SphereInFrustum(2.5f, 0, 0, 0.75f));
  EXPECT_FALSE(f.SphereInFrustum(2.5f, 0, 0, 0.5f)) << "distance -0.5 is not above -radius";
  // The size acts as a half-extent: a cube at x = 2.5 with size 0.75 has its nearest face at x =
  // 1.75, inside the right plane.
  EXPECT_TRUE(f.IsCubeInFrustum(2.5f, 0, 0, 0.75f));
  EXPECT_FALSE(f.IsCubeInFrustum(2.5f, 0, 0, 0.5f)) << "its nearest face lies on the plane";
  // It spans z 9 .. 11, wholly past the near plane at z < 4.
  EXPECT_FALSE(f.IsCubeInFrustum(0, 0, 10, 1));
}

TEST(Frustum, ZeroLengthPlaneIsLeftUnchanged) {
  // All-zero matrices give planes whose normal has length zero. These are expected to stay zero
  // rather than be divided by that length.
  float zero[16] = {0};
  Frustum f;
  f.ExtractFrustumFromMatrices(zero, zero);
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.planes[k][c], 0.0f);
  // Components 1 and 2 are still zero from the extraction, so this plane's normal has length zero
  // and NormalizePlane must leave its d of 5 as it is.
  f.planes[0][0] = 0;
  f.planes[0][3] = 5;
  f.NormalizePlane(0);
  EXPECT_EQ(f.planes[0][3], 5.0f);
  // Only indices 0 .. 5 name a plane. The test passes as long as these calls return without
  // touching anything.
  f.NormalizePlane(6);  // out of range: nothing happens
  f.NormalizePlane(-1);
}

TEST(DebugLines, LinesAndBoxEdges) {
  DebugLineList list;
  // Each line appends two points, its start and its end.
  list.AddDebugLine(1, 2, 3, 4, 5, 6);
  ASSERT_EQ(list.points.size(), 2u);
  EXPECT_EQ(list.points[1].z, 6.0f);
  list.AddDebugBox(0, 0, 0, 2, 4, 6);
  // 2 points for the line plus 12 edges of 2 points each.
  ASSERT_EQ(list.points.size(), 26u);
  // Twelve edges, each of length 2, 4 or 6 along one axis.
  int counts[3] = {0, 0, 0};
  // Starts at 2 to skip the pair from AddDebugLine, then takes each edge as a pair of points.
  for (size_t i = 2; i < list.points.size(); i += 2) {
    const Vec3 a = list.points[i], b = list.points[i + 1];
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
    if (dx == 2 && dy == 0 && dz == 0) counts[0]++;
    if (dx == 0 && dy == 4 && dz == 0) counts[1]++;
    if (dx == 0 && dy == 0 && dz == 6) counts[2]++;
  }
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(counts[1], 4);
  EXPECT_EQ(counts[2], 4);
  // The first edge is T1-T4: top, front-left to front-right.
  EXPECT_EQ(list.points[2].x, -1.0f);
  EXPECT_EQ(list.points[2].y, 2.0f);
  EXPECT_EQ(list.points[2].z, 3.0f);
  EXPECT_EQ(list.points[3].x, 1.0f);
}

}  // namespace
