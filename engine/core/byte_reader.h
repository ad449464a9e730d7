#pragma once
// Little-endian fields of the binary model and image files, read without alignment assumptions,
// and the bounds test that every count and offset from such a file passes before it is used.
#include <cstdint>
#include <cstring>

namespace byte_reader {

inline uint16_t Uint16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline int16_t Int16At(const uint8_t* p) {
  const uint16_t v = Uint16At(p);
  int16_t result;
  memcpy(&result, &v, sizeof result);
  return result;
}

inline int32_t Int32At(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  int32_t result;
  memcpy(&result, &v, sizeof result);
  return result;
}

inline float FloatAt(const uint8_t* p) {
  const int32_t bits = Int32At(p);
  float result;
  memcpy(&result, &bits, sizeof result);
  return result;
}

// True when count records of recordSize bytes starting at start lie inside [0, end).
inline bool BlockFits(int64_t start, int64_t count, int64_t recordSize, int64_t end) {
  if (start < 0 || count < 0 || start > end) return false;
  return count <= (end - start) / recordSize;
}

}  // namespace byte_reader
