// The GL textures a level owns, and the names they are loaded by. Textures are never cached,
// so every name a level's load made is the level's alone, except the shared fallback that a
// missing image points at.
#include "engine/level/level_textures.h"

#include <GL/gl.h>

#include <cstdio>

#include "engine/image/texture_lookup.h"
#include "engine/level/level_data.h"
#include "engine/level/shader_scripts.h"

namespace {

// Every texture path of a level begins with this.
constexpr size_t kBasePrefixLength = 5;  // "base/"

void DeleteTexture(Texture& texture) {
  if (texture.glName != 0 && texture.glName != gNotFoundTexture.glName) {
    const GLuint name = texture.glName;
    glDeleteTextures(1, &name);
  }
  texture.glName = 0;
}

}  // namespace

void DeleteLevelTextures(LevelData& level) {
  for (Texture& texture : level.shaderTextures) DeleteTexture(texture);
  for (Texture& texture : level.detailTextures) DeleteTexture(texture);
  for (Texture& texture : level.effectTextures) DeleteTexture(texture);
  for (Texture& texture : level.lightmapTextures) DeleteTexture(texture);
  for (Texture& texture : level.skyTextures) DeleteTexture(texture);
}

bool LevelData::ShaderShowsScriptPicture(int shader) const {
  const char* picture = mainSurfaceShaders[shader].texturePath;
  if (!scriptBlockFlags[shader] || picture[kBasePrefixLength] == '\0') return false;
  const TextureSource source = FindTextureSource(ImageNameToLoad(picture).c_str(), ShaderScriptImage);
  return source.kind != TextureSourceKind::kNotFound || source.refused;
}

std::string LevelData::ShaderTextureName(int shader) const {
  if (ShaderShowsScriptPicture(shader)) return ImageNameToLoad(mainSurfaceShaders[shader].texturePath);
  char path[80];
  snprintf(path, sizeof path, "base/%s", RecordName(shaderRecords[shader].name).text);
  return path;
}

std::string LevelData::EffectTextureName(int effect) const {
  char path[80];
  snprintf(path, sizeof path, "base/%s", RecordName(effectRecords[effect].name).text);
  return path;
}
