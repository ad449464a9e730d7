#pragma once
// Seeded gradient noise in one, two and three dimensions, and 256 x 256 procedural textures:
// an animated grey texture that drifts through a rotated slice of 3D noise, and a set of
// closed-form patterns on a floating-point RGB image.
#include <cstdint>
#include <memory>

class PerlinNoise {
public:
  PerlinNoise() = default;  // SeedNoise fills the tables

  // Reseeds the engine's generator with seed and draws the permutation, then the gradients.
  void SeedNoise(unsigned seed);
  float Noise1(float x) const;
  float Noise2(float x, float y) const;
  float Noise3(float x, float y, float z) const;

  uint8_t permutation[256] = {};
  float gradientX[256] = {};
  float gradientY[256] = {};
  float gradientZ[256] = {};
};

class ProceduralTexture {
public:
  static constexpr int kSize = 256;

  ProceduralTexture() = default;
  ProceduralTexture(const ProceduralTexture&) = delete;
  ProceduralTexture& operator=(const ProceduralTexture&) = delete;

  // Both need a current GL context: they generate the texture name.
  void ConstructProceduralTexture();
  void ConstructNoiseTexture();

  void SetNoiseRotation(const float axis[3], float angle);
  void GenerateNoiseTexture(const PerlinNoise& noise, float time);
  void AnimateNoiseTexture();

  // A channel is written only when its switch equals 1.
  void FillTrigPattern(int r, int g, int b);
  void FillWavePattern(int r, int g, int b);
  void AddRowGradient(int r, int g, int b);
  void FillXorPattern(int keyR, int keyG, int keyB, int r, int g, int b);
  void SmoothImage();
  void UploadProceduralTexture();

  uint32_t glName = 0;
  float image[kSize][kSize][3] = {};
  float rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  uint32_t texels[kSize * kSize] = {};  // grey g stored as g * 65536 + g * 256 + g
  std::unique_ptr<PerlinNoise> noise;
};
