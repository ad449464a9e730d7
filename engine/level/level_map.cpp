#include "engine/level/level_map.h"

#include <cstring>

RecordNameText RecordName(const char (&name)[64]) {
  RecordNameText result;
  const size_t length = strnlen(name, sizeof name);
  memcpy(result.text, name, length);
  result.text[length] = '\0';
  return result;
}

LevelMap::LevelMap() = default;

LevelMap::~LevelMap() {
  UnloadLevel();
  drawnFaces.FreeFaceBitset();
}

namespace {
template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
}  // namespace

void LevelMap::UnloadLevel() {
  renderer.FreeDrawData();
  DeleteLevelTextures();
  Release(vertices);
  Release(faces);
  Release(nodes);
  Release(leaves);
  Release(leafFaces);
  Release(planes);
  Release(visibilityBits);
  entityList.reset();
  Release(shaderRecords);
  Release(shaderTextures);
  Release(detailTextures);
  Release(effectTextures);
  Release(effectRecords);
  FreeSurfaceShaders();
  Release(meshIndices);
  Release(leafBrushes);
  Release(brushes);
  Release(brushSides);
  tracer.ClearTracer();
  // The counts go with the arrays, so that nothing can index an array that is gone.
  vertexCount = faceCount = shaderCount = lightmapCount = effectCount = meshIndexCount = patchCount = 0;
  nodeCount = leafCount = leafFaceCount = planeCount = 0;
  leafBrushCount = brushCount = brushSideCount = 0;
  clusterCount = bytesPerCluster = 0;
  tessellatedVertices_ = 0;
  patchLevelCap_ = kMaxPatchLevel;
  memset(scriptBlockFlags, 0, sizeof scriptBlockFlags);
  memset(detailFlags, 0, sizeof detailFlags);
  memset(skyFlags, 0, sizeof skyFlags);
  memset(waterFlags, 0, sizeof waterFlags);
  memset(fogFlags, 0, sizeof fogFlags);
  memset(mirrorFlags, 0, sizeof mirrorFlags);
  memset(effectImageMissing, 0, sizeof effectImageMissing);
}
