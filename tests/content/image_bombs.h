#pragma once
// Image bombs for the reader and texture tests: small files whose headers claim images far
// larger than their bytes, or whose data ends early. Each comes with the format it is
// written in and a part of the refusal the reader logs for it.
#include <cstdint>
#include <vector>

#include "content/content_test_util.h"
#include "tools/lib/image_writers.h"

namespace image_bombs {

using Bytes = std::vector<uint8_t>;

enum class Format { Tga, Bmp, Jpeg };

struct ImageBomb {
  const char* label;
  Format format;
  Bytes bytes;
  const char* reason;  // a part of the logged refusal
};

inline void PutLe(Bytes& b, size_t at, uint32_t v, int count) {
  for (int i = 0; i < count; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where a baseline JPEG's frame header holds the image height (the width follows), or 0.
inline size_t JpegFrameHeightOffset(const Bytes& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  return 0;
}

// A JPEG whose frame header claims width x height, cut to keep bytes.
inline Bytes JpegClaiming(int width, int height, size_t keep) {
  Bytes b = EncodeJpeg(64, 64, PatternImage(64, 64, 3).data(), 90);
  const size_t at = JpegFrameHeightOffset(b);
  if (at == 0) return {};
  b[at] = static_cast<uint8_t>(height >> 8);
  b[at + 1] = static_cast<uint8_t>(height & 0xFF);
  b[at + 2] = static_cast<uint8_t>(width >> 8);
  b[at + 3] = static_cast<uint8_t>(width & 0xFF);
  if (keep < b.size()) b.resize(keep);
  return b;
}

// A run-length TGA of width x height in one colour: a few bytes per 128 pixels.
inline Bytes RunLengthTgaClaiming(int width, int height) {
  Bytes b(18, 0);
  b[2] = 10;
  PutLe(b, 12, static_cast<uint32_t>(width), 2);
  PutLe(b, 14, static_cast<uint32_t>(height), 2);
  b[16] = 32;
  const size_t packets = (static_cast<size_t>(width) * height + 127) / 128;
  for (size_t i = 0; i < packets; ++i) b.insert(b.end(), {0xFF, 10, 20, 30, 255});
  return b;
}

// The 54 bytes of a BMP's headers, claiming width x height, with no pixel data.
inline Bytes BmpHeaderClaiming(int width, int height) {
  Bytes b = EncodeBmp(4, 4, PatternImage(4, 4, 3).data());
  b.resize(54);
  PutLe(b, 18, static_cast<uint32_t>(width), 4);
  PutLe(b, 22, static_cast<uint32_t>(height), 4);
  return b;
}

// A valid small image followed by zeros up to total bytes: a file its header does not describe.
inline Bytes PaddedTo(Bytes b, size_t total) {
  if (b.size() < total) b.resize(total, 0);
  return b;
}

inline Bytes SmallImage(Format format) {
  const Bytes rgb = PatternImage(64, 64, 3);
  switch (format) {
    case Format::Tga: return EncodeTga(64, 64, 3, rgb.data(), false);
    case Format::Bmp: return EncodeBmp(64, 64, rgb.data());
    case Format::Jpeg: return EncodeJpeg(64, 64, rgb.data(), 90);
  }
  return {};
}

inline std::vector<ImageBomb> ImageBombs() {
  return {
      {"bmp_54_bytes_claiming_16384_square", Format::Bmp, BmpHeaderClaiming(16384, 16384), "8192 pixels a side"},
      {"bmp_54_bytes_claiming_4096_square", Format::Bmp, BmpHeaderClaiming(4096, 4096), "pixel data shorter"},
      {"bmp_over_32_million_pixels", Format::Bmp, BmpHeaderClaiming(8000, 8000), "32 million pixels"},
      {"jpeg_2k_claiming_16384_square", Format::Jpeg, JpegClaiming(16384, 16384, 2048), "refused"},
      {"jpeg_2k_claiming_8000_square", Format::Jpeg, JpegClaiming(8000, 8000, 2048), "refused"},
      {"jpeg_cut_claiming_4096_square", Format::Jpeg, JpegClaiming(4096, 4096, 2048), "Premature end"},
      {"tga_run_length_past_the_limit", Format::Tga, RunLengthTgaClaiming(8192, 8192), "32 million pixels"},
      {"tga_wider_than_8192", Format::Tga, RunLengthTgaClaiming(8193, 1), "8192 pixels a side"},
      {"tga_64_square_in_4_mib", Format::Tga, PaddedTo(SmallImage(Format::Tga), 4 << 20), "far longer"},
      {"bmp_64_square_in_4_mib", Format::Bmp, PaddedTo(SmallImage(Format::Bmp), 4 << 20), "far longer"},
      {"jpeg_64_square_in_4_mib", Format::Jpeg, PaddedTo(SmallImage(Format::Jpeg), 4 << 20), "far longer"},
  };
}

// The file extension a bomb of this format is loaded by.
inline const char* ExtensionOf(Format format) {
  switch (format) {
    case Format::Tga: return ".tga";
    case Format::Bmp: return ".bmp";
    case Format::Jpeg: return ".jpg";
  }
  return "";
}

}  // namespace image_bombs
