#include "engine/level/level_map.h"

#include "engine/level/level_draw_data.h"

#include <cstring>

void FaceBitset::ResizeFaceBitset(int n) {
  const int count = (n < 0 ? 0 : n) / 32 + 1;
  std::vector<uint32_t>(static_cast<size_t>(count), 0u).swap(words);
  wordCount = count;
}

void FaceBitset::ClearFaceBitset() {
  if (!words.empty()) memset(words.data(), 0, words.size() * sizeof(uint32_t));
}

void FaceBitset::FreeFaceBitset() {
  std::vector<uint32_t>().swap(words);
  wordCount = 0;
}

LevelMap::LevelMap() = default;

LevelMap::~LevelMap() {
  UnloadLevel();
  drawnFaces.FreeFaceBitset();
}

void LevelMap::UnloadLevel() {
  if (drawData) FreeLevelDrawData(*drawData);
  UnloadLevelData(*this, load_);
  patchCollision.ClearPatchCollision();
  traceIndex.ClearTraceIndex();
}

void LevelMap::ReadLevel(const char* fileName) {
  UnloadLevel();
  ReadLevelData(*this, load_, fileName);
}

bool LevelMap::LoadLevel(const char* fileName, LevelLoadMode mode) {
  // A read of the same file that ReadLevel did ahead is finished; else the map is filled anew.
  if (!load_.readPending || load_.fileName != (fileName ? fileName : "")) ReadLevel(fileName);
  if (!FinishLevelLoad(*this, load_, mode)) return false;
  traceIndex.BuildTraceIndex(*this);
  patchCollision.BuildPatchCollision(*this);
  drawnFaces.ResizeFaceBitset(faceCount);
  // The renderer's buffers, while the level's GL textures are being made too.
  if (mode == LevelLoadMode::Full) {
    if (!drawData) drawData = std::make_unique<LevelDrawData>();
    BuildLevelDrawData(*this, *drawData, true);
  }
  return true;
}

void LevelMap::BuildPatches(int faceIndex, int tolerance) {
  ::BuildPatches(*this, load_.patches, faceIndex, tolerance);
  WritePatchNotes(load_.patches);
}

void LevelMap::LimitPatchLevels(int tolerance) {
  ::LimitPatchLevels(*this, load_.patches, tolerance);
  WritePatchNotes(load_.patches);
}
