#pragma once
// An environment cube map from six face images "<base>_0" to "<base>_5", bound as a
// reflection map.
#include <cstdint>

#include "engine/image/texture.h"

class CubeMap {
public:
  uint32_t LoadCubeMap(const char* baseName);
  uint32_t CreateCubeMap(const char* baseName);
  void BindCubeMap();
  void UnbindCubeMap();

  uint32_t glName = 0;
  Texture faces[6];
};
