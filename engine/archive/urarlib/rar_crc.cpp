#include "engine/archive/urarlib/rar_crc.h"

uint32_t gRarCrcTable[256];

namespace {
// The same CRC eight bytes at a time: slice k holds the CRC of a byte followed by k zero
// bytes, so long buffers (every extracted member is checked) cost a fraction of the time.
uint32_t gCrcSlices[8][256];
}  // namespace

void InitRarCrcTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int round = 0; round < 8; ++round) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    gRarCrcTable[i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = gRarCrcTable[i];
    gCrcSlices[0][i] = c;
    for (int k = 1; k < 8; ++k) {
      c = gRarCrcTable[c & 0xFF] ^ (c >> 8);
      gCrcSlices[k][i] = c;
    }
  }
}

uint32_t RarCrc32(uint32_t start, const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = start;
  while (length >= 8) {
    const uint32_t low = crc ^ (uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                                (uint32_t(bytes[3]) << 24));
    const uint32_t high =
        uint32_t(bytes[4]) | (uint32_t(bytes[5]) << 8) | (uint32_t(bytes[6]) << 16) | (uint32_t(bytes[7]) << 24);
    crc = gCrcSlices[7][low & 0xFF] ^ gCrcSlices[6][(low >> 8) & 0xFF] ^ gCrcSlices[5][(low >> 16) & 0xFF] ^
          gCrcSlices[4][low >> 24] ^ gCrcSlices[3][high & 0xFF] ^ gCrcSlices[2][(high >> 8) & 0xFF] ^
          gCrcSlices[1][(high >> 16) & 0xFF] ^ gCrcSlices[0][high >> 24];
    bytes += 8;
    length -= 8;
  }
  for (size_t i = 0; i < length; ++i) crc = gRarCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}
