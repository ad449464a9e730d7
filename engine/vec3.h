#pragma once
// The one vector type: three single-precision floats, value semantics.

struct Vec3 {
  float x, y, z;

  Vec3() = default;  // members left unset, as the engine expects
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Vec3 operator+(Vec3 v) const;   // AddVec3
  Vec3 operator-(Vec3 v) const;   // SubtractVec3
  Vec3 operator*(float s) const;  // ScaleVec3
  Vec3 operator/(float s) const;  // DivideVec3 (no zero test)
  void operator+=(Vec3 v);        // AddVectorInPlace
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
Vec3 NormalizeVec3(Vec3 a);          // a zero vector comes back unchanged
Vec3 TriangleNormal(const Vec3* corners);
float GetAngleBetweenDeg(Vec3 from, Vec3 to);
Vec3 MapToGlAxes(Vec3 mapPoint);     // (x, y, z) -> (x, z, -y)
float DegToRad(float degrees);
float RadToDeg(float radians);
