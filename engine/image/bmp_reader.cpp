// BMP reader: 24-bit images, rows bottom-up as stored. The pixel data is taken as one block
// of width x height x 3 bytes from the pixel-data offset; row padding stays in it. A file
// whose pixel data is shorter than that block is refused.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/byte_reader.h"
#include "engine/core/engine_log.h"
#include "engine/image/image_readers.h"
#include "platform/files.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

using byte_reader::Int32At;
using byte_reader::Uint16At;

uint32_t ReadU32(const uint8_t* p) { return static_cast<uint32_t>(Int32At(p)); }

void ReadInfoHeader(const uint8_t* p, BmpInfoHeader& info) {
  info.size = ReadU32(p);
  info.width = Int32At(p + 4);
  info.height = Int32At(p + 8);
  info.planes = Uint16At(p + 12);
  info.bitCount = Uint16At(p + 14);
  info.compression = ReadU32(p + 16);
  info.imageSize = ReadU32(p + 20);
  info.xPelsPerMeter = Int32At(p + 24);
  info.yPelsPerMeter = Int32At(p + 28);
  info.colorsUsed = ReadU32(p + 32);
  info.colorsImportant = ReadU32(p + 36);
}

}  // namespace

std::unique_ptr<uint8_t[]> DecodeBmp(const uint8_t* data, size_t size, BmpInfoHeader& info, const char** error) {
  const char* ignored = nullptr;
  if (!error) error = &ignored;
  if (!data || size < kFileHeaderSize + kInfoHeaderSize) {
    *error = "file shorter than its headers";
    return nullptr;
  }
  if (Uint16At(data) != 0x4D42) {
    *error = "not a BMP file (no \"BM\")";
    return nullptr;
  }
  const uint32_t pixelOffset = ReadU32(data + 10);
  ReadInfoHeader(data + kFileHeaderSize, info);
  // Top-down images (negative height) and empty ones are not supported.
  if (info.width <= 0 || info.height <= 0) {
    *error = "width or height not positive";
    return nullptr;
  }
  if (const char* tooLarge = CheckImageSize(info.width, info.height)) {
    *error = tooLarge;
    return nullptr;
  }
  // Rows of three bytes a pixel, padded to four bytes: never more than four bytes a pixel.
  if (const char* tooLong = CheckImageFileLength(size, info.width, info.height, 4)) {
    *error = tooLong;
    return nullptr;
  }
  if (pixelOffset > size) {
    *error = "pixel data offset beyond the end of the file";
    return nullptr;
  }
  // The block is sized from the image's own size, whatever the header's image-size field
  // says; the file must hold all of it before anything is allocated.
  const size_t bufferSize = static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 3;
  if (size - pixelOffset < bufferSize) {
    *error = "pixel data shorter than the image";
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[bufferSize]);
  memcpy(pixels.get(), data + pixelOffset, bufferSize);
  for (size_t i = 0; i + 2 < bufferSize; i += 3) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

std::unique_ptr<uint8_t[]> ReadBmpFile(Texture& texture, const char* path, BmpInfoHeader& info) {
  std::vector<unsigned char> bytes;
  if (!path || !platform::ReadWholeFile(path, bytes)) {
    gEngineLog.WriteEngineLog("BMP file %s could not be read", path ? path : "");
    return nullptr;
  }
  return ReadBmpBytes(bytes.data(), bytes.size(), path, info);
}

std::unique_ptr<uint8_t[]> ReadBmpBytes(const uint8_t* data, size_t size, const char* name, BmpInfoHeader& info) {
  const char* error = nullptr;
  std::unique_ptr<uint8_t[]> pixels = DecodeBmp(data, size, info, &error);
  if (!pixels) gEngineLog.WriteEngineLog("BMP file %s refused: %s", name ? name : "", error);
  return pixels;
}
