#include "engine/image/noise.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <utility>

#include "engine/gl/gl_state.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

// Lattice cell of one coordinate: the integer below it and the two offsets into the cell.
struct Cell {
  int i0;
  float f0, f1, s;
};

Cell CellOf(float c) {
  // Coordinates beyond the int range would overflow the lattice index: such coordinates (and
  // NaN) sit on lattice point 0, where the noise is 0.
  if (!std::isfinite(c) || std::fabs(c) > 1.0e9f) return {0, 0.0f, -1.0f, 0.0f};
  const float fl = std::floor(c);
  Cell cell;
  cell.i0 = static_cast<int>(fl);
  cell.f0 = c - fl;
  cell.f1 = cell.f0 - 1.0f;
  cell.s = (3.0f - 2.0f * cell.f0) * cell.f0 * cell.f0;
  return cell;
}

inline float Lerp(float a, float b, float s) { return a - (a - b) * s; }

// Both procedural textures: 256 x 256 RGB, clamped at the edges, filtered linearly.
void UploadRgbTexture(GLuint name, GLenum format, GLenum type, const void* pixels) {
  BindGlTextureToFill(name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, ProceduralTexture::kSize, ProceduralTexture::kSize, 0, format, type, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

void PerlinNoise::SeedNoise(unsigned seed) {
  platform::SeedRandom(seed);
  for (int i = 0; i < 256; ++i) permutation[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) std::swap(permutation[i], permutation[platform::Random() & 255]);
  for (int i = 0; i < 256; ++i) {
    // 0..32767 / 16383 - 1 keeps every gradient within [-1, 1.00006].
    gradientX[i] = static_cast<float>(platform::Random() / 16383.0 - 1.0);
    gradientY[i] = static_cast<float>(platform::Random() / 16383.0 - 1.0);
    gradientZ[i] = static_cast<float>(platform::Random() / 16383.0 - 1.0);
  }
}

float PerlinNoise::Noise1(float x) const {
  const Cell cx = CellOf(x);
  return Lerp(cx.f0 * gradientX[cx.i0 & 255], cx.f1 * gradientX[(cx.i0 + 1) & 255], cx.s);
}

float PerlinNoise::Noise2(float x, float y) const {
  const Cell cx = CellOf(x), cy = CellOf(y);
  auto corner = [&](int di, int dj) {
    const int h = permutation[(((cy.i0 + dj) & 255) + permutation[(cx.i0 + di) & 255]) & 255];
    const float fx = di ? cx.f1 : cx.f0;
    const float fy = dj ? cy.f1 : cy.f0;
    return fx * gradientX[h] + fy * gradientY[h];
  };
  const float a = Lerp(corner(0, 0), corner(1, 0), cx.s);
  const float b = Lerp(corner(0, 1), corner(1, 1), cx.s);
  return Lerp(a, b, cy.s);
}

float PerlinNoise::Noise3(float x, float y, float z) const {
  const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
  auto corner = [&](int di, int dj, int dk) {
    const int hij = permutation[(((cy.i0 + dj) & 255) + permutation[(cx.i0 + di) & 255]) & 255];
    const int h = permutation[(((cz.i0 + dk) & 255) + hij) & 255];
    const float fx = di ? cx.f1 : cx.f0;
    const float fy = dj ? cy.f1 : cy.f0;
    const float fz = dk ? cz.f1 : cz.f0;
    return fx * gradientX[h] + fy * gradientY[h] + fz * gradientZ[h];
  };
  float planes[2];
  for (int dk = 0; dk < 2; ++dk) {
    const float a = Lerp(corner(0, 0, dk), corner(1, 0, dk), cx.s);
    const float b = Lerp(corner(0, 1, dk), corner(1, 1, dk), cx.s);
    planes[dk] = Lerp(a, b, cy.s);
  }
  return Lerp(planes[0], planes[1], cz.s);
}

void ProceduralTexture::ConstructProceduralTexture() { glGenTextures(1, &glName); }

void ProceduralTexture::ConstructNoiseTexture() {
  glGenTextures(1, &glName);
  noise = std::make_unique<PerlinNoise>();
  noise->SeedNoise(platform::TimeGetTime());
  const float axis[3] = {0.16f, 0.67f, 0.43f};
  SetNoiseRotation(axis, 0.34521f);
}

void ProceduralTexture::SetNoiseRotation(const float axis[3], float angle) {
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (length == 0.0f) return;  // no axis, no rotation: keep the one we have
  const float x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  const float rows[3][3] = {
      {x * x * t + c, y * x * t + z * s, z * x * t - y * s},
      {x * y * t - z * s, y * y * t + c, z * y * t + x * s},
      {x * z * t + y * s, y * z * t - x * s, z * z * t + c},
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rotation[i][j] = rows[i][j];
}

void ProceduralTexture::GenerateNoiseTexture(const PerlinNoise& source, float time) {
  const float(&R)[3][3] = rotation;
  const float dx = R[0][0] * 0.0625f, dy = R[1][0] * 0.0625f, dz = R[2][0] * 0.0625f;
  for (int i = 0; i < kSize; ++i) {
    const float v = i / 16.0f;
    float px = R[0][1] * v + R[0][2] * time;
    float py = R[1][1] * v + R[1][2] * time;
    float pz = R[2][1] * v + R[2][2] * time;
    for (int j = 0; j < kSize; ++j) {
      const float n = source.Noise3(px, py, pz);
      const uint32_t g = static_cast<uint32_t>(static_cast<int>((n + 1.0f) * 127.5f)) & 0xFFu;
      texels[i * kSize + j] = g * 65536u + g * 256u + g;
      px += dx;
      py += dy;
      pz += dz;
    }
  }
  // Each texel is four bytes in memory, grey in the first three (little-endian), so the
  // array is handed over as RGBA bytes and kept as RGB.
  UploadRgbTexture(glName, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

void ProceduralTexture::AnimateNoiseTexture() {
  if (!noise) return;
  GenerateNoiseTexture(*noise, static_cast<float>(platform::TimeGetTime() / 4000.0));
}

namespace {

template <typename Fn>
void FillChannels(float (&image)[256][256][3], int r, int g, int b, Fn value) {
  const int on[3] = {r, g, b};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < 3; ++c)
        if (on[c] == 1) image[y][x][c] = value(x, y, c, image[y][x][c]);
}

}  // namespace

void ProceduralTexture::FillTrigPattern(int r, int g, int b) {
  FillChannels(image, r, g, b, [](int x, int y, int c, float) {
    const float a = static_cast<float>(y * (3 * x + 2));
    return c == 0 ? std::tan(a) : c == 1 ? std::sin(a) : std::cos(a);
  });
}

void ProceduralTexture::FillWavePattern(int r, int g, int b) {
  FillChannels(image, r, g, b, [](int x, int y, int c, float) {
    if (c == 0) return 1.0f;
    if (c == 2) return 0.0f;
    const float fy = static_cast<float>(y);
    // y / tan(y) tends to 1 as y goes to 0: row 0 takes that limit instead of 0 / 0.
    const float ratio = y == 0 ? 1.0f : fy / std::tan(fy);
    return std::sin(ratio + static_cast<float>(3 * x * y));
  });
}

void ProceduralTexture::AddRowGradient(int r, int g, int b) {
  FillChannels(image, r, g, b, [](int, int y, int c, float old) {
    // Computed in double, as the constant is: row 255's red is then exactly 1.02.
    const double step = y * 0.004;
    return static_cast<float>(c == 0 ? step : old + step);
  });
}

void ProceduralTexture::FillXorPattern(int keyR, int keyG, int keyB, int r, int g, int b) {
  FillChannels(image, r, g, b, [&](int, int y, int c, float) {
    if (c == 0) return std::sin(static_cast<float>(y ^ keyR));
    if (c == 1) return std::cos(static_cast<float>(y ^ keyG));
    return std::tan(static_cast<float>(y ^ keyB));
  });
}

void ProceduralTexture::SmoothImage() {
  // One pass in place, in memory order: later texels see already smoothed neighbours.
  float* flat = &image[0][0][0];
  auto at = [flat](int index, int c) -> float& { return flat[index * 3 + c]; };
  const int n = kSize;
  for (int c = 0; c < 3; ++c) {
    for (int x = 1; x < n - 1; ++x) {
      float sum = 0.0f;
      for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, c) + at(n + x + dx, c);
      at(x, c) = sum / 6.0f;
    }
    const int last = (n - 1) * n;
    for (int x = 1; x < n - 1; ++x) {
      float sum = 0.0f;
      for (int dx = -1; dx <= 1; ++dx) sum += at(last + x + dx, c) + at(last - n + x + dx, c);
      at(last + x, c) = sum / 6.0f;
    }
    // Rows 1 to 254: the 3 x 3 block, with column neighbours taken as the adjacent texels in
    // memory. The block of the first texel of row 1 would reach before the image and that of
    // the last texel of row 254 past it: those two texels keep their values.
    const int first = n, end = (n - 1) * n - 1;
    for (int k = first + 1; k < end; ++k) {
      float sum = 0.0f;
      for (int row = -n; row <= n; row += n)
        for (int dx = -1; dx <= 1; ++dx) sum += at(k + row + dx, c);
      at(k, c) = sum / 9.0f;
    }
  }
}

void ProceduralTexture::UploadProceduralTexture() { UploadRgbTexture(glName, GL_RGB, GL_FLOAT, image); }
