#pragma once
// A rotation as a unit quaternion: the MD3 tags turn their 3x3 axes into one, blend two
// frames with spherical interpolation and turn the result back into a GL matrix.

struct Quaternion {
  float x, y, z, w;

  Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Writes all sixteen elements of a GL-ordered 4x4 matrix; a null m does nothing.
  void QuaternionToMatrix(float m[16]) const;

  // Sets the quaternion from a rotation matrix of 9 floats (size 3: three axes one after the
  // other) or 16 floats (size 4, GL order). A null m or any other size leaves it unchanged.
  void QuaternionFromMatrix(const float* m, int size);

  // The rotation between q1 (t = 0) and q2 (t = 1) along the shorter arc. q2 may be negated in
  // place to take that arc. Close inputs are blended linearly, without renormalisation.
  static Quaternion SlerpQuaternions(const Quaternion& q1, Quaternion& q2, float t);
};
static_assert(sizeof(Quaternion) == 16, "Quaternion is four consecutive floats");
