#include "engine/level/level_map.h"

LevelMap::LevelMap() = default;

LevelMap::~LevelMap() { UnloadLevel(); }

void LevelMap::UnloadLevel() {
  renderer.FreeDrawData();
  UnloadLevelData(*this, load_);
  tracer.ClearTracer();
}

void LevelMap::ReadLevel(const char* fileName) {
  UnloadLevel();
  ReadLevelData(*this, load_, fileName);
}

bool LevelMap::LoadLevel(const char* fileName, LevelLoadMode mode) {
  // A read of the same file that ReadLevel did ahead is finished; else the map is filled anew.
  if (!load_.readPending || load_.fileName != (fileName ? fileName : "")) ReadLevel(fileName);
  if (!FinishLevelLoad(*this, load_, mode)) return false;
  tracer.BuildTraceIndex();
  tracer.BuildPatchCollision();
  // The renderer's buffers, while the level's GL textures are being made too.
  renderer.BuildForLoadedLevel(mode == LevelLoadMode::Full);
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
