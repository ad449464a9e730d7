#pragma once
// A base texture with a detail texture on the multitexture units, and the height-field
// terrain drawn with them.
#include <cstdint>
#include <vector>

#include "engine/image/texture.h"
#include "engine/math/vec3.h"

class TerrainTextures {
public:
  void LoadTerrainTextures(const char* baseName, const char* detailName);
  void BindTerrainBase();
  void BindTerrainDetail();
  void BindTerrainDetailScaled(int scale);
  void DisableTerrainUnits();

  Texture base;
  Texture detail;
};

class Terrain {
public:
  static constexpr int kMaxGridSize = 1024;

  // Reads gridSize x gridSize height bytes; false (and nothing loaded) when the size is out
  // of 1..1024 or the file cannot be opened or is short.
  bool LoadTerrain(const char* heightFile, int n, const char* textureName);
  int GetTerrainHeight(int x, int y) const;  // wraps at the grid's edge; 0 before loading
  void DrawTerrain();

  // One upward unit normal per cell, cells in rows of gridSize / step.
  Vec3 GetCellNormal(int cellX, int cellY) const;

  int gridSize = 0;
  int step = 0;

private:
  void ComputeNormals();
  int CellsPerRow() const { return step > 0 ? (gridSize + step - 1) / step : 0; }
};

// Height bytes, row-major: point (x, y) at x + y * gridSize.
extern std::vector<uint8_t> gTerrainHeights;
// One upward unit normal per cell, row-major by cell.
extern std::vector<Vec3> gTerrainNormals;
extern TerrainTextures gTerrainTextures;
