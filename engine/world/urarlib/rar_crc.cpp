/*
 * Builds the reflected CRC-32 table (polynomial 0xEDB88320) and folds bytes into a running CRC
 * with it; InitRarCrcTable must run first, and RarCrc32 inverts neither start nor result.
 */
#include "engine/world/urarlib/rar_crc.h"

uint32_t gRarCrcTable[256];

void InitRarCrcTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int round = 0; round < 8; ++round) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    gRarCrcTable[i] = c;
  }
}

uint32_t RarCrc32(uint32_t start, const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = start;
  // Length 0 returns start unchanged.
  for (size_t i = 0; i < length; ++i) crc = gRarCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}
