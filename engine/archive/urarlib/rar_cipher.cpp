/*
 * Implements the RAR 2.0 block cipher over state kept in file-level globals: four key words and a
 * byte substitution table. SetRarPassword resets the key words, shuffles a copy of the initial
 * table with the password, then encrypts the password to move the keys on. After that each 16-byte
 * block is processed in stream order and feeds its ciphertext back into the keys. ClearRarKeys
 * wipes the state, so a password must be set again before the next member, and only one stream can
 * be in progress at a time.
 */
#include "engine/archive/urarlib/rar_cipher.h"

#include <cstring>

#include "engine/archive/urarlib/rar_crc.h"

namespace {

const uint8_t kInitialSubstTable[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,  232, 1,   177, 233, 14,  88,
    219, 25,  223, 195, 244, 90,  87,  239, 153, 137, 255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,
    217, 230, 86,  6,   71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235, 107, 250,
    75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,  158, 124, 247, 187, 89,  214, 141, 47,
    121, 228, 61,  130, 213, 194, 174, 251, 97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245,
    63,  11,  164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,  207, 120, 189, 210,
    8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,   122, 38,  155, 170, 69,  172, 252, 238, 39,  134,
    59,  128, 236, 27,  240, 80,  131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,  118, 26,  102, 12,  50,  132,
    22,  191, 136, 111, 162, 179, 45,  4,   148, 108, 161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241,
    181, 190, 77,  225, 0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,  116, 184,
    160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84};

uint32_t gKey[4];
uint8_t gSubstTable[256];

// Called only with 11 and 17; bits must stay within 1..31, since a shift by 32 is undefined.
inline uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

inline uint32_t Substitute(uint32_t t) {
  return uint32_t(gSubstTable[t & 0xFF]) | (uint32_t(gSubstTable[(t >> 8) & 0xFF]) << 8) |
         (uint32_t(gSubstTable[(t >> 16) & 0xFF]) << 16) | (uint32_t(gSubstTable[(t >> 24) & 0xFF]) << 24);
}

// Little-endian whatever the host.
inline uint32_t LoadWord(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The 32 rounds of either direction: decryption takes the round keys in reverse order.
void CipherRounds(uint8_t* block, bool decrypt) {
  uint32_t p = LoadWord(block) ^ gKey[0];
  uint32_t q = LoadWord(block + 4) ^ gKey[1];
  uint32_t r = LoadWord(block + 8) ^ gKey[2];
  uint32_t s = LoadWord(block + 12) ^ gKey[3];
  for (int round = 0; round < 32; ++round) {
    // Round r takes key word r & 3; decryption takes 31 - r, so its first round uses gKey[3], the
    // word encryption used last.
    const uint32_t key = gKey[(decrypt ? 31 - round : round) & 3];
    const uint32_t tp = p ^ Substitute((r + RotateLeft(s, 11)) ^ key);
    const uint32_t tq = q ^ Substitute((s ^ RotateLeft(r, 17)) + key);
    p = r;
    q = s;
    r = tp;
    s = tq;
  }
  // The halves come out swapped and XORed with the key words again, matching the whitening at the
  // start.
  StoreWord(block, r ^ gKey[0]);
  StoreWord(block + 4, s ^ gKey[1]);
  StoreWord(block + 8, p ^ gKey[2]);
  StoreWord(block + 12, q ^ gKey[3]);
}

}  // namespace

void WipeSecret(void* data, unsigned long size) {
  // A volatile pointer keeps every store: the buffer is about to die, and an optimiser
  // would otherwise drop a plain memset as dead.
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  while (size--) *p++ = 0;
}

void UpdateRar20Keys(const uint8_t* block) {
  for (int i = 0; i < 16; i += 4) {
    // Byte i of the block is folded into key word i % 4 through the CRC table.
    gKey[0] ^= gRarCrcTable[block[i]];
    gKey[1] ^= gRarCrcTable[block[i + 1]];
    gKey[2] ^= gRarCrcTable[block[i + 2]];
    gKey[3] ^= gRarCrcTable[block[i + 3]];
  }
}

void EncryptRar20Block(uint8_t* block) {
  CipherRounds(block, false);
  UpdateRar20Keys(block);
}

void DecryptRar20Block(uint8_t* block) {
  // The keys move on with the protected bytes, so keep them before they are replaced.
  uint8_t input[16];
  // Both directions update the keys from the ciphertext: encryption after its rounds, decryption
  // from this copy.
  std::memcpy(input, block, 16);
  CipherRounds(block, true);
  UpdateRar20Keys(input);
}

void SetRarPassword(const char* password) {
  gKey[0] = 0xD3A3B879u;
  gKey[1] = 0x3F6D12F7u;
  gKey[2] = 0x7515A235u;
  gKey[3] = 0xA4E7F123u;
  // One byte more than the longest password: the pairwise shuffle below reads buffer[i + 1]
  // past an odd length, which must be the zero terminator.
  uint8_t buffer[256];
  std::memset(buffer, 0, sizeof buffer);
  size_t length = password ? std::strlen(password) : 0;
  if (length > 255) length = 255;
  std::memcpy(buffer, password, length);
  std::memcpy(gSubstTable, kInitialSubstTable, sizeof gSubstTable);
  for (int j = 0; j < 256; ++j) {
    // Bytes go in pairs; for length 3, the pair at i = 2 reads the zero at buffer[3].
    for (size_t i = 0; i < length; i += 2) {
      uint32_t x = gRarCrcTable[(buffer[i] - j) & 0xFF] & 0xFF;
      const uint32_t y = gRarCrcTable[(buffer[i + 1] + j) & 0xFF] & 0xFF;
      // x steps up by one modulo 256 until it meets y, so at most 255 swaps.
      for (uint32_t k = 1; x != y; ++k) {
        const uint32_t other = (x + i + k) & 0xFF;
        const uint8_t swap = gSubstTable[x];
        gSubstTable[x] = gSubstTable[other];
        gSubstTable[other] = swap;
        x = (x + 1) & 0xFF;
      }
    }
  }
  // Encrypting the padded password advances the key words; the last possible block starts at 240
  // and ends exactly at the buffer's end.
  for (size_t i = 0; i < length; i += 16) EncryptRar20Block(buffer + i);
  WipeSecret(buffer, sizeof buffer);
}

void ClearRarKeys() {
  WipeSecret(gKey, sizeof gKey);
  WipeSecret(gSubstTable, sizeof gSubstTable);
}
