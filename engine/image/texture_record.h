#pragma once
// The records of an image: a texture object as the program holds it, and a decoded image as the
// readers return it.
#include <cstdint>
#include <memory>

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
  uint8_t minAlpha = 255;     // the least alpha of the uploaded texels: 255 without an alpha channel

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
