// Quaternion and Matrix4: conversions, slerp thresholds, products, inverse, singular cases.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/matrix4.h"
#include "engine/math/quaternion.h"

namespace {

// A tolerance of 0 makes EXPECT_NEAR demand exact equality, used where a value must come through
// untouched.
void ExpectQuat(const Quaternion& q, float x, float y, float z, float w, float tolerance = 1e-5f) {
  EXPECT_NEAR(q.x, x, tolerance);
  EXPECT_NEAR(q.y, y, tolerance);
  EXPECT_NEAR(q.z, z, tolerance);
  EXPECT_NEAR(q.w, w, tolerance);
}

// A rotation by `degrees` about a unit axis, GL order.
void AxisRotation(float ax, float ay, float az, float degrees, float m[16]) {
  const double a = degrees * 3.14159265358979 / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a)), t = 1.0f - c;
  // The axis-angle rotation matrix, valid only for a unit axis: t times the two axis components,
  // plus c on the diagonal and plus or minus s times the third component off it.
  const float r[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                         {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                         {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  // Stored column-major, element (row, col) at col * 4 + row; after the zero fill the translation
  // entries stay 0.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = r[row][col];
  m[15] = 1.0f;
}

}  // namespace

// Starting from 5s shows that QuaternionFromMatrix overwrites every component, for a 4×4 and a 3×3
// identity alike.
TEST(Quaternion, ConstructorsAndIdentity) {
  ExpectQuat(Quaternion(), 0, 0, 0, 1, 0);
  ExpectQuat(Quaternion(1, 2, 3, 4), 1, 2, 3, 4, 0);

  float identity16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float identity9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Quaternion a(5, 5, 5, 5), b(5, 5, 5, 5);
  a.QuaternionFromMatrix(identity16, 4);
  b.QuaternionFromMatrix(identity9, 3);
  ExpectQuat(a, 0, 0, 0, 1, 0);
  ExpectQuat(b, 0, 0, 0, 1, 0);

  float m[16];
  Quaternion().QuaternionToMatrix(m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], identity16[i]) << i;
}

TEST(Quaternion, BadArgumentsAreIgnored) {
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Only sizes 3 and 4 are accepted; any other, and a null matrix, leave the quaternion exactly as
  // it was.
  for (int size : {0, 2, 5, -1}) {
    Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
    q.QuaternionFromMatrix(identity, size);
    SCOPED_TRACE(size);
    ExpectQuat(q, 0.1f, 0.2f, 0.3f, 0.4f, 0);
  }
  Quaternion q(0.1f, 0.2f, 0.3f, 0.4f);
  q.QuaternionFromMatrix(nullptr, 4);
  ExpectQuat(q, 0.1f, 0.2f, 0.3f, 0.4f, 0);
  q.QuaternionToMatrix(nullptr);  // must not crash
}

TEST(Quaternion, HalfTurnsTakeEachBranch) {
  struct Case {
    float m9[9];
    float x, y, z, w;
  };
  // Each matrix is a half turn with trace -1, so w comes out 0 and the axis is taken from the
  // diagonal entry that is +1, one branch per case.
  const Case cases[] = {
      {{1, 0, 0, 0, -1, 0, 0, 0, -1}, 1, 0, 0, 0},  // about x: a[0] largest
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, 0, 1, 0, 0},  // about y: a[5] largest (trace 0)
      {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, 0, 0, 1, 0},  // about z: the last branch
  };
  for (const Case& c : cases) {
    Quaternion q;
    q.QuaternionFromMatrix(c.m9, 3);
    ExpectQuat(q, c.x, c.y, c.z, c.w);
  }
}

TEST(Quaternion, MatrixRoundTrips) {
  // Every axis is unit length, e.g. 0.48² + 0.6² + 0.64² = 0.2304 + 0.36 + 0.4096 = 1, and the set
  // includes a half turn about z and a near-zero angle.
  const float axes[][4] = {{1, 0, 0, 30},        {0, 1, 0, 75},        {0, 0, 1, 120},
                           {0.6f, 0.8f, 0, 170}, {0, 0.6f, 0.8f, -45}, {0.48f, 0.6f, 0.64f, 150},
                           {0, 0, 1, 180},       {1, 0, 0, 0.001f}};
  for (const auto& a : axes) {
    float m[16], back[16];
    AxisRotation(a[0], a[1], a[2], a[3], m);
    Quaternion q;
    q.QuaternionFromMatrix(m, 4);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
    q.QuaternionToMatrix(back);
    // Only the upper 3×3 is compared with tolerance; the translation and bottom row must come back
    // as exact zeros and a 1.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(back[col * 4 + row], m[col * 4 + row], 2e-4f) << "angle " << a[3] << " element " << col * 4 + row;
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(back[i], 0.0f);
    EXPECT_EQ(back[15], 1.0f);
  }
}

TEST(Quaternion, SlerpCases) {
  // Equal inputs: the first input, q2 untouched.
  {
    Quaternion q1(0.1f, 0.2f, 0.3f, 0.9f), q2 = q1;
    for (float t : {0.0f, 0.3f, 1.0f, 7.0f}) {
      // Any t returns the first input exactly, even 7, outside 0 to 1.
      ExpectQuat(Quaternion::SlerpQuaternions(q1, q2, t), 0.1f, 0.2f, 0.3f, 0.9f, 0);
      ExpectQuat(q2, 0.1f, 0.2f, 0.3f, 0.9f, 0);
    }
  }
  // Close inputs blend linearly without renormalisation.
  {
    Quaternion q1(0, 0, 0, 1), q2(0, 0, 0.3f, 0.954f);
    // The dot product is 0.954, high enough for the linear path: halfway gives 0.5 · 0.3 = 0.15
    // and 0.5 · (1 + 0.954) = 0.977, whose squared length is about 0.977, not 1.
    ExpectQuat(Quaternion::SlerpQuaternions(q1, q2, 0.5f), 0, 0, 0.15f, 0.977f);
  }
  // Far inputs follow the great arc: 0 and 90 degrees about z, halfway is 45 degrees.
  {
    const float h = std::sqrt(0.5f);
    Quaternion q1(0, 0, 0, 1), q2(0, 0, h, h);
    const Quaternion mid = Quaternion::SlerpQuaternions(q1, q2, 0.5f);
    // A 90° turn about z halfway is a 45° turn, whose half-angle 22.5° is 0.3926991 radians.
    ExpectQuat(mid, 0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
    ExpectQuat(Quaternion::SlerpQuaternions(q1, q2, 0.0f), 0, 0, 0, 1);
    ExpectQuat(Quaternion::SlerpQuaternions(q1, q2, 1.0f), 0, 0, h, h);
  }
  // A negative dot product takes the shorter arc and leaves q2 negated.
  {
    const float h = std::sqrt(0.5f);
    Quaternion q1(0, 0, 0, 1), q2(0, 0, -h, -h);
    const Quaternion mid = Quaternion::SlerpQuaternions(q1, q2, 0.5f);
    // With q2 flipped the dot product becomes +0.707 and the result matches the positive case
    // above.
    ExpectQuat(q2, 0, 0, h, h, 0);
    ExpectQuat(mid, 0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
  }
}

TEST(Matrix4, IdentityZeroAndTranslation) {
  Matrix4 a, b(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
  b.SetIdentity();
  // A default Matrix4 is the identity, and SetIdentity overwrites the 2s already in b.
  EXPECT_TRUE(a == b);
  Matrix4 c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.m[i], static_cast<float>(i + 1));
  EXPECT_TRUE(c * a == c);
  EXPECT_TRUE(a * c == c);
  c.SetZero();
  for (float e : c.m) EXPECT_EQ(e, 0.0f);

  Matrix4 t, t4;
  t.SetTranslation(10, 20, 30);
  // The fourth argument, 99 here, leaves the result equal to the three-argument form.
  t4.SetTranslation(10, 20, 30, 99);
  EXPECT_TRUE(t == t4);
  const Vec4 v = t.Transform(1, 2, 3, 1);
  EXPECT_EQ(v.x, 11.0f);
  EXPECT_EQ(v.y, 22.0f);
  EXPECT_EQ(v.z, 33.0f);
  EXPECT_EQ(v.w, 1.0f);
}

TEST(Matrix4, ArithmeticOperators) {
  Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  Matrix4 b;
  const Matrix4 sum = a + b, diff = a - b, scaled = a * 2.0f, halved = a / 2.0f;
  for (int i = 0; i < 16; ++i) {
    // b is the identity, whose ones sit at indices 0, 5, 10 and 15, where i % 5 == 0.
    const float id = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(sum.m[i], a.m[i] + id);
    EXPECT_EQ(diff.m[i], a.m[i] - id);
    EXPECT_EQ(scaled.m[i], a.m[i] * 2.0f);
    EXPECT_EQ(halved.m[i], a.m[i] * 0.5f);
  }
  // Dividing by zero, with / or /=, leaves the matrix unchanged.
  EXPECT_TRUE(a / 0.0f == a);
  Matrix4 c = a;
  c /= 0.0f;
  EXPECT_TRUE(c == a);
  c += b;
  EXPECT_TRUE(c == sum);
  c -= b;
  EXPECT_TRUE(c == a);
  c *= 2.0f;
  EXPECT_TRUE(c == scaled);
  c /= 2.0f;
  EXPECT_TRUE(c == a);
  c *= b;
  EXPECT_TRUE(c == a);
  EXPECT_TRUE(c != scaled);
  EXPECT_FALSE(c != a);

  // result[c*4 + r] = sum_k A[k*4 + r] * B[c*4 + k]: element (row 0, column 1) of a * a.
  const Matrix4 p = a * a;
  // That is 5 + 30 + 63 + 104 = 202.
  EXPECT_EQ(p.m[4], 1 * 5 + 5 * 6 + 9 * 7 + 13 * 8);
}

TEST(Matrix4, RotateWritesOnlyItsElements) {
  const double angle = 0.7;
  const float s = static_cast<float>(std::sin(angle)), c = static_cast<float>(std::cos(angle));
  Matrix4 yz;
  yz.Rotate(angle, 0, 1, 1);
  // With the y and z flags both set, the expected entries are the z rotation's at 1, 4 and 5 and
  // the y rotation's at 2, 8 and 10, both putting cos at 0.
  const float expected[16] = {c, s, -s, 0, -s, c, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(yz.m[i], expected[i]) << i;

  Matrix4 x;
  x.Rotate(angle, 1, 0, 0);
  const Vec4 v = x.Transform(0, 1, 0, 1);  // y rotates toward z
  EXPECT_NEAR(v.y, c, 1e-6f);
  EXPECT_NEAR(v.z, s, 1e-6f);

  // Not commutative: translate * rotate differs from rotate * translate in the translation.
  Matrix4 t, r;
  t.SetTranslation(1, 0, 0);
  r.Rotate(angle, 0, 0, 1);
  // r has no translation, so t * r keeps t's offset (1, 0), while r * t rotates that offset into
  // (cos, sin).
  const Matrix4 tr = t * r, rt = r * t;
  EXPECT_EQ(tr.m[12], 1.0f);
  EXPECT_EQ(tr.m[13], 0.0f);
  EXPECT_NEAR(rt.m[12], c, 1e-6f);
  EXPECT_NEAR(rt.m[13], s, 1e-6f);
}

TEST(Matrix4, InverseAndSingular) {
  Matrix4 zero;
  zero.SetZero();
  EXPECT_FALSE(zero.Invert());
  // A failed inversion returns false and resets the matrix to the identity.
  EXPECT_TRUE(zero == Matrix4());

  // Rows 0 and 1 equal: singular, determinant exactly 0.
  Matrix4 singular(1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 1, 0, 4, 4, 0, 1);
  EXPECT_FALSE(singular.Invert());
  EXPECT_TRUE(singular == Matrix4());

  Matrix4 t;
  t.SetTranslation(1, 2, 3);
  EXPECT_TRUE(t.Invert());
  EXPECT_EQ(t.m[12], -1.0f);
  EXPECT_EQ(t.m[13], -2.0f);
  EXPECT_EQ(t.m[14], -3.0f);

  const Matrix4 cases[] = {
      Matrix4(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1),
      Matrix4(1, 2, 3, 4, 0, 1, 5, 6, 0, 0, 1, 7, 2, 0, 0, 1),
      Matrix4(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3),
  };
  for (const Matrix4& a : cases) {
    Matrix4 inverse = a;
    ASSERT_TRUE(inverse.Invert());
    const Matrix4 left = inverse * a, right = a * inverse;
    // Both products must be within 1e-4 of the identity, checking the inverse on each side.
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(left.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
      EXPECT_NEAR(right.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
    }
  }
}

TEST(Matrix4, Transpose) {
  Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Transposing swaps m[col * 4 + row] with m[row * 4 + col].
  a.Transpose();
  const Matrix4 expected(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16);
  EXPECT_TRUE(a == expected);
}
