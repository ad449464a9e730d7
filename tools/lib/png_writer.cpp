/*
 * Encodes RGB pixels as a PNG by hand with zlib. The rows are Sub-filtered and deflated together
 * into one IDAT chunk, which sits between the signature with IHDR and the closing IEND. PutChunk
 * adds the length and CRC that each chunk needs.
 */
#include "tools/lib/png_writer.h"

#include <zlib.h>

#include "tools/lib/image_writers.h"

namespace {

void PutU32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length, hence the start at typeAt; for IEND
  // it is the CRC of the four type bytes alone.
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutU32BigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0 || !rgb) return {};
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> filtered;
  filtered.reserve((stride + 1) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgb + stride * y;
    filtered.push_back(1);  // Sub: each byte minus the same channel of the pixel to its left
    // Differences wrap in uint8_t, so a byte of 10 after 250 is stored as 16; the first pixel of
    // each row is kept as it is.
    for (size_t i = 0; i < stride; ++i) filtered.push_back(static_cast<uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  // compress2 emits a zlib stream with its header and checksum, as IDAT needs; compressBound sizes
  // the buffer so that only a zlib error can fail here.
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32BigEndian(header, static_cast<uint32_t>(width));
  PutU32BigEndian(header, static_cast<uint32_t>(height));
  // The header's data is 13 bytes: width, height and these five flags.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
  const std::vector<uint8_t> bytes = EncodePng(width, height, rgb);
  // Bad arguments or a failed compression give empty bytes, so nothing is written and the result
  // is false.
  return !bytes.empty() && WriteBytesToFile(path, bytes);
}
