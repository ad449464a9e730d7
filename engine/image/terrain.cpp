/*
 * Loads a square field of height bytes into the shared height and normal vectors and draws it as
 * one textured quad per step-sized cell, with the base texture on unit 0 and the detail texture on
 * unit 2. LoadTerrain must succeed before anything else shows terrain: it clears the globals
 * first, and sets gridSize and step only once the whole file has been read. Heights wrap at the
 * grid's edge, so the far corners of the last row and column of cells take their heights from row
 * and column 0. Every bind and disable method ends with unit 0 selected.
 */
#include "engine/image/terrain.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/gl/gl_state.h"
#include "platform/files.h"

std::vector<uint8_t> gTerrainHeights;
std::vector<Vec3> gTerrainNormals;
TerrainTextures gTerrainTextures;

void TerrainTextures::LoadTerrainTextures(const char* baseName, const char* detailName) {
  LoadTexture(base, baseName);
  LoadTexture(detail, detailName);
}

void TerrainTextures::BindTerrainBase() {
  // Unit 1 is switched off here, so a detail texture left on it from an earlier draw does not
  // blend into the base.
  SelectGlTextureUnit(1);
  SetGlTexturing(false);
  SelectGlTextureUnit(0);
  SetGlTexturing(true);
  BindGlTexture2D(base.glName);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void TerrainTextures::BindTerrainDetail() {
  SelectGlTextureUnit(1);
  SetGlTexturing(true);
  SetGlTexEnvMode(GL_COMBINE_ARB);
  // Doubles what unit 1's combiner produces.
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
  BindGlTexture2D(detail.glName);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  SelectGlTextureUnit(0);
}

void TerrainTextures::BindTerrainDetailScaled(int scale) {
  // The matrix mode is set before the push so that the push and the pop act on one stack.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  SelectGlTextureUnit(2);
  SetGlTexturing(true);
  SetGlTexEnvMode(GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
  BindGlTexture2D(detail.glName);
  // The matrix mode now acts on the texture matrix of the selected unit, 2, so the scale changes
  // only unit 2's coordinates: scale 4 gives four detail repeats across each cell.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(static_cast<float>(scale), static_cast<float>(scale), 1.0f);
  glMatrixMode(GL_MODELVIEW);
  SelectGlTextureUnit(0);
  glPopMatrix();
}

void TerrainTextures::DisableTerrainUnits() {
  // Switched off in the order 2, 1, 0, so that unit 0 is the one left selected.
  SelectGlTextureUnit(2);
  SetGlTexturing(false);
  SelectGlTextureUnit(1);
  SetGlTexturing(false);
  SelectGlTextureUnit(0);
  SetGlTexturing(false);
}

bool Terrain::LoadTerrain(const char* heightFile, int n, const char* textureName) {
  // Cleared before any check, so a failed load leaves no terrain from an earlier one.
  gridSize = 0;
  step = 0;
  gTerrainHeights.clear();
  gTerrainNormals.clear();
  if (n < 1 || n > kMaxGridSize) {
    LogPrint("@1Terrain size %d is outside 1..%d\n", n, kMaxGridSize);
    return false;
  }
  FILE* file = heightFile ? platform::OpenFile(heightFile, "rb") : nullptr;
  if (!file) {
    LogPrint("@1Terrain file not found: %s\n", heightFile ? heightFile : "(null)");
    return false;
  }
  // n is at most 1024 here, so the buffer is at most 1024 * 1024 bytes.
  std::vector<uint8_t> heights(static_cast<size_t>(n) * n);
  const size_t got = fread(heights.data(), 1, heights.size(), file);
  fclose(file);
  if (got != heights.size()) {
    LogPrint("@1Terrain file %s is short: %zu of %zu bytes\n", heightFile, got, heights.size());
    return false;
  }
  // The globals are replaced only after a full read; a short file leaves them empty.
  gTerrainHeights = std::move(heights);
  char baseName[256];
  snprintf(baseName, sizeof baseName, "%s.jpg", textureName ? textureName : "");
  gTerrainTextures.LoadTerrainTextures(baseName, "base/terrain/detail.jpg");
  // Set only after the heights are in place: CellsPerRow and ComputeNormals read gridSize and
  // step.
  gridSize = n;
  step = 8;
  ComputeNormals();
  return true;
}

int Terrain::GetTerrainHeight(int x, int y) const {
  if (gridSize <= 0 || gTerrainHeights.empty()) return 0;
  // Wrap negative coordinates too, so that every lookup stays inside the grid.
  const int wx = ((x % gridSize) + gridSize) % gridSize;
  // For gridSize 100 and y = -3: -3 % 100 is -3 in C++, plus 100 is 97, so row 97; y = 100 gives
  // row 0.
  const int wy = ((y % gridSize) + gridSize) % gridSize;
  return gTerrainHeights[static_cast<size_t>(wx) + static_cast<size_t>(wy) * gridSize];
}

void Terrain::ComputeNormals() {
  const int cells = CellsPerRow();
  gTerrainNormals.assign(static_cast<size_t>(cells) * cells, Vec3(0.0f, 1.0f, 0.0f));
  for (int cy = 0; cy < cells; ++cy) {
    for (int cx = 0; cx < cells; ++cx) {
      const int X = cx * step, Y = cy * step;
      const Vec3 a(float(X), float(GetTerrainHeight(X, Y)), float(Y));
      const Vec3 b(float(X), float(GetTerrainHeight(X, Y + step)), float(Y + step));
      const Vec3 c(float(X + step), float(GetTerrainHeight(X + step, Y + step)), float(Y + step));
      // With p = ha - hb and q = hb - hc, the cross product is (step * q, step * step, step * p):
      // flat ground (p = q = 0, step 8) gives (0, 64, 0), which normalizes to (0, 1, 0).
      Vec3 normal = CrossVec3(SubtractVectors(a, b), SubtractVectors(b, c));
      if (normal.y < 0.0f) normal = normal * -1.0f;  // the side that faces up
      gTerrainNormals[static_cast<size_t>(cy) * cells + cx] = NormalizeVec3(normal);
    }
  }
}

Vec3 Terrain::GetCellNormal(int cellX, int cellY) const {
  const int cells = CellsPerRow();
  // Out-of-range cells, and any cell before a load, get the straight-up normal.
  if (cellX < 0 || cellY < 0 || cellX >= cells || cellY >= cells) return Vec3(0.0f, 1.0f, 0.0f);
  return gTerrainNormals[static_cast<size_t>(cellY) * cells + cellX];
}

void Terrain::DrawTerrain() {
  // Before a successful load this returns without touching GL state.
  if (gridSize <= 0 || step <= 0) return;
  gTerrainTextures.BindTerrainBase();
  gTerrainTextures.BindTerrainDetailScaled(1);
  glBegin(GL_QUADS);
  // Units 0 and 2 get the same coordinates, 0 to 1 across a cell, so each cell shows one whole
  // copy of each texture.
  auto corner = [](float s, float t, int x, int h, int y) {
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
    glMultiTexCoord2fARB(GL_TEXTURE2_ARB, s, t);
    glVertex3i(x, h, y);
  };
  // For gridSize 100 and step 8, X runs 0 to 96; the last cell's far edge lies at x = 104 but
  // takes its height from column 4.
  for (int X = 0; X < gridSize; X += step) {
    for (int Y = 0; Y < gridSize; Y += step) {
      // X / step is the same cell index that ComputeNormals stored the normal at.
      const Vec3 n = GetCellNormal(X / step, Y / step);
      glNormal3f(n.x, n.y, n.z);
      corner(0, 0, X, GetTerrainHeight(X, Y), Y);
      corner(0, 1, X, GetTerrainHeight(X, Y + step), Y + step);
      corner(1, 1, X + step, GetTerrainHeight(X + step, Y + step), Y + step);
      corner(1, 0, X + step, GetTerrainHeight(X + step, Y), Y);
    }
  }
  glEnd();
  gTerrainTextures.DisableTerrainUnits();
}
