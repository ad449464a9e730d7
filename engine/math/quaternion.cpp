/*
 * Converts between quaternions and rotation matrices and blends two quaternions. The two
 * conversions share one element convention. A unit quaternion's matrix, read back through the
 * positive-trace branch, therefore returns the same quaternion with w made non-negative.
 */
#include "engine/math/quaternion.h"

#include <cmath>

void Quaternion::QuaternionToMatrix(float m[16]) const {
  if (m == nullptr) return;
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y - w * z);
  m[2] = 2.0f * (x * z + w * y);
  m[3] = 0.0f;
  m[4] = 2.0f * (x * y + w * z);
  m[5] = 1.0f - 2.0f * (x * x + z * z);
  m[6] = 2.0f * (y * z - w * x);
  m[7] = 0.0f;
  m[8] = 2.0f * (x * z - w * y);
  m[9] = 2.0f * (y * z + w * x);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

void Quaternion::QuaternionFromMatrix(const float* m, int size) {
  if (m == nullptr || (size != 3 && size != 4)) return;
  float work[16] = {};
  const float* a = m;
  if (size == 3) {
    // Three axes of three floats become the upper-left 3x3 of a 4x4 array.
    for (int axis = 0; axis < 3; ++axis)
      for (int k = 0; k < 3; ++k) work[axis * 4 + k] = m[axis * 3 + k];
    work[15] = 1.0f;
    a = work;
  }

  // For a unit quaternion's matrix the trace plus one equals 4w². The identity gives 4, so s = 4,
  // w = 1 and x = y = z = 0.
  const float trace = a[0] + a[5] + a[10] + 1.0f;
  if (trace > 0.00000001) {
    const float s = static_cast<float>(2.0 * std::sqrt(static_cast<double>(trace)));
    x = (a[9] - a[6]) / s;
    y = (a[2] - a[8]) / s;
    z = (a[4] - a[1]) / s;
    w = 0.25f * s;
  } else if (a[0] > a[5] && a[0] > a[10]) {
    // A trace near zero (w near 0) would make s nearly zero, so the largest diagonal element picks
    // the component solved first. A half turn about x, with diagonal (1, -1, -1), gives s = 4 and
    // x = 1.
    const float s = static_cast<float>(2.0 * std::sqrt(static_cast<double>(1.0f + a[0] - a[5] - a[10])));
    x = 0.25f * s;
    y = (a[4] + a[1]) / s;
    z = (a[2] + a[8]) / s;
    w = (a[9] - a[6]) / s;
  } else if (a[5] > a[10]) {
    const float s = static_cast<float>(2.0 * std::sqrt(static_cast<double>(1.0f + a[5] - a[0] - a[10])));
    x = (a[4] + a[1]) / s;
    y = 0.25f * s;
    z = (a[9] + a[6]) / s;
    w = (a[2] - a[8]) / s;
  } else {
    const float s = static_cast<float>(2.0 * std::sqrt(static_cast<double>(1.0f + a[10] - a[0] - a[5])));
    x = (a[2] + a[8]) / s;
    y = (a[9] + a[6]) / s;
    z = 0.25f * s;
    w = (a[4] - a[1]) / s;
  }
}

Quaternion Quaternion::SlerpQuaternions(const Quaternion& q1, Quaternion& q2, float t) {
  if (q1.x == q2.x && q1.y == q2.y && q1.z == q2.z && q1.w == q2.w) return q1;

  float cosAngle = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
  if (cosAngle < 0.0f) {
    // Take the shorter arc: -q is the same rotation as q.
    q2 = Quaternion(-q2.x, -q2.y, -q2.z, -q2.w);
    cosAngle = -cosAngle;
  }

  float scale0 = 1.0f - t;
  float scale1 = t;
  // Below this gap the angle is small and sinAngle nearly zero, so the plain weights 1 - t and t
  // are kept.
  if (1.0f - cosAngle > 0.1) {
    const float angle = static_cast<float>(std::acos(static_cast<double>(cosAngle)));
    const float sinAngle = static_cast<float>(std::sin(static_cast<double>(angle)));
    // Example: q1 = (0,0,0,1), q2 = (0,0,1,0) and t = 0.5 give cosAngle 0 and angle pi/2. Both
    // scales are then sin(pi/4), about 0.707, a quarter turn about z.
    scale0 = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * angle))) / sinAngle;
    scale1 = static_cast<float>(std::sin(static_cast<double>(t * angle))) / sinAngle;
  }
  return Quaternion(scale0 * q1.x + scale1 * q2.x, scale0 * q1.y + scale1 * q2.y, scale0 * q1.z + scale1 * q2.z,
                    scale0 * q1.w + scale1 * q2.w);
}
