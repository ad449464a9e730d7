/*
 * Prepares level lightmaps for drawing: each texel is scaled by a factor, and where a channel
 * would pass full intensity all three channels shrink together, so the brightest becomes 255 and
 * the hue keeps its proportions. UploadLightmap brightens, then uploads with mipmaps.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/world/level_map.h"

void BrightenLightmap(uint8_t* texels, int byteCount, float factor) {
  if (!texels || byteCount < 3) return;
  const int texelCount = byteCount / 3;
  for (int i = 0; i < texelCount; ++i) {
    uint8_t* texel = texels + i * 3;
    // Single precision on purpose: (73, 73, 73) comes out as 254, not 255.
    float r = static_cast<float>(texel[0]) * factor / 255.0f;
    float g = static_cast<float>(texel[1]) * factor / 255.0f;
    float b = static_cast<float>(texel[2]) * factor / 255.0f;
    float scale = 1.0f;
    float inverse;
    // Example: (100, 50, 0) at 3.5 gives r = 1.37 and g = 0.69; scale becomes 1/1.37, so the texel
    // ends as (255, 127, 0).
    if (r > 1.0f && (inverse = 1.0f / r) < scale) scale = inverse;
    if (g > 1.0f && (inverse = 1.0f / g) < scale) scale = inverse;
    if (b > 1.0f && (inverse = 1.0f / b) < scale) scale = inverse;
    scale = scale * 255.0f;
    // Values stay within 0..255 (a negative factor is clamped to black rather than wrapped).
    const float channels[3] = {r * scale, g * scale, b * scale};
    for (int c = 0; c < 3; ++c) {
      float v = channels[c];
      if (!(v > 0.0f)) v = 0.0f;
      if (v > 255.0f) v = 255.0f;
      texel[c] = static_cast<uint8_t>(v);
    }
  }
}

void UploadLightmap(uint32_t& glName, uint8_t* texels, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glName = name;
  // RGB rows are tightly packed, so an odd width needs byte alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, name);
  // Brightens the caller's buffer in place before upload.
  BrightenLightmap(texels, width * height * 3, 3.5f);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
