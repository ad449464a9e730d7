#pragma once
// The TGA, BMP and JPEG readers. Each file is read whole and decoded in one pass over its
// bytes; the Decode functions take the bytes, so they can be tried on anything.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/image/texture_lookup.h"
#include "engine/image/texture_record.h"

// The largest image the readers take: at most this many pixels a side and in all. Bigger
// images are refused from their headers, before any pixel memory is allocated, so that a
// small file cannot make the program allocate gigabytes.
constexpr int kMaxImageSide = 8192;
constexpr long long kMaxImagePixels = 32000000;

// Null when width x height is an image size the readers take, else why not.
const char* CheckImageSize(long long width, long long height);

// A file may hold this much beyond what its pixels need (a TGA's ID, extension area and
// footer, a BMP's palette or masks, a JPEG's tables and metadata). A file longer than that is
// refused: its header does not describe it, and reading it would only cost memory.
constexpr size_t kImageFileSlack = 1u << 20;
// A JPEG's pixels take at most twice their raw size, even at the highest quality.
constexpr int kJpegBytesPerPixel = 6;
// The longest image file any reader takes: the largest image, stored in its costliest form.
constexpr size_t kMaxImageFileBytes = static_cast<size_t>(kMaxImagePixels) * kJpegBytesPerPixel + kImageFileSlack;
// The longest file an image of width x height can take at bytesPerPixel file bytes a pixel.
size_t LongestImageFile(long long width, long long height, int bytesPerPixel);
// Null when fileSize fits that, else why not.
const char* CheckImageFileLength(size_t fileSize, long long width, long long height, int bytesPerPixel);
// The longest file the reader takes, judged from the first bytes of a file (its header);
// kMaxImageFileBytes when they do not tell. Lets an archive member be refused before it is
// inflated whole.
size_t LongestImageFileFromHead(ImageReader reader, const uint8_t* head, size_t size);

// TGA: uncompressed (24/32-bit, and 16-bit as RGB) and run-length (24/32-bit) true colour.
// Rows stay in file order; pixels come out R G B (A). On failure *error says why.
bool DecodeTga(const uint8_t* data, size_t size, ImageData& image, const char** error);
bool ReadTgaFile(Texture& texture, const char* path);
// The same on bytes already in memory (an archive member); name is logged with a refusal.
bool ReadTgaBytes(Texture& texture, const uint8_t* data, size_t size, const char* name);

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
std::unique_ptr<uint8_t[]> ReadBmpBytes(const uint8_t* data, size_t size, const char* name, BmpInfoHeader& info);

// JPEG: decoded to RGB, rows top-down; channels holds the row size in bytes. Data that ends
// before the last row is an error, not an image padded to its size.
std::unique_ptr<ImageData> DecodeJpeg(const uint8_t* data, size_t size, char* error, size_t errorSize);
// A file that cannot be read shows "Unable to load JPG File!"; one that cannot be decoded is logged.
std::unique_ptr<ImageData> ReadJpgFile(const char* path);
std::unique_ptr<ImageData> ReadJpgBytes(const uint8_t* data, size_t size, const char* name);
