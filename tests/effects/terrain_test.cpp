/*
 * Writes small height files into the fixture's folder and checks Terrain's loading, its wrapping
 * height lookup and its cell normals. Each file is a square of one byte per grid point, stored row
 * by row. LoadTerrain is given the side length and must refuse bad sizes and missing or short
 * files, leaving gridSize at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/terrain.h"
#include "tests/effects/effects_test_folder.h"

namespace {

class TerrainFiles : public EffectsFolderTest {
protected:
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = (dir / name).string();
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
};

// Builds an n by n row-major grid where the byte at (x, y) is (x + 2y) & 255, so a height reveals
// its coordinates: (10, 1) holds 12.
std::vector<unsigned char> Ramp(int n) {
  std::vector<unsigned char> bytes(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) bytes[static_cast<size_t>(y) * n + x] = static_cast<unsigned char>((x + 2 * y) & 255);
  return bytes;
}

TEST_F(TerrainFiles, HeightsWrapAtTheGridsEdge) {
  Terrain terrain;
  ASSERT_TRUE(terrain.LoadTerrain(Write("h.raw", Ramp(256)).c_str(), 256, "base/terrain/none"));
  EXPECT_EQ(terrain.gridSize, 256);
  EXPECT_EQ(terrain.step, 8);
  EXPECT_EQ(terrain.GetTerrainHeight(3, 0), 3);
  // Coordinates wrap modulo the grid size in both directions. x = 259 reads x = 3, y = 257 reads y
  // = 1 and gives 10 + 2 = 12, and x = -1 reads x = 255.
  EXPECT_EQ(terrain.GetTerrainHeight(256 + 3, 0), terrain.GetTerrainHeight(3, 0));
  EXPECT_EQ(terrain.GetTerrainHeight(10, 256 + 1), (10 + 2) & 255);
  EXPECT_EQ(terrain.GetTerrainHeight(-1, 0), terrain.GetTerrainHeight(255, 0));
}

TEST_F(TerrainFiles, BadSizesAndFilesLeaveNoTerrain) {
  const std::string good = Write("h.raw", Ramp(64));
  // One byte short of a 64 by 64 grid.
  const std::string shortFile = Write("short.raw", std::vector<unsigned char>(64 * 64 - 1, 7));
  struct Case {
    const char* what;
    std::string path;
    int n;
  } cases[] = {
      {"size 0", good, 0},
      {"negative size", good, -8},
      {"size over 1024", good, 1025},
      {"missing file", (dir / "nothing.raw").string(), 64},
      {"short file", shortFile, 64},
      {"file shorter than the size asked", good, 65},
  };
  // Size 65 asks for 4225 bytes while the good file holds only 4096, so it must fail like the
  // short file.
  for (const Case& c : cases) {
    Terrain terrain;
    EXPECT_FALSE(terrain.LoadTerrain(c.path.c_str(), c.n, "base/terrain/none")) << c.what;
    EXPECT_EQ(terrain.gridSize, 0) << c.what;
    EXPECT_EQ(terrain.GetTerrainHeight(5, 5), 0) << c.what;  // no division by a zero grid
  }
}

TEST_F(TerrainFiles, CellNormalsPointUpAndFollowTheSlope) {
  // Height rises by one unit per grid point along x: the surface tilts towards -x.
  std::vector<unsigned char> slope(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) slope[y * 64 + x] = static_cast<unsigned char>(x);
  Terrain terrain;
  ASSERT_TRUE(terrain.LoadTerrain(Write("s.raw", slope).c_str(), 64, "base/terrain/none"));
  // A rise of one height unit per grid point along x gives a 45-degree tilt. The unit normal leans
  // equally up and towards -x, and has no z part because heights do not change along y.
  const Vec3 n = terrain.GetCellNormal(2, 3);
  EXPECT_NEAR(n.x, -1.0f / std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(n.y, 1.0f / std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(n.z, 0.0f, 1e-5f);

  Terrain flat;
  ASSERT_TRUE(flat.LoadTerrain(Write("f.raw", std::vector<unsigned char>(16 * 16, 40)).c_str(), 16, "x"));
  // Every cell of a flat grid must face straight up.
  for (int cy = 0; cy < 2; ++cy)
    for (int cx = 0; cx < 2; ++cx) {
      const Vec3 up = flat.GetCellNormal(cx, cy);
      EXPECT_FLOAT_EQ(up.y, 1.0f);
    }
  EXPECT_FLOAT_EQ(flat.GetCellNormal(99, 0).y, 1.0f);  // outside the grid: straight up
}

}  // namespace
