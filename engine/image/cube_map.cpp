/*
 * Builds a GL cube map from six 2D textures named "<base>_0" to "<base>_5": each face goes through
 * LoadTexture, is read back from GL and is uploaded with mipmaps to its cube face. CreateCubeMap
 * keeps the cube's name in glName, which BindCubeMap binds with reflection-map coordinates
 * generated for S, T and R. UnbindCubeMap turns that generation and cube texturing off and calls
 * SetGlTexturing(true). CreateCubeMap must run before BindCubeMap, since glName stays 0 until
 * then.
 */
#include "engine/image/cube_map.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>
#include <vector>

#include "engine/gl/gl_state.h"

namespace {

// Face i feeds these targets in order: +X, -X, +Y, -Y, +Z, -Z.
constexpr GLenum kFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

// The texture loader hands its decoded pixels to GL and frees them, so the face's image is
// taken back from its 2D texture: the same pixels, already brightened, in the face's own
// format (RGB or RGBA).
bool ReadFaceImage(GLuint face, std::vector<uint8_t>& pixels, int& width, int& height, GLenum& format) {
  // A face whose load left no usable texture gives no image, and its cube face then gets no data.
  if (face == 0 || !glIsTexture(face)) return false;
  BindGlTexture2D(face);
  GLint w = 0, h = 0, alphaBits = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  if (w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  format = alphaBits > 0 ? GL_RGBA : GL_RGB;
  pixels.resize(static_cast<size_t>(w) * h * (format == GL_RGBA ? 4 : 3));
  // Rows must be tightly packed to fit the size computed above: an RGB face 5 pixels wide has
  // 15-byte rows, which the default alignment of 4 would pad to 16, past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
  return true;
}

}  // namespace

uint32_t CubeMap::LoadCubeMap(const char* baseName) {
  GLuint cube = 0;
  glEnable(GL_TEXTURE_CUBE_MAP);
  glGenTextures(1, &cube);
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 6; ++i) {
    char name[256];
    // A null base gives "_0" to "_5"; longer names are cut at 255 characters.
    snprintf(name, sizeof name, "%s_%d", baseName ? baseName : "", i);
    LoadTexture(faces[i], name);
    int width = 0, height = 0;
    GLenum format = GL_RGB;
    const bool haveImage = ReadFaceImage(faces[i].glName, pixels, width, height, format);
    // ReadFaceImage left the face's 2D texture bound, so the cube is bound again on every pass
    // before its parameters and face are set.
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (haveImage) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // GL_RGB8 keeps no alpha, even from an RGBA face.
      gluBuild2DMipmaps(kFaceTargets[i], GL_RGB8, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  // The cube is still bound when this returns.
  return cube;
}

uint32_t CubeMap::CreateCubeMap(const char* baseName) {
  glName = LoadCubeMap(baseName);
  return glName;
}

void CubeMap::BindCubeMap() {
  SetGlTexturing(false);
  glEnable(GL_TEXTURE_CUBE_MAP);
  SetGlTexEnvMode(GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_ONE_MINUS_SRC_COLOR);
  // The combined colour is doubled.
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2.0f);
  glBindTexture(GL_TEXTURE_CUBE_MAP, glName);
  SetGlTexEnvMode(GL_MODULATE);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
  glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_GEN_R);
  glBindTexture(GL_TEXTURE_CUBE_MAP, glName);
}

void CubeMap::UnbindCubeMap() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_CUBE_MAP);
  SetGlTexturing(true);
}
