// The GL textures a level owns, and the names they are loaded by. Textures are never cached,
// so every name a level's load made is the level's alone, except the shared fallback that a
// missing image points at.
#include <GL/gl.h>

#include <cstdio>

#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"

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

std::string LevelMap::ShaderTextureName(int shader) const {
  if (scriptBlockFlags[shader]) return ImageNameToLoad(mainSurfaceShaders[shader].texturePath);
  char path[80];
  snprintf(path, sizeof path, "base/%s", RecordName(shaderRecords[shader].name).text);
  return path;
}
