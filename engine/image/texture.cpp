// Textures: loading the image that the lookup chain (texture_lookup) finds for a name, and the
// upload to OpenGL. An image that is missing or refused leaves the texture on the not-found one.
#include "engine/image/texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/pk3.h"
#include "engine/core/engine_log.h"
#include "engine/core/settings.h"
#include "engine/core/utils.h"
#include "engine/gl/gl_caps.h"
#include "engine/gl/gl_state.h"
#include "engine/image/brightness.h"
#include "engine/image/image_name.h"
#include "engine/image/image_readers.h"
#include "engine/image/texture_lookup.h"

Texture gBlackTexture;
Texture gNotFoundTexture;
float gMaxAnisotropy = 0.0f;

void FreeTexturePixels(Texture& texture) {
  if (!texture.pixels) return;
  delete[] texture.pixels;
  texture.pixels = nullptr;
  texture.hasData = 0;
}

namespace {

// Candidate names are built in buffers of this size; longer names are refused.
constexpr size_t kNameBufferSize = 256;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The position of name's image extension (".tga", ".jpg", ".bmp" in any letter case), or npos.
size_t ImageExtensionAt(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || name.size() - dot != 4) return std::string::npos;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos && dot < slash) return std::string::npos;
  for (const char* known : {".tga", ".jpg", ".bmp"}) {
    if (strcasecmp(name.c_str() + dot, known) == 0) return dot;
  }
  return std::string::npos;
}

// Gives GL the image and a complete mipmap chain that starts from it. Where the driver can
// take the image at its own size, level 0 is the image itself and the driver derives the
// smaller levels from it; otherwise GLU scales it to a size the driver takes and builds
// every level from that, level 0 included. Either way level 0 and the chain agree.
void SpecifyMipmappedImage(GLenum format, int width, int height, const uint8_t* pixels) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const bool sizeAccepted = (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || GlVersionAtLeast(2, 0) ||
                            HasGlExtension("GL_ARB_texture_non_power_of_two");
  const bool driverMipmaps = GlVersionAtLeast(1, 4) || HasGlExtension("GL_SGIS_generate_mipmap");
  if (sizeAccepted && driverMipmaps && width <= maxSize && height <= maxSize) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
  } else {
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format, GL_UNSIGNED_BYTE, pixels);
  }
}

// The driver's maximum anisotropy, except on a software rasterizer: there any anisotropy above
// 1 makes every textured pixel several times dearer, which costs far more frame rate than the
// sharper distant floors are worth.
void SetMaxAnisotropy() {
  if (!HasGlExtension("GL_EXT_texture_filter_anisotropic") && !HasGlExtension("GL_ARB_texture_filter_anisotropic"))
    return;
  if (IsSoftwareRenderer()) gMaxAnisotropy = 1.0f;
  else glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &gMaxAnisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, gMaxAnisotropy);
}

void UseNotFoundTexture(Texture& texture) {
  texture.glName = gNotFoundTexture.glName;
  texture.minAlpha = gNotFoundTexture.minAlpha;
}

// The least alpha of an image's texels; 255 for one without alpha.
uint8_t LeastAlpha(const uint8_t* pixels, size_t texels, int channels) {
  if (channels != 4) return 255;
  uint8_t least = 255;
  for (size_t i = 0; i < texels; ++i) least = std::min(least, pixels[i * 4 + 3]);
  return least;
}

bool RunReader(ImageReader reader, Texture& texture, const char* path) {
  switch (reader) {
    case ImageReader::kJpg: return LoadJpgTexture(texture, path);
    case ImageReader::kTga: return LoadTgaTexture(texture, path);
    case ImageReader::kBmp: return LoadBmpTexture(texture, path);
  }
  return false;
}

// Uploads what a TGA reader left in the texture, or falls back to the not-found texture.
bool TakeTga(Texture& texture, bool read) {
  if (!read || !texture.pixels) {
    UseNotFoundTexture(texture);
    return false;
  }
  UploadTexture(texture);
  texture.hasData = 1;
  return true;
}

bool TakeBmp(Texture& texture, std::unique_ptr<uint8_t[]> pixels, const BmpInfoHeader& info) {
  if (!pixels) {
    UseNotFoundTexture(texture);
    return false;
  }
  delete[] texture.pixels;
  texture.pixels = pixels.release();
  texture.width = info.width;
  texture.height = info.height;
  texture.channels = 3;
  UploadTexture(texture);
  texture.hasData = 1;
  return true;
}

void UploadJpgImage(Texture& texture, std::unique_ptr<ImageData> image);

// An archive member is read into memory, never to a file: at most as long as its reader takes
// for the size its header gives.
bool RunReaderOnMember(ImageReader reader, Texture& texture, const char* member) {
  std::vector<unsigned char> bytes;
  const Pk3HeadLimit headLimit = [reader](const unsigned char* head, size_t size) {
    return LongestImageFileFromHead(reader, head, size);
  };
  if (!ReadPk3MemberBytes(member, kMaxImageFileBytes, bytes, headLimit)) return false;
  if (texture.hasData && reader != ImageReader::kJpg) FreeTexturePixels(texture);
  switch (reader) {
    case ImageReader::kJpg: UploadJpgImage(texture, ReadJpgBytes(bytes.data(), bytes.size(), member)); break;
    case ImageReader::kTga: TakeTga(texture, ReadTgaBytes(texture, bytes.data(), bytes.size(), member)); break;
    case ImageReader::kBmp: {
      BmpInfoHeader info;
      TakeBmp(texture, ReadBmpBytes(bytes.data(), bytes.size(), member, info), info);
      break;
    }
  }
  return true;
}

}  // namespace

bool LoadTexture(Texture& texture, const char* name) {
  if (!name) name = "";
  if (StringContains(name, "/env/")) texture.env = 1;
  if (strlen(name) + 4 >= kNameBufferSize) {
    gEngineLog.WriteEngineLog("Texture name too long: %.64s...", name);
    UseNotFoundTexture(texture);
    texture.missing = 1;
    return false;
  }
  const TextureSource source = FindTextureSource(name);
  if (source.refused) {
    gEngineLog.WriteEngineLog("Image name outside base/ refused: %s", source.where.c_str());
    UseNotFoundTexture(texture);
    texture.missing = 1;
    return false;
  }
  if (source.hasBlock && source.clamp) texture.clamp = 1;
  if (source.kind == TextureSourceKind::kNotFound && !source.named) {
    UseNotFoundTexture(texture);
    if (!source.hasBlock) texture.missing = 1;
    return false;
  }
  if (!source.fromArchive) {
    RunReader(source.reader, texture, source.where.c_str());
    return true;
  }
  if (!RunReaderOnMember(source.reader, texture, source.where.c_str())) {
    UseNotFoundTexture(texture);
    if (!source.hasBlock) texture.missing = 1;
    return false;
  }
  return true;
}

bool LoadTgaTexture(Texture& texture, const char* path) {
  if (texture.hasData) FreeTexturePixels(texture);
  return TakeTga(texture, ReadTgaFile(texture, path));
}

bool LoadBmpTexture(Texture& texture, const char* path) {
  if (texture.hasData) FreeTexturePixels(texture);
  BmpInfoHeader info;
  std::unique_ptr<uint8_t[]> pixels = ReadBmpFile(texture, path, info);
  return TakeBmp(texture, std::move(pixels), info);
}

bool LoadJpgTexture(Texture& texture, const char* path) {
  UploadJpgTexture(texture, path);
  return true;
}

void UploadTexture(Texture& texture) {
  const int channels = texture.channels == 0 ? 3 : texture.channels;
  if (!texture.pixels || texture.width <= 0 || texture.height <= 0 || (channels != 3 && channels != 4)) {
    gEngineLog.WriteEngineLog("Texture upload refused: %dx%d with %d channels", texture.width, texture.height,
                              texture.channels);
    FreeTexturePixels(texture);
    return;
  }
  glGenTextures(1, &texture.glName);
  BindGlTextureToFill(texture.glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  SetMaxAnisotropy();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = texture.clamp ? GL_CLAMP : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (texture.env) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  texture.minAlpha = LeastAlpha(texture.pixels, static_cast<size_t>(texture.width) * texture.height, channels);
  // Alpha images keep their colours exactly: only RGB is brightened.
  if (channels == 3) AdjustBrightness(texture.pixels, texture.width * texture.height * 3, gGamma);
  SpecifyMipmappedImage(channels == 4 ? GL_RGBA : GL_RGB, texture.width, texture.height, texture.pixels);
  delete[] texture.pixels;
  texture.pixels = nullptr;
}

void UploadJpgTexture(Texture& texture, const char* path) { UploadJpgImage(texture, ReadJpgFile(path)); }

namespace {

void UploadJpgImage(Texture& texture, std::unique_ptr<ImageData> image) {
  if (!image) {
    UseNotFoundTexture(texture);
    return;
  }
  // The file's rows run top-down; GL wants the bottom row first: swap them in place.
  const size_t rowSize = static_cast<size_t>(image->width) * 3;
  uint8_t* pixels = image->pixels.get();
  for (int top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels + top * rowSize, pixels + (top + 1) * rowSize, pixels + bottom * rowSize);

  glGenTextures(1, &texture.glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  BindGlTextureToFill(texture.glName);
  AdjustBrightness(pixels, image->width * image->height * 3, gGamma);
  SetMaxAnisotropy();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (texture.env) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  SpecifyMipmappedImage(GL_RGB, image->width, image->height, pixels);
  // Kept for callers that map texture coordinates by the image size.
  texture.width = image->width;
  texture.height = image->height;
}

}  // namespace

std::string ImageNameToLoad(const std::string& name) {
  const size_t dot = ImageExtensionAt(name);
  if (dot == std::string::npos) return name;
  const bool lowerCase = std::none_of(name.begin() + dot, name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  // A name that would leave base/ is not probed: the lookup refuses it.
  if (lowerCase && ImageNameStaysInsideBase(name) && FileExists(name.c_str())) return name;
  return name.substr(0, dot);
}
