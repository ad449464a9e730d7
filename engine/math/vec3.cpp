/*
 * Implements Vec3's arithmetic and the free vector helpers. Lengths and distances are squared,
 * summed and rooted in double, then rounded to float once.
 */
#include "engine/math/vec3.h"

#include <cmath>

namespace {
// Pi as a single-precision value, held as a double, in every angle conversion.
constexpr double kPi = 3.1415927410125732;
// Both factors are multiplied in double, and DegToRad and RadToDeg round the product to float.
constexpr double kDegToRad = 0.017453293005625408;
constexpr double kRadToDeg = 57.29577791868205;
}  // namespace

Vec3 Vec3::AddVec3(Vec3 v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
Vec3 Vec3::SubtractVec3(Vec3 v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
Vec3 Vec3::ScaleVec3(float s) const { return Vec3(x * s, y * s, z * s); }
Vec3 Vec3::DivideVec3(float s) const { return Vec3(x / s, y / s, z / s); }

void Vec3::AddVectorInPlace(Vec3 v) {
  x += v.x;
  y += v.y;
  z += v.z;
}

Vec3 Vec3::CrossWithVec3(Vec3 v) const { return Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }

float Vec3::GetVec3Length() const {
  return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

// Has no zero test, so the vector must have a nonzero length; NormalizeVec3 is the form that
// returns a zero vector unchanged.
void Vec3::NormalizeVec3InPlace() {
  const float length = GetVec3Length();
  x /= length;
  y /= length;
  z /= length;
}

// Measures in the x-z plane and ignores y, the axis that MapToGlAxes fills from a map point's z.
float GetDistance2D(Vec3 a, Vec3 b) {
  const double dx = double(a.x) - b.x;
  const double dz = double(a.z) - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dz * dz));
}

float GetDistance3D(Vec3 a, Vec3 b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float dz = b.z - a.z;
  return static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

Vec3 SubtractVectors(Vec3 a, Vec3 b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 AddVectors(Vec3 a, Vec3 b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 DivideVector(Vec3 a, float s) { return Vec3(a.x / s, a.y / s, a.z / s); }
Vec3 AddScalarVec3(Vec3 a, float s) { return Vec3(a.x + s, a.y + s, a.z + s); }

Vec3 CrossVec3(Vec3 a, Vec3 b) { return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }

Vec3 NormalizeVec3(Vec3 a) {
  const double length = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
  if (length == 0.0) return a;
  return Vec3(static_cast<float>(a.x / length), static_cast<float>(a.y / length), static_cast<float>(a.z / length));
}

Vec3 TriangleNormal(const Vec3* corners) {
  // e2 x e1: the operand order fixes the side the normal points to.
  const Vec3 e2 = SubtractVectors(corners[2], corners[0]);
  const Vec3 e1 = SubtractVectors(corners[1], corners[0]);
  // Example: corners (0,0,0), (1,0,0) and (0,1,0) give e2 = (0,1,0), e1 = (1,0,0) and the normal
  // (0,0,-1).
  return NormalizeVec3(CrossVec3(e2, e1));
}

float GetAngleBetweenDeg(Vec3 from, Vec3 to) {
  const Vec3 d = SubtractVectors(to, from);
  // atan2(dx, dz) measures from +z toward +x, so results lie in -180..180. A step of (1, 0, 0)
  // gives 90, and one of (0, 0, -1) gives 180.
  return static_cast<float>(std::atan2(double(d.x), double(d.z)) * 180.0 / kPi);
}

bool Vec3Equals(Vec3 v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

Vec3 MapToGlAxes(Vec3 p) { return Vec3(p.x, p.z, -p.y); }

void MapToGlAxes(int32_t v[3]) {
  // Example: (1, 2, 3) becomes (1, 3, -2). The old y is saved because v[1] is overwritten first.
  const int32_t y = v[1];
  v[1] = v[2];
  v[2] = y == INT32_MIN ? INT32_MAX : -y;
}

float DegToRad(float degrees) { return static_cast<float>(degrees * kDegToRad); }
float RadToDeg(float radians) { return static_cast<float>(radians * kRadToDeg); }
