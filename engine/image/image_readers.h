#pragma once
// The TGA, BMP and JPEG readers. Each file is read whole and decoded in one pass over its
// bytes; the Decode functions take the bytes, so they can be tried on anything.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/image/texture.h"

// The largest image the readers take: at most this many pixels a side and in all. Bigger
// images are refused from their headers, before any pixel memory is allocated, so that a
// small file cannot make the program allocate gigabytes.
constexpr int kMaxImageSide = 8192;
constexpr long long kMaxImagePixels = 32000000;

// Null when width x height is an image size the readers take, else why not.
const char* CheckImageSize(long long width, long long height);

// TGA: uncompressed (24/32-bit, and 16-bit as RGB) and run-length (24/32-bit) true colour.
// Rows stay in file order; pixels come out R G B (A). On failure *error says why.
bool DecodeTga(const uint8_t* data, size_t size, ImageData& image, const char** error);
bool ReadTgaFile(Texture& texture, const char* path);

// The 40-byte BMP info header, as stored.
struct BmpInfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
};

// BMP: 24-bit rows as stored (bottom-up), R G B. Returns width x height x 3 bytes.
std::unique_ptr<uint8_t[]> DecodeBmp(const uint8_t* data, size_t size, BmpInfoHeader& info, const char** error);
std::unique_ptr<uint8_t[]> ReadBmpFile(Texture& texture, const char* path, BmpInfoHeader& info);

// JPEG: decoded to RGB, rows top-down; channels holds the row size in bytes. Data that ends
// before the last row is an error, not an image padded to its size.
std::unique_ptr<ImageData> DecodeJpeg(const uint8_t* data, size_t size, char* error, size_t errorSize);
// A file that cannot be read shows "Unable to load JPG File!"; one that cannot be decoded is logged.
std::unique_ptr<ImageData> ReadJpgFile(const char* path);
