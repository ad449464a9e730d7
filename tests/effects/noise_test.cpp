/*
 * Checks the Perlin noise generator and the procedural texture against exact expected values.
 * Seeding must be repeatable and yield a true permutation, gradients and noise values must stay in
 * range, and the lattice index must wrap at 256. The texture tests fill the 256 by 256
 * three-channel image with each pattern and compare chosen texels with the formulas recomputed
 * here. They then check how in-place smoothing treats a constant image, the edge texels and a
 * single bright texel. A last test checks that the noise rotation matrix comes out orthonormal,
 * and finite even for a zero axis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/image/noise.h"

namespace {

TEST(PerlinNoise, SameSeedSameTablesAndAValidPermutation) {
  PerlinNoise a, b, c;
  a.SeedNoise(1234);
  b.SeedNoise(1234);
  c.SeedNoise(1235);
  // Two generators with the same seed must produce identical tables, while a seed one higher must
  // change the permutation.
  EXPECT_TRUE(std::equal(a.permutation, a.permutation + 256, b.permutation));
  EXPECT_TRUE(std::equal(a.gradientZ, a.gradientZ + 256, b.gradientZ));
  EXPECT_FALSE(std::equal(a.permutation, a.permutation + 256, c.permutation));

  // Marking each entry shows that all 256 values appear, which for 256 entries means each appears
  // exactly once.
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) seen[a.permutation[i]] = true;
  EXPECT_TRUE(std::all_of(seen, seen + 256, [](bool s) { return s; }));
}

TEST(PerlinNoise, GradientsStayWithinTheGeneratorsRange) {
  // The seeds include 0 and a value above the signed int range.
  for (unsigned seed : {0u, 1u, 77u, 4000000000u}) {
    PerlinNoise n;
    n.SeedNoise(seed);
    for (const float* table : {n.gradientX, n.gradientY, n.gradientZ}) {
      for (int i = 0; i < 256; ++i) {
        EXPECT_GE(table[i], -1.0f);
        EXPECT_LE(table[i], 1.0000611f);
      }
    }
  }
}

TEST(PerlinNoise, LatticePointsAreZeroAndValuesAreBounded) {
  PerlinNoise n;
  n.SeedNoise(99);
  // At integer coordinates the offset from the lattice point is zero, so noise in every dimension
  // must be exactly 0; the loop also covers negative values and values past 256.
  for (int i = -3; i <= 300; i += 7) {
    EXPECT_EQ(n.Noise1(static_cast<float>(i)), 0.0f);
    EXPECT_EQ(n.Noise2(static_cast<float>(i), static_cast<float>(-i)), 0.0f);
    EXPECT_EQ(n.Noise3(static_cast<float>(i), 5.0f, static_cast<float>(i * 3)), 0.0f);
  }
  for (float x = -20.0f; x < 20.0f; x += 0.37f) {
    EXPECT_LE(std::fabs(n.Noise3(x, x * 0.5f, -x)), 3.0f);
    EXPECT_TRUE(std::isfinite(n.Noise2(x, 1.3f)));
  }
  // Nonsense coordinates give 0 instead of an overflowed lattice index.
  EXPECT_EQ(n.Noise3(NAN, 1.0f, 1.0f), n.Noise3(0.0f, 1.0f, 1.0f));
  // A huge coordinate must still give a finite value.
  EXPECT_TRUE(std::isfinite(n.Noise1(1.0e30f)));
}

TEST(PerlinNoise, Noise1WrapsItsLatticeIndexAt256) {
  PerlinNoise n;
  n.SeedNoise(5);
  // At 300.25 the two lattice gradients are those of 44 and 45.
  const float f0 = 0.25f, f1 = -0.75f, s = (3.0f - 2.0f * f0) * f0 * f0;
  // The test expects gradientX to be read directly at the wrapped index 300 & 255 = 44, with no
  // permutation lookup.
  const float a = f0 * n.gradientX[44], b = f1 * n.gradientX[45];
  EXPECT_FLOAT_EQ(n.Noise1(300.25f), a - (a - b) * s);
  // Because the index wraps, 300.25 and 44.25 must give identical values.
  EXPECT_FLOAT_EQ(n.Noise1(300.25f), n.Noise1(44.25f));
}

class ProceduralImage : public ::testing::Test {
protected:
  // A fresh texture for each test, so one test's pattern never reaches another.
  std::unique_ptr<ProceduralTexture> texture = std::make_unique<ProceduralTexture>();
};

TEST_F(ProceduralImage, RowGradientOnlyTouchesSwitchedChannels) {
  // Each of the three arguments switches one channel; the second call shows that only the value 1
  // counts as on.
  texture->AddRowGradient(1, 1, 1);
  EXPECT_EQ(texture->image[255][10][0], 1.02f);
  EXPECT_FLOAT_EQ(texture->image[255][10][1], 1.02f);
  texture->AddRowGradient(1, 0, 2);
  EXPECT_FLOAT_EQ(texture->image[255][10][0], 1.02f);  // red is set, not added
  EXPECT_FLOAT_EQ(texture->image[255][10][1], 1.02f);  // green switched off
  EXPECT_FLOAT_EQ(texture->image[255][10][2], 1.02f);  // 2 is not 1: blue untouched
}

TEST_F(ProceduralImage, WavePatternRowZeroTakesTheLimit) {
  // Row 0 must take a limit value on every column: green sin(1), red 1 and blue exactly 0.
  texture->FillWavePattern(1, 1, 1);
  for (int x : {0, 1, 128, 255}) {
    EXPECT_FLOAT_EQ(texture->image[0][x][1], std::sin(1.0f)) << x;
    EXPECT_FLOAT_EQ(texture->image[0][x][0], 1.0f);
    EXPECT_EQ(texture->image[0][x][2], 0.0f);
  }
  // Every green value in the image must be finite, row 0 included.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_TRUE(std::isfinite(texture->image[y][x][1])) << x << "," << y;
}

TEST_F(ProceduralImage, PatternsFollowTheirFormulas) {
  // The image is indexed [y][x]. At y = 3, x = 2 the trig pattern gives green sin(3 * (3 * 2 + 2))
  // = sin(24) and blue cos(24).
  texture->FillTrigPattern(1, 1, 1);
  EXPECT_FLOAT_EQ(texture->image[3][2][1], std::sin(static_cast<float>(3 * (3 * 2 + 2))));
  EXPECT_FLOAT_EQ(texture->image[3][2][2], std::cos(24.0f));
  // At y = 9 the xor pattern gives red sin(9 ^ 5) = sin(12) and green cos(9 ^ 6) = cos(15). The
  // zero blue switch keeps the trig value cos(9 * 302).
  texture->FillXorPattern(5, 6, 7, 1, 1, 0);
  EXPECT_FLOAT_EQ(texture->image[9][100][0], std::sin(static_cast<float>(9 ^ 5)));
  EXPECT_FLOAT_EQ(texture->image[9][100][1], std::cos(static_cast<float>(9 ^ 6)));
  EXPECT_FLOAT_EQ(texture->image[9][100][2],
                  std::cos(static_cast<float>(9 * (3 * 100 + 2))));  // blue off: the trig value stays
}

TEST_F(ProceduralImage, SmoothingKeepsAConstantImageConstant) {
  // Every channel of every texel is set to 0.75, so any wrong weighting or edge mistake would show
  // as a changed value.
  for (auto& row : texture->image)
    for (auto& texel : row) texel[0] = texel[1] = texel[2] = 0.75f;
  texture->SmoothImage();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_FLOAT_EQ(texture->image[y][x][c], 0.75f) << x << "," << y;
}

TEST_F(ProceduralImage, SmoothingAveragesInMemoryOrderAndLeavesTheEdgeTexels) {
  texture->image[0][0][0] = 9.0f;      // corner of row 0: never smoothed itself
  texture->image[1][0][0] = 5.0f;      // first texel of row 1: its block would reach before the image
  texture->image[254][255][0] = 7.0f;  // last texel of row 254: its block would reach past it
  texture->image[100][100][0] = 9.0f;
  // Smoothing runs in place in memory order: [99][99] is averaged while [100][100] still holds 9,
  // so it gets 9 / 9. [0][1] gets (9 + 5) / 6 from the corner and the start of row 1.
  texture->SmoothImage();
  EXPECT_EQ(texture->image[0][0][0], 9.0f);
  EXPECT_EQ(texture->image[1][0][0], 5.0f);
  EXPECT_EQ(texture->image[254][255][0], 7.0f);
  EXPECT_FLOAT_EQ(texture->image[0][1][0], (9.0f + 5.0f) / 6.0f);
  EXPECT_FLOAT_EQ(texture->image[99][99][0], 1.0f);  // 9 / 9, before the bright texel moved
  EXPECT_GT(texture->image[100][100][0], 0.0f);
  EXPECT_LT(texture->image[100][100][0], 9.0f);
}

TEST(ProceduralNoise, RotationIsOrthonormal) {
  ProceduralTexture texture;
  const float axis[3] = {0.16f, 0.67f, 0.43f};
  // The axis is not of unit length. The rows of the rotation must still be unit vectors and
  // mutually perpendicular within 1e-5.
  texture.SetNoiseRotation(axis, 0.34521f);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float dot = 0.0f;
      for (int k = 0; k < 3; ++k) dot += texture.rotation[i][k] * texture.rotation[j][k];
      EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f);
    }
  }
  const float zero[3] = {0, 0, 0};
  // A zero axis cannot be normalised, yet the matrix must still hold finite numbers.
  texture.SetNoiseRotation(zero, 1.0f);
  EXPECT_TRUE(std::isfinite(texture.rotation[0][0]));
}

}  // namespace
