#pragma once
// One OpenGL texture made from a TGA, BMP or JPEG image, found by name through files,
// shader scripts and the pk3 archive. Held by value; never cached; the GL name is not deleted.
#include <cstdint>
#include <memory>
#include <string>

struct Texture {
  uint32_t glName = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;       // bytes per pixel of pixels: 3 or 4 (0 counts as 3)
  uint8_t* pixels = nullptr;  // owned until the upload; allocate with new uint8_t[]
  uint8_t clamp = 0;          // GL_CLAMP on both axes
  uint8_t env = 0;            // GL_CLAMP_TO_EDGE on both axes
  uint8_t missing = 0;        // the lookup failed for a name without a shader block
  uint8_t hasData = 0;        // a TGA or BMP image was uploaded into this object

  Texture() = default;
  ~Texture();                     // frees pixels still held; leaves the GL name alone
  Texture(const Texture& other);  // copies share the GL name, never the pixels
  Texture& operator=(const Texture& other);
};

// A decoded image as the readers return it.
struct ImageData {
  int channels = 0;  // TGA: bytes per pixel; JPEG: the row size in bytes
  int width = 0;
  int height = 0;
  std::unique_ptr<uint8_t[]> pixels;  // height rows
};

extern Texture gBlackTexture;
extern Texture gNotFoundTexture;
// The anisotropy the last upload asked for: the driver's maximum, or 1 on a software rasterizer.
extern float gMaxAnisotropy;

// Finds the image for name (extension in the name, files on disk, the shader scripts, the
// pk3 archive) and uploads it. False when the texture fell back to gNotFoundTexture's name.
bool LoadTexture(Texture& texture, const char* name);
// Skins and shader scripts name images with an extension that is often not the one on disk
// (skin.jpg beside skin.tga), or in capitals, which LoadTexture does not take for an extension.
// Such a name comes back without its extension, so that LoadTexture tries every image
// extension, the shader scripts and the archive in turn; a lower-case name of a file that
// exists, and every other name, comes back as it is.
std::string ImageNameToLoad(const std::string& name);
// The readers of one format: a file that is missing or refused (too large, cut short, not of
// the format) is logged by name and leaves the texture on gNotFoundTexture's name.
bool LoadTgaTexture(Texture& texture, const char* path);
bool LoadBmpTexture(Texture& texture, const char* path);
bool LoadJpgTexture(Texture& texture, const char* path);
// Makes the mipmapped GL texture from width, height, channels and pixels, then frees pixels.
void UploadTexture(Texture& texture);
void UploadJpgTexture(Texture& texture, const char* path);
void FreeTexturePixels(Texture& texture);
