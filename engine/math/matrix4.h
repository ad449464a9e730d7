#pragma once
// A 4x4 float matrix in the element order that glLoadMatrixf takes: element = column * 4 + row,
// translation in elements 12..14.

struct Vec4 {
  float x, y, z, w;
};

class Matrix4 {
public:
  float m[16];

  Matrix4();  // the identity
  Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9, float m10,
          float m11, float m12, float m13, float m14, float m15);
  Matrix4(const Matrix4& other) = default;
  Matrix4& operator=(const Matrix4& other) = default;
  ~Matrix4() = default;

  void SetIdentity();
  void SetZero();
  void SetTranslation(float x, float y, float z);
  void SetTranslation(float x, float y, float z, float unused);  // the fourth value is not used

  // Writes the rotation elements of every flagged axis, in the order x, y, z. Nothing is reset
  // first, so two flags do not compose two rotations: the later axis overwrites shared elements.
  void Rotate(double radians, int aboutX, int aboutY, int aboutZ);

  // Replaces the matrix by its inverse. A singular matrix (determinant exactly 0) becomes the
  // identity and the result is false.
  bool Invert();
  void Transpose();
  Vec4 Transform(float x, float y, float z, float w) const;

  Matrix4 operator+(Matrix4 b) const;
  Matrix4 operator-(Matrix4 b) const;
  Matrix4 operator*(Matrix4 b) const;
  Matrix4 operator*(float s) const;
  Matrix4 operator/(float s) const;  // a divisor of 0 counts as 1
  Matrix4& operator+=(Matrix4 b);
  Matrix4& operator-=(Matrix4 b);
  Matrix4& operator*=(Matrix4 b);
  Matrix4& operator*=(float s);
  Matrix4& operator/=(float s);
  bool operator==(Matrix4 b) const;
  bool operator!=(Matrix4 b) const;
};
