// TGA reader: true-colour images, uncompressed (type 2 and anything else that is not
// run-length) and run-length encoded (type 10).
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/byte_reader.h"
#include "engine/core/engine_log.h"
#include "engine/image/image_readers.h"
#include "platform/files.h"

namespace {

// Header layout as read below: ID length at byte 0, image type at 2, width at 12, height at 14,
// bits per pixel at 16.
constexpr size_t kHeaderSize = 18;
constexpr int kRunLengthTrueColour = 10;

using byte_reader::Uint16At;

// File pixels are B G R (A); the engine wants R G B (A).
void StorePixel(const uint8_t* from, uint8_t* to, size_t bytesPerPixel) {
  to[0] = from[2];
  to[1] = from[1];
  to[2] = from[0];
  if (bytesPerPixel == 4) to[3] = from[3];
}

// A packet header below 128 is followed by header + 1 literal pixels; a header from 128 up is
// followed by one pixel, repeated header - 127 times. For 1000 pixels of 3 bytes the early check
// needs at least 8 packets of 4 bytes, that is 32 bytes.
bool DecodeRunLength(const uint8_t* data, size_t size, size_t bytesPerPixel, size_t pixelCount, uint8_t* out,
                     const char** error) {
  // Every packet holds at most 128 pixels in 1 + bytesPerPixel bytes: a file shorter than
  // that for the whole image cannot be complete, and is refused before the work starts.
  if ((pixelCount + 127) / 128 * (1 + bytesPerPixel) > size) {
    *error = "run-length data too short for the image size";
    return false;
  }
  size_t at = 0;
  size_t produced = 0;
  while (produced < pixelCount) {
    // Each packet needs at least its header byte.
    if (at >= size) {
      *error = "run-length data ends early";
      return false;
    }
    const uint8_t header = data[at++];
    // A packet that runs past the last pixel is clipped to the image.
    const size_t count = std::min<size_t>(header < 128 ? header + 1u : header - 127u, pixelCount - produced);
    // A run header of 200 asks for 73 pixels; with 10 left to fill, count is 10.
    if (header < 128) {
      // at never exceeds size here, so size - at does not wrap.
      if (count * bytesPerPixel > size - at) {
        *error = "run-length data ends early";
        return false;
      }
      for (size_t i = 0; i < count; ++i, at += bytesPerPixel, ++produced)
        StorePixel(data + at, out + produced * bytesPerPixel, bytesPerPixel);
    } else {
      if (bytesPerPixel > size - at) {
        *error = "run-length data ends early";
        return false;
      }
      for (size_t i = 0; i < count; ++i, ++produced)
        StorePixel(data + at, out + produced * bytesPerPixel, bytesPerPixel);
      // The run's one pixel is read once, so at moves past it once.
      at += bytesPerPixel;
    }
  }
  return true;
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, ImageData& image, const char** error) {
  const char* ignored = nullptr;
  // Lets callers pass a null error pointer.
  if (!error) error = &ignored;
  if (!data || size < kHeaderSize) {
    *error = "file shorter than the header";
    return false;
  }
  const size_t idLength = data[0];
  const int type = data[2];
  const int width = Uint16At(data + 12);
  const int height = Uint16At(data + 14);
  const int bits = data[16];
  if (width == 0 || height == 0) {
    *error = "zero width or height";
    return false;
  }
  if (const char* tooLarge = CheckImageSize(width, height)) {
    *error = tooLarge;
    return false;
  }
  // The image ID, up to 255 bytes, lies between the header and the pixels and is skipped.
  if (kHeaderSize + idLength > size) {
    *error = "file ends inside the image ID";
    return false;
  }
  const uint8_t* body = data + kHeaderSize + idLength;
  const size_t bodySize = size - kHeaderSize - idLength;
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);

  // A run-length image takes at most one packet byte more than its pixels, each pixel.
  const bool runLength = type == kRunLengthTrueColour;
  if (bits == 16 || bits == 24 || bits == 32) {
    // For other bit depths this check is skipped; those images are refused below.
    if (const char* tooLong = CheckImageFileLength(size, width, height, bits / 8 + (runLength ? 1 : 0))) {
      *error = tooLong;
      return false;
    }
  }
  size_t bytesPerPixel = 0;
  std::unique_ptr<uint8_t[]> pixels;
  if (runLength) {
    if (bits != 24 && bits != 32) {
      *error = "run-length images must have 24 or 32 bits per pixel";
      return false;
    }
    bytesPerPixel = bits / 8;
    pixels.reset(new uint8_t[pixelCount * bytesPerPixel]);
    if (!DecodeRunLength(body, bodySize, bytesPerPixel, pixelCount, pixels.get(), error)) return false;
  } else if (bits == 24 || bits == 32) {
    bytesPerPixel = bits / 8;
    // Bytes after the pixel data are ignored.
    if (pixelCount * bytesPerPixel > bodySize) {
      *error = "pixel data too short for the image size";
      return false;
    }
    pixels.reset(new uint8_t[pixelCount * bytesPerPixel]);
    // Rows keep the file's order: the descriptor byte at offset 17 is not read.
    for (size_t i = 0; i < pixelCount; ++i)
      StorePixel(body + i * bytesPerPixel, pixels.get() + i * bytesPerPixel, bytesPerPixel);
  } else if (bits == 16) {
    if (pixelCount * 2 > bodySize) {
      *error = "pixel data too short for the image size";
      return false;
    }
    // X1R5G5B5: five bits a channel, the top bit ignored, widened by x8.
    bytesPerPixel = 3;
    pixels.reset(new uint8_t[pixelCount * 3]);
    for (size_t i = 0; i < pixelCount; ++i) {
      const uint16_t v = Uint16At(body + i * 2);
      uint8_t* to = pixels.get() + i * 3;
      // The largest field, 31, becomes 248, so 16-bit white is stored as 248, 248, 248.
      to[0] = static_cast<uint8_t>(((v >> 10) & 31) * 8);
      to[1] = static_cast<uint8_t>(((v >> 5) & 31) * 8);
      to[2] = static_cast<uint8_t>((v & 31) * 8);
    }
  } else {
    *error = "unsupported bits per pixel";
    return false;
  }
  // Until here the image is left untouched, so a refused file changes nothing in it.
  image.channels = static_cast<int>(bytesPerPixel);
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return true;
}

bool ReadTgaFile(Texture& texture, const char* path) {
  std::vector<unsigned char> bytes;
  if (!path || !platform::ReadWholeFile(path, bytes)) {
    // A null path is logged with an empty name.
    gEngineLog.WriteEngineLog("TGA file %s could not be read", path ? path : "");
    return false;
  }
  return ReadTgaBytes(texture, bytes.data(), bytes.size(), path);
}

bool ReadTgaBytes(Texture& texture, const uint8_t* data, size_t size, const char* name) {
  ImageData image;
  const char* error = "";
  // On failure the texture keeps its earlier pixels and size.
  if (!DecodeTga(data, size, image, &error)) {
    gEngineLog.WriteEngineLog("TGA file %s refused: %s", name ? name : "", error);
    return false;
  }
  // The old buffer is freed before the new one is taken over; after the release the texture owns
  // the pixels, which UploadTexture or the destructor frees.
  delete[] texture.pixels;
  texture.width = image.width;
  texture.height = image.height;
  texture.channels = image.channels;
  texture.pixels = image.pixels.release();
  return true;
}
