#pragma once
// The one vector type: three single-precision floats, value semantics.
#include <cstdint>

struct Vec3 {
  float x, y, z;

  Vec3() = default;  // members left unset, as the engine expects
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vec3 AddVec3(Vec3 v) const;
  Vec3 SubtractVec3(Vec3 v) const;
  Vec3 ScaleVec3(float s) const;
  Vec3 DivideVec3(float s) const;  // no zero test
  void AddVectorInPlace(Vec3 v);
  // The same operations written as operators.
  Vec3 operator+(Vec3 v) const { return AddVec3(v); }
  Vec3 operator-(Vec3 v) const { return SubtractVec3(v); }
  Vec3 operator*(float s) const { return ScaleVec3(s); }
  Vec3 operator/(float s) const { return DivideVec3(s); }
  void operator+=(Vec3 v) { AddVectorInPlace(v); }
  Vec3 CrossWithVec3(Vec3 v) const;
  float GetVec3Length() const;
  void NormalizeVec3InPlace();
};
static_assert(sizeof(Vec3) == 12, "Vec3 is read as three consecutive floats");

float GetDistance2D(Vec3 a, Vec3 b);
float GetDistance3D(Vec3 a, Vec3 b);
Vec3 SubtractVectors(Vec3 a, Vec3 b);
Vec3 AddVectors(Vec3 a, Vec3 b);
Vec3 DivideVector(Vec3 a, float s);
Vec3 AddScalarVec3(Vec3 a, float s);
Vec3 CrossVec3(Vec3 a, Vec3 b);
Vec3 NormalizeVec3(Vec3 a);  // a zero vector comes back unchanged
Vec3 TriangleNormal(const Vec3* corners);
float GetAngleBetweenDeg(Vec3 from, Vec3 to);
bool Vec3Equals(Vec3 v, float x, float y, float z);  // exact equality of all three components
Vec3 MapToGlAxes(Vec3 mapPoint);                     // (x, y, z) -> (x, z, -y)
// The same for a level file's integer bounds, in place; -INT32_MIN, which does not exist,
// becomes INT32_MAX.
void MapToGlAxes(int32_t v[3]);
float DegToRad(float degrees);
float RadToDeg(float radians);
