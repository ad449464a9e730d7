/*
 * Checks Vec3 and its free helpers against hand-worked numbers, then AdjustBrightness on RGB byte
 * triples. The brightness cases cover clamping, factors that are not finite or not positive, and
 * buffers whose length is not a multiple of three. Floats are compared within a few ULPs, except
 * for the degree and radian conversions, which must match exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/image/brightness.h"
#include "engine/math/vec3.h"

namespace {

void ExpectVec(Vec3 got, Vec3 want, const char* label) {
  EXPECT_FLOAT_EQ(got.x, want.x) << label;
  EXPECT_FLOAT_EQ(got.y, want.y) << label;
  EXPECT_FLOAT_EQ(got.z, want.z) << label;
}

}  // namespace

TEST(Vec3Math, LayoutIsThreeFloats) {
  // Three Vec3s must lie as nine consecutive floats with no padding, which code reading them
  // through a float pointer depends on.
  Vec3 corners[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const float* floats = &corners[0].x;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(floats[i], float(i + 1));
}

TEST(Vec3Math, MemberOperators) {
  Vec3 a(1, 2, 3);
  const Vec3 b(4, -5, 6);
  ExpectVec(a.AddVec3(b), {5, -3, 9}, "add");
  ExpectVec(a.SubtractVec3(b), {-3, 7, -3}, "subtract");
  ExpectVec(a.ScaleVec3(2.0f), {2, 4, 6}, "scale");
  ExpectVec(a.DivideVec3(2.0f), {0.5f, 1, 1.5f}, "divide");
  ExpectVec(a + b, {5, -3, 9}, "operator +");
  ExpectVec(a - b, {-3, 7, -3}, "operator -");
  ExpectVec(a * 2.0f, {2, 4, 6}, "operator *");
  ExpectVec(a / 2.0f, {0.5f, 1, 1.5f}, "operator /");
  ExpectVec(a.CrossWithVec3(b), {2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4}, "cross");
  Vec3 c0 = a;
  c0.AddVectorInPlace(b);
  ExpectVec(c0, {5, -3, 9}, "add in place");
  a += b;
  ExpectVec(a, {5, -3, 9}, "operator +=");
  ExpectVec(b, {4, -5, 6}, "argument unchanged");
  Vec3 c(3, 0, 4);
  EXPECT_FLOAT_EQ(c.GetVec3Length(), 5.0f);
  c.NormalizeVec3InPlace();
  ExpectVec(c, {0.6f, 0, 0.8f}, "normalise in place");
}

TEST(Vec3Math, FreeFunctions) {
  // GetDistance2D ignores y. From (0,5,0) to (3,-7,4), the x and z differences of 3 and 4 give 5.
  EXPECT_FLOAT_EQ(GetDistance2D({0, 5, 0}, {3, -7, 4}), 5.0f);
  EXPECT_FLOAT_EQ(GetDistance3D({1, 1, 1}, {3, 4, 7}), 7.0f);
  ExpectVec(SubtractVectors({1, 2, 3}, {3, 2, 1}), {-2, 0, 2}, "SubtractVectors");
  ExpectVec(AddVectors({1, 2, 3}, {3, 2, 1}), {4, 4, 4}, "AddVectors");
  ExpectVec(DivideVector({2, 4, 8}, 4), {0.5f, 1, 2}, "DivideVector");
  ExpectVec(AddScalarVec3({1, 2, 3}, 0.5f), {1.5f, 2.5f, 3.5f}, "AddScalarVec3");
  ExpectVec(CrossVec3({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, "CrossVec3");
  // A zero vector comes back as zero instead of being divided by its zero length.
  ExpectVec(NormalizeVec3({0, 0, 0}), {0, 0, 0}, "normalise zero");
  ExpectVec(NormalizeVec3({3, 0, 4}), {0.6f, 0, 0.8f}, "normalise");
  // MapToGlAxes sends (x, y, z) to (x, z, -y).
  ExpectVec(MapToGlAxes({1, 2, 3}), {1, 3, -2}, "map to GL axes");
  // e2 x e1 with e2 = p2 - p0 and e1 = p1 - p0: a counter-clockwise triangle in x/y faces -z.
  const Vec3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  ExpectVec(TriangleNormal(triangle), {0, 0, -1}, "triangle normal");
}

TEST(Vec3Math, Angles) {
  struct Case {
    Vec3 to;
    float degrees;
  } cases[] = {{{1, 0, 0}, 90.0f}, {{0, 0, 1}, 0.0f}, {{0, 0, -1}, 180.0f}, {{-1, 0, 0}, -90.0f}, {{1, 7, 1}, 45.0f}};
  // The angle is measured in the x/z plane from +z toward +x, and y is ignored. +x gives 90 and -x
  // gives -90, and (1,7,1) gives 45 as (1,1) would.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GetAngleBetweenDeg({0, 0, 0}, c.to), c.degrees);
  EXPECT_EQ(DegToRad(180.0f), 3.1415927f);
  EXPECT_EQ(RadToDeg(3.1415927f), 180.0f);
}

TEST(Brightness, ScalesAndKeepsTheHue) {
  struct Case {
    float factor;
    uint8_t in[3];
    uint8_t out[3];
  } cases[] = {
      {1.0f, {100, 50, 25}, {100, 50, 25}},     {1.0f, {255, 0, 1}, {255, 0, 1}},
      {2.0f, {100, 50, 25}, {200, 100, 50}},    {2.0f, {200, 100, 50}, {255, 127, 63}},
      {2.0f, {255, 255, 255}, {255, 255, 255}}, {0.5f, {255, 128, 1}, {127, 64, 0}},
      {0.0f, {255, 128, 1}, {0, 0, 0}},         {-1.0f, {255, 128, 1}, {0, 0, 0}},
      {NAN, {10, 20, 30}, {10, 20, 30}},        {INFINITY, {10, 20, 30}, {10, 20, 30}},
      {1e30f, {0, 1, 2}, {0, 127, 255}},
  };
  // Overflow scales all three channels by the same ratio to keep the hue. With factor 2,
  // (200,100,50) becomes (400,200,100), and times 255/400 gives (255,127,63) after truncation. NaN
  // and infinite factors leave the pixel as it was, and zero or negative ones give black.
  for (const Case& c : cases) {
    uint8_t pixel[3] = {c.in[0], c.in[1], c.in[2]};
    AdjustBrightness(pixel, 3, c.factor);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pixel[i], c.out[i]) << "factor " << c.factor << " channel " << i;
  }
}

TEST(Brightness, LeavesTrailingBytesAndTinyBuffersAlone) {
  for (int count = 0; count <= 8; ++count) {
    std::vector<uint8_t> bytes(count, 100);
    AdjustBrightness(bytes.data(), count, 2.0f);
    // Only whole triples change, count / 3 * 3 bytes. With 8 bytes, the first 6 double and the
    // last 2 stay at 100.
    for (int i = 0; i < count; ++i) EXPECT_EQ(bytes[i], i < count / 3 * 3 ? 200 : 100) << count << " " << i;
  }
  // A null buffer and a negative count must both leave memory untouched.
  AdjustBrightness(nullptr, 30, 2.0f);
  uint8_t one[3] = {1, 2, 3};
  AdjustBrightness(one, -3, 2.0f);
  EXPECT_EQ(one[0], 1);
}
