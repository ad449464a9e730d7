// Bezier patch tessellation: the curve levels, the grid sizes and the triangles kept.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/level/level_map.h"

namespace {

// Control values as the tessellator takes them: 4 floats per control point.
std::vector<float> Controls(const std::vector<Vec3>& points) {
  std::vector<float> out;
  for (const Vec3& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
    out.push_back(p.z);
    out.push_back(0.0f);
  }
  return out;
}

// A map holding one patch face with the given control points (GL axes), ready for BuildPatches.
void MakePatchMap(LevelMap& map, int width, int height, const std::vector<Vec3>& points) {
  map.vertices.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    map.vertices[i] = MapVertex{};
    map.vertices[i].position = points[i];
    map.vertices[i].textureU = static_cast<float>(i % width);
    map.vertices[i].textureV = static_cast<float>(i / width);
  }
  map.vertexCount = static_cast<int32_t>(points.size());
  MapFace face{};
  face.type = kFaceTypePatch;
  face.vertexCount = static_cast<int32_t>(points.size());
  face.patchWidth = width;
  face.patchHeight = height;
  map.faces.assign(1, face);
  map.faceCount = 1;
}

std::vector<Vec3> Grid(int width, int height, float (*z)(int i, int j), float (*y)(int i, int j)) {
  std::vector<Vec3> points;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) points.push_back(Vec3(static_cast<float>(i), y(i, j), z(i, j)));
  }
  return points;
}

float Zero(int, int) { return 0.0f; }
float Row(int, int j) { return static_cast<float>(j); }
float Bump(int i, int) { return i % 2 == 1 ? 1.5f : 0.0f; }

struct PatchCase {
  const char* name;
  int width, height;
  std::vector<Vec3> points;
  int levelU, levelV;
  int vertices;
  int triangles;
};

TEST(Patches, LevelsGridsAndTriangles) {
  std::vector<PatchCase> cases = {
      {"flat 3x3", 3, 3, Grid(3, 3, Row, Zero), 0, 0, 4, 2},
      // Curved in u by 1.5 > 1: one split, after which the halves bend 0.3.
      {"curved in u", 3, 3, Grid(3, 3, Row, Bump), 1, 0, 6, 4},
      {"5x3 curved in u", 5, 3, Grid(5, 3, Row, Bump), 1, 0, 10, 8},
      // Exactly the tolerance off the chord is still flat.
      {"at tolerance", 3, 3, Grid(3, 3, Row, [](int i, int) { return i == 1 ? 1.0f : 0.0f; }), 0, 0, 4, 2},
  };
  // Coincident end points (a closed curve) give level 0 for that curve.
  cases.push_back({"coincident ends",
                   3,
                   3,
                   {Vec3(0, 0, 0), Vec3(1, 9, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 9, 1), Vec3(0, 0, 1),
                    Vec3(0, 0, 2), Vec3(1, 9, 2), Vec3(0, 0, 2)},
                   0,
                   0,
                   4,
                   0});
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> controls = Controls(c.points);
    int lu = -1, lv = -1;
    ComputePatchLevels(1.0f, controls.data(), c.width, c.height, &lu, &lv);
    EXPECT_EQ(lu, c.levelU);
    EXPECT_EQ(lv, c.levelV);

    LevelMap map;
    MakePatchMap(map, c.width, c.height, c.points);
    map.BuildPatches(0, 1);
    const MapFace& face = map.faces[0];
    EXPECT_EQ(face.firstVertex, static_cast<int>(c.points.size()));
    EXPECT_EQ(face.vertexCount, c.vertices);
    EXPECT_EQ(map.vertexCount, static_cast<int>(c.points.size()) + c.vertices);
    EXPECT_EQ(static_cast<int>(map.vertices.size()), map.vertexCount);
    EXPECT_EQ(face.meshIndexCount, c.triangles * 3);
    EXPECT_EQ(map.meshIndexCount, c.triangles * 3);
    for (int k = 0; k < face.meshIndexCount; ++k) {
      EXPECT_GE(map.meshIndices[face.firstMeshIndex + k], 0);
      EXPECT_LT(map.meshIndices[face.firstMeshIndex + k], face.vertexCount);
    }
  }
}

TEST(Patches, CurvedPatchSamplesTheCurve) {
  LevelMap map;
  MakePatchMap(map, 3, 3, Grid(3, 3, Row, Bump));
  map.BuildPatches(0, 1);
  const MapFace& face = map.faces[0];
  ASSERT_EQ(face.vertexCount, 6);
  // Row 0: t = 0, 0.5, 1 along (0,0), (1,1.5), (2,0): the middle sample is at y = 0.75.
  const MapVertex* v = &map.vertices[face.firstVertex];
  EXPECT_FLOAT_EQ(v[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(v[1].position.x, 1.0f);
  EXPECT_FLOAT_EQ(v[1].position.y, 0.75f);
  EXPECT_FLOAT_EQ(v[2].position.x, 2.0f);
  EXPECT_FLOAT_EQ(v[3].position.z, 2.0f);  // second row is the far edge (v = 1)
  EXPECT_FLOAT_EQ(v[1].textureU, 1.0f);
  // The first triangle of the first cell is (q, q + columns, q + 1).
  EXPECT_EQ(map.meshIndices[0], 0);
  EXPECT_EQ(map.meshIndices[1], 3);
  EXPECT_EQ(map.meshIndices[2], 1);
}

TEST(Patches, LevelThreeGivesNineByNine) {
  // Both directions bent enough for three splits: 2^3 segments, 9 x 9 vertices.
  std::vector<Vec3> points;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const float bend = (i == 1 ? 40.0f : 0.0f) + (j == 1 ? 40.0f : 0.0f);
      points.push_back(Vec3(100.0f * i, bend, 100.0f * j));
    }
  }
  const std::vector<float> controls = Controls(points);
  int lu = 0, lv = 0;
  ComputePatchLevels(1.0f, controls.data(), 3, 3, &lu, &lv);
  EXPECT_EQ(lu, 3);
  EXPECT_EQ(lv, 3);
  LevelMap map;
  MakePatchMap(map, 3, 3, points);
  map.BuildPatches(0, 1);
  EXPECT_EQ(map.faces[0].vertexCount, 81);
  EXPECT_EQ(map.faces[0].meshIndexCount, 8 * 8 * 2 * 3);
}

TEST(Patches, CollapsedEdgeDropsItsTriangles) {
  // The whole first row is one point: every triangle with two corners on it goes.
  std::vector<Vec3> points;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) points.push_back(j == 0 ? Vec3(1, 0, 0) : Vec3(static_cast<float>(i), 0, float(j)));
  }
  LevelMap map;
  MakePatchMap(map, 3, 3, points);
  map.BuildPatches(0, 1);
  // 2 x 2 grid (flat): triangle A of the cell has two corners on the collapsed top row.
  EXPECT_EQ(map.faces[0].vertexCount, 4);
  EXPECT_EQ(map.faces[0].meshIndexCount, 3);
}

TEST(Patches, HugeCoordinatesStopAtTheCap) {
  // Enormous finite control points keep bending at every split: the level stops at the cap
  // and the grid stays within kMaxPatchVertices.
  std::vector<Vec3> points;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      points.push_back(Vec3(i * 3e37f, (i % 2) * 3.0e38f - (j % 2) * 3.0e38f, j * 3e37f));
    }
  }
  const std::vector<float> controls = Controls(points);
  int lu = 0, lv = 0;
  ComputePatchLevels(1.0f, controls.data(), 5, 5, &lu, &lv);
  EXPECT_LE(lu, kMaxPatchLevel);
  EXPECT_LE(lv, kMaxPatchLevel);
  LevelMap map;
  MakePatchMap(map, 5, 5, points);
  map.BuildPatches(0, 1);
  EXPECT_LE(map.faces[0].vertexCount, kMaxPatchVertices);
  EXPECT_EQ(static_cast<int>(map.vertices.size()), map.vertexCount);
}

TEST(Patches, BadShapesAreLeftAsTheyAre) {
  // BuildPatches on data the loader would refuse leaves the face untouched.
  LevelMap map;
  MakePatchMap(map, 3, 3, Grid(3, 3, Row, Zero));
  map.faces[0].patchWidth = 4;
  map.BuildPatches(0, 1);
  EXPECT_EQ(map.faces[0].vertexCount, 9);
  map.faces[0].patchWidth = 3;
  map.faces[0].vertexCount = 10;
  map.BuildPatches(0, 1);
  EXPECT_EQ(map.vertexCount, 9);
  map.BuildPatches(5, 1);
  map.BuildPatches(-1, 1);
}

TEST(Patches, NormalizeVectorAndBezier) {
  float v[3] = {3, 0, 4};
  EXPECT_FLOAT_EQ(NormalizeVector(v), 5.0f);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  float zero[3] = {0, 0, 0};
  EXPECT_EQ(NormalizeVector(zero), 0.0f);
  EXPECT_EQ(zero[0], 0.0f);
  const float p0[4] = {0, 0, 0, 0}, p1[4] = {1, 2, 0, 4}, p2[4] = {2, 0, 0, 8};
  float out[4];
  EvalQuadraticBezier(0.5f, p0, p1, p2, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  EXPECT_FLOAT_EQ(out[3], 4.0f);
}

}  // namespace
