// The GL textures a level owns. Textures are never cached, so every name a level's load made
// is the level's alone, except the shared fallback that a missing image points at.
#include <GL/gl.h>

#include "engine/world/level_map.h"

namespace {

void DeleteTexture(Texture& texture) {
  if (texture.glName != 0 && texture.glName != gNotFoundTexture.glName) {
    const GLuint name = texture.glName;
    glDeleteTextures(1, &name);
  }
  texture.glName = 0;
}

}  // namespace

void LevelMap::DeleteLevelTextures() {
  for (Texture& texture : shaderTextures) DeleteTexture(texture);
  for (Texture& texture : detailTextures) DeleteTexture(texture);
  for (Texture& texture : effectTextures) DeleteTexture(texture);
  for (Texture& texture : lightmapTextures) DeleteTexture(texture);
  for (Texture& texture : skyTextures) DeleteTexture(texture);
}
