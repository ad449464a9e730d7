// The size limits that every image reader applies to a header before it allocates, and the
// longest file that an image of a given size can be stored in.
#include "engine/image/image_readers.h"

#include "engine/core/byte_reader.h"

const char* CheckImageSize(long long width, long long height) {
  if (width <= 0 || height <= 0) return "width or height not positive";
  if (width > kMaxImageSide || height > kMaxImageSide) return "image larger than 8192 pixels a side";
  if (width * height > kMaxImagePixels) return "image larger than 32 million pixels";
  return nullptr;
}

size_t LongestImageFile(long long width, long long height, int bytesPerPixel) {
  if (CheckImageSize(width, height) || bytesPerPixel <= 0) return kImageFileSlack;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel) +
         kImageFileSlack;
}

const char* CheckImageFileLength(size_t fileSize, long long width, long long height, int bytesPerPixel) {
  if (fileSize > LongestImageFile(width, height, bytesPerPixel)) return "file far longer than its image";
  return nullptr;
}

namespace {

using byte_reader::Int32At;
using byte_reader::Uint16At;

// A TGA's header: its size and depth, and a run-length image's worst case of one packet byte
// for every pixel.
size_t LongestTga(const uint8_t* head, size_t size) {
  if (size < 18) return kMaxImageFileBytes;
  const int bytes = head[16] / 8;
  const int perPixel = head[2] == 10 ? bytes + 1 : bytes;
  return LongestImageFile(Uint16At(head + 12), Uint16At(head + 14), perPixel);
}

// A BMP's info header: rows of three bytes a pixel, padded to four bytes, so at most four.
size_t LongestBmp(const uint8_t* head, size_t size) {
  if (size < 26) return kMaxImageFileBytes;
  return LongestImageFile(Int32At(head + 18), Int32At(head + 22), 4);
}

// A JPEG's frame header, found by walking the marker segments from the start of the file.
size_t LongestJpeg(const uint8_t* head, size_t size) {
  if (size < 4 || head[0] != 0xFF || head[1] != 0xD8) return kMaxImageFileBytes;
  size_t at = 2;
  while (at + 4 <= size) {
    if (head[at] != 0xFF) return kMaxImageFileBytes;
    const uint8_t marker = head[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const size_t length = static_cast<size_t>(head[at + 2]) << 8 | head[at + 3];
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > size) return kMaxImageFileBytes;
      const int height = static_cast<int>(head[at + 5]) << 8 | head[at + 6];
      const int width = static_cast<int>(head[at + 7]) << 8 | head[at + 8];
      return LongestImageFile(width, height, kJpegBytesPerPixel);
    }
    if (length < 2) return kMaxImageFileBytes;
    at += 2 + length;
  }
  return kMaxImageFileBytes;
}

}  // namespace

size_t LongestImageFileFromHead(ImageReader reader, const uint8_t* head, size_t size) {
  if (!head) return kMaxImageFileBytes;
  switch (reader) {
    case ImageReader::kTga: return LongestTga(head, size);
    case ImageReader::kBmp: return LongestBmp(head, size);
    case ImageReader::kJpg: return LongestJpeg(head, size);
  }
  return kMaxImageFileBytes;
}
