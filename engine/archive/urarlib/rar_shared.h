#pragma once
// State that the archive reader and the unpacker share while one member is extracted.
#include <cstdint>
#include <cstdio>

struct RarFileHeader {
  uint16_t headCrc;
  uint8_t headType;
  uint16_t flags;
  uint16_t headSize;
  uint32_t packedSize;
  uint32_t unpackedSize;
  uint8_t hostOs;
  uint32_t fileCrc;
  uint32_t fileTime;
  uint8_t version;
  uint8_t method;
  uint16_t nameSize;
  uint32_t attributes;
};

constexpr uint16_t kRarFileEncrypted = 0x04;
constexpr uint16_t kRarFileSolid = 0x10;
constexpr uint16_t kRarFileHasData = 0x8000;
constexpr uint16_t kRarMainSolid = 0x08;

constexpr uint32_t kRarWindowSize = 0x100000;
constexpr uint32_t kRarWindowMask = 0xFFFFF;

struct RarExtraction {
  FILE* archive = nullptr;
  RarFileHeader fileHeader{};
  bool matched = false;       // the current member is the one asked for
  uint8_t* output = nullptr;  // its buffer (unpacked-size bytes), null while skipping through
  uint32_t outputSize = 0;
  uint32_t* outputCount = nullptr;  // bytes written so far, the caller's counter
  int encryptionVersion = 0;        // 0: the member is read as it is
  uint32_t remainingPacked = 0;
  uint64_t packedCounter = 0;
};

extern RarExtraction gRarExtraction;

// The unpacker. The window belongs to the extraction; attach it before the first reset
// and detach it (null) before releasing it.
void AttachUnpackWindow(uint8_t* window);
void ResetUnpackState();
void UnpackMember(uint8_t* window);
// Reads up to count packed bytes of the current member, decrypting them when it is
// protected. When decrypting, the buffer must hold count rounded up to 16 bytes.
uint32_t ReadPackedInput(uint8_t* buffer, uint32_t count);
