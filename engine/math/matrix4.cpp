/*
 * Implements Matrix4 on its sixteen-float array. SetIdentity, SetZero and SetTranslation rewrite
 * every element, Rotate writes only its axis elements, and Invert and Transpose work in place. The
 * arithmetic operators build a new matrix, and the compound ones assign that result back.
 * Transform multiplies the matrix by the column vector (x, y, z, w). A * B composes so that B acts
 * first: (A * B).Transform(v) equals A applied to B's result.
 */
#include "engine/math/matrix4.h"

#include <cmath>

Matrix4::Matrix4() { SetIdentity(); }

// Arguments follow storage order, four per column: Matrix4(1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1)
// translates by (5, 6, 7).
Matrix4::Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                 float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

void Matrix4::SetIdentity() {
  SetZero();
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::SetZero() {
  for (float& e : m) e = 0.0f;
}

void Matrix4::SetTranslation(float x, float y, float z) {
  SetIdentity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  m[15] = 1.0f;
}

void Matrix4::SetTranslation(float x, float y, float z, float) { SetTranslation(x, y, z); }

// Starting from the identity, 90 degrees about z sets m[1] to 1 and m[4] to -1, so Transform(1, 0,
// 0, 0) gives about (0, 1, 0, 0): +x turns toward +y.
void Matrix4::Rotate(double radians, int aboutX, int aboutY, int aboutZ) {
  const float s = static_cast<float>(std::sin(radians));
  const float c = static_cast<float>(std::cos(radians));
  if (aboutX) {
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
  }
  if (aboutY) {
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
  }
  if (aboutZ) {
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
  }
}

bool Matrix4::Invert() {
  // The adjugate by cofactors; the determinant is the expansion along the first column.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];

  // The cofactors already computed for the inverse serve as the expansion terms, so the
  // determinant costs only four more products.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exactly zero determinant is rejected; a nearly singular matrix is still inverted and
  // can yield very large elements.
  if (det == 0.0f) {
    SetIdentity();
    return false;
  }
  const float reciprocal = 1.0f / det;
  // All of inv is built before m is written, since every cofactor reads the original elements.
  for (int i = 0; i < 16; ++i) m[i] = inv[i] * reciprocal;
  return true;
}

void Matrix4::Transpose() {
  // Reads from the copy, because transposing through m alone would read elements that were already
  // overwritten.
  const Matrix4 source = *this;
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) m[column * 4 + row] = source.m[row * 4 + column];
}

// Row r of the result is the dot product of (x, y, z, w) with elements r, r+4, r+8 and r+12. With
// w = 1 the translation in 12..14 is added; with w = 0 a direction stays untranslated.
Vec4 Matrix4::Transform(float x, float y, float z, float w) const {
  return Vec4{x * m[0] + y * m[4] + z * m[8] + w * m[12], x * m[1] + y * m[5] + z * m[9] + w * m[13],
              x * m[2] + y * m[6] + z * m[10] + w * m[14], x * m[3] + y * m[7] + z * m[11] + w * m[15]};
}

Matrix4 Matrix4::operator+(Matrix4 b) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = m[i] + b.m[i];
  return r;
}

Matrix4 Matrix4::operator-(Matrix4 b) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = m[i] - b.m[i];
  return r;
}

Matrix4 Matrix4::operator*(Matrix4 b) const {
  Matrix4 r;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Element (row, k) of this matrix times element (k, column) of b, both stored at column * 4
      // + row.
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[column * 4 + k];
      r.m[column * 4 + row] = sum;
    }
  }
  return r;
}

Matrix4 Matrix4::operator*(float s) const {
  Matrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
  return r;
}

Matrix4 Matrix4::operator/(float s) const {
  // Any other divisor becomes one reciprocal, which then multiplies all sixteen elements.
  if (s == 0.0f) return *this;
  return *this * (1.0f / s);
}

// Each compound operator assigns the full result of the plain operator, so b may be this matrix
// itself: m *= m squares it.
Matrix4& Matrix4::operator+=(Matrix4 b) { return *this = *this + b; }
Matrix4& Matrix4::operator-=(Matrix4 b) { return *this = *this - b; }
Matrix4& Matrix4::operator*=(Matrix4 b) { return *this = *this * b; }
Matrix4& Matrix4::operator*=(float s) { return *this = *this * s; }
Matrix4& Matrix4::operator/=(float s) { return *this = *this / s; }

bool Matrix4::operator==(Matrix4 b) const {
  // Exact element comparison: 0 and -0 compare equal, and a matrix holding NaN is unequal even to
  // itself.
  for (int i = 0; i < 16; ++i)
    if (m[i] != b.m[i]) return false;
  return true;
}

bool Matrix4::operator!=(Matrix4 b) const { return !(*this == b); }
