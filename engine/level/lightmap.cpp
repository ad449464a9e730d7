/*
 * Turns a level's raw RGB lightmap bytes into GL textures. UploadLightmap makes a texture name,
 * binds it for filling, brightens the texels in place through the shared brightness routine, then
 * builds mipmaps with linear filtering and modulate blending.
 */
#include "engine/level/lightmap.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/gl/gl_state.h"
#include "engine/image/brightness.h"

// Lightmaps brighten exactly as texture pixels do (single precision, hue kept on overflow).
void BrightenLightmap(uint8_t* texels, int byteCount, float factor) { AdjustBrightness(texels, byteCount, factor); }

void UploadLightmap(uint32_t& glName, uint8_t* texels, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glName = name;
  // Rows of width x 3 bytes need not be 4-byte aligned, so the upload is told to read the texels
  // tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  BindGlTextureToFill(name);
  BrightenLightmap(texels, width * height * 3, 3.5f);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  SetGlTexEnvMode(GL_MODULATE);
}
