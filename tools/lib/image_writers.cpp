/*
 * Encodes raw pixel buffers into TGA (plain, run-length and 16-bit), 24-bit BMP and JPEG byte
 * vectors, and writes them out through WriteBytesToFile, which creates the parent folders first.
 * The TGA and BMP encoders swap each pixel from R G B into the files' B G R order and keep rows
 * bottom-first. The JPEG path compresses through libjpeg into memory and flips rows to top-down.
 * CompressJpeg swaps libjpeg's error exit for a longjmp back into itself, so a library error turns
 * into a false return. The Write wrappers only add the file step, and WriteJpeg writes nothing
 * when encoding gave no bytes.
 */
#include "tools/lib/image_writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <jpeglib.h>

namespace {

// Little-endian, low byte first, as TGA and BMP headers store integers; only the low 16 bits of v
// survive.
void PutU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Little-endian 32-bit value written as two 16-bit halves, low half first.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Builds the 18-byte TGA header (1+1+1+5+2+2+2+2+1+1). Type 2 is uncompressed true colour and type
// 10 run-length true colour. The last byte's low bits count alpha bits, and its clear origin bits
// leave rows bottom-first.
std::vector<uint8_t> TgaHeader(int type, int width, int height, int bits, int alphaBits) {
  std::vector<uint8_t> out;
  out.push_back(0);  // no image ID
  out.push_back(0);  // no colour map
  out.push_back(static_cast<uint8_t>(type));
  for (int i = 0; i < 5; ++i) out.push_back(0);  // colour-map fields, unused
  PutU16(out, 0);                                // x origin
  PutU16(out, 0);                                // y origin
  PutU16(out, static_cast<unsigned>(width));
  PutU16(out, static_cast<unsigned>(height));
  out.push_back(static_cast<uint8_t>(bits));
  out.push_back(static_cast<uint8_t>(alphaBits));  // origin bottom left
  return out;
}

// One pixel as the file stores it: B G R (A).
void PutTgaPixel(std::vector<uint8_t>& out, const uint8_t* p, int channels) {
  out.push_back(p[2]);
  out.push_back(p[1]);
  out.push_back(p[0]);
  if (channels == 4) out.push_back(p[3]);
}

// base must stay the first member, because OnJpegError casts the jpeg_error_mgr pointer held in
// info.err back to the whole struct to reach jump.
struct JpegErrors {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would end the process, with a jump back to the
// setjmp in CompressJpeg.
[[noreturn]] void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Left by longjmp on a library error: nothing with a destructor lives in this frame.
bool CompressJpeg(int width, int height, const uint8_t* rgb, int quality, unsigned char** out, unsigned long* outSize) {
  jpeg_compress_struct info;
  JpegErrors errors;
  memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  // setjmp returns 0 on the first pass and 1 when OnJpegError jumps back. Any buffer already made
  // by jpeg_mem_dest stays in *out for the caller to free.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // The library allocates and grows the output buffer itself, then leaves its address in *out and
  // its length in *outSize.
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline-compatible quantisation tables, keeping their entries within 1..255.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t rowSize = static_cast<size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    // JPEG rows run top-down; the image is given bottom row first.
    JSAMPROW row = const_cast<uint8_t*>(rgb + (info.image_height - 1 - info.next_scanline) * rowSize);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// Picks type 10 or 2, 8 bits per channel, and 8 attribute bits only when there is an alpha
// channel. The pixel count is computed in size_t.
std::vector<uint8_t> EncodeTga(int width, int height, int channels, const uint8_t* pixels, bool runLength) {
  std::vector<uint8_t> out = TgaHeader(runLength ? 10 : 2, width, height, channels * 8, channels == 4 ? 8 : 0);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!runLength) {
    for (size_t i = 0; i < count; ++i) PutTgaPixel(out, pixels + i * channels, channels);
    return out;
  }
  // Compares every channel of two pixels byte for byte, alpha included.
  auto same = [&](size_t a, size_t b) { return memcmp(pixels + a * channels, pixels + b * channels, channels) == 0; };
  size_t i = 0;
  while (i < count) {
    // A run of equal pixels (up to 128) becomes one run packet.
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run > 1) {
      // A run header has its high bit set and holds count minus one in the low seven bits, so 127
      // + run gives 129 for a run of 2 and 255 for a run of 128.
      out.push_back(static_cast<uint8_t>(127 + run));
      PutTgaPixel(out, pixels + i * channels, channels);
      i += run;
      continue;
    }
    // Otherwise literal pixels up to the next run of two or more.
    size_t literal = 1;
    // The literal grows until the next two pixels are equal, up to 128 pixels or the end. For A B
    // C C it takes A and B, stops because the two Cs match, and they then become a run.
    while (i + literal < count && literal < 128 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
      ++literal;
    // A raw packet header has its high bit clear and holds count minus one.
    out.push_back(static_cast<uint8_t>(literal - 1));
    for (size_t k = 0; k < literal; ++k) PutTgaPixel(out, pixels + (i + k) * channels, channels);
    i += literal;
  }
  return out;
}

// Each 16-bit value is written low byte first, unchanged, with zero attribute bits.
std::vector<uint8_t> EncodeTga16(int width, int height, const uint16_t* pixels) {
  std::vector<uint8_t> out = TgaHeader(2, width, height, 16, 0);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) PutU16(out, pixels[i]);
  return out;
}

std::vector<uint8_t> EncodeBmp(int width, int height, const uint8_t* rgb) {
  const size_t rowSize = static_cast<size_t>(width) * 3;
  // Rounds the row up to a multiple of four bytes: 5 pixels give 15 bytes, a stride of 16 and one
  // pad byte.
  const size_t stride = (rowSize + 3) & ~static_cast<size_t>(3);
  const uint32_t imageSize = static_cast<uint32_t>(stride * static_cast<size_t>(height));
  std::vector<uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header.
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, 54 + imageSize);  // file size
  PutU32(out, 0);               // reserved
  PutU32(out, 54);              // pixel data offset
  PutU32(out, 40);              // info header size
  PutU32(out, static_cast<uint32_t>(width));
  // A positive height marks bottom-up rows, so the bottom-first buffer is copied in its own order.
  PutU32(out, static_cast<uint32_t>(height));
  PutU16(out, 1);   // planes
  PutU16(out, 24);  // bits per pixel
  PutU32(out, 0);   // no compression
  PutU32(out, imageSize);
  PutU32(out, 2835);  // 72 dpi
  PutU32(out, 2835);
  // Colours used and important colours, both 0 for a 24-bit image.
  PutU32(out, 0);
  PutU32(out, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgb + static_cast<size_t>(y) * rowSize;
    for (int x = 0; x < width; ++x) {
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (size_t pad = rowSize; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> EncodeJpeg(int width, int height, const uint8_t* rgb, int quality) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  // Zero or negative sizes skip compression and return an empty vector.
  if (width > 0 && height > 0 && CompressJpeg(width, height, rgb, quality, &buffer, &size))
    out.assign(buffer, buffer + size);
  // Releases the buffer libjpeg allocated, including after a failed compression; it is still
  // nullptr when nothing was allocated.
  free(buffer);
  return out;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  // The error_code overload keeps a failed create from throwing; fopen below then reports the
  // failure.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  // Empty input makes an empty file and counts as written. fclose is still checked because
  // flushing buffered bytes can fail there.
  const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

bool WriteTga(const std::string& path, int width, int height, int channels, const uint8_t* pixels, bool runLength) {
  return WriteBytesToFile(path, EncodeTga(width, height, channels, pixels, runLength));
}

bool WriteBmp(const std::string& path, int width, int height, const uint8_t* rgb) {
  return WriteBytesToFile(path, EncodeBmp(width, height, rgb));
}

bool WriteJpeg(const std::string& path, int width, int height, const uint8_t* rgb, int quality) {
  const std::vector<uint8_t> bytes = EncodeJpeg(width, height, rgb, quality);
  // An empty vector means encoding failed or the size was zero, and then no file is created.
  return !bytes.empty() && WriteBytesToFile(path, bytes);
}
