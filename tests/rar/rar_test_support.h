#pragma once
// Helpers shared by the archive tests (which work in the shared temporary folder): file round
// trips, the shared fixtures, and extraction with the reader's debug log captured.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace rartest {

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ToBytes(const std::string& text);

// A real archive of the shared fixtures, copied into folder (tests never touch the
// originals); empty when the fixtures cannot be found.
std::string CopySharedFixture(const TempFolder& folder, const std::string& name);

struct Extraction {
  int result = 0;
  Bytes data;
  uint32_t size = 0;
  bool dataWasNull = true;
  std::string log;  // the reader's debug log of this one call
};

// Extracts through ExtractRarMember with the debug log switched on in folder.
Extraction Extract(const TempFolder& folder, const std::string& archive, const std::string& member,
                   const char* password);

// Deterministic test data.
Bytes TextLikeData(size_t size, uint32_t seed);
Bytes NoiseData(size_t size, uint32_t seed);
Bytes WaveData(size_t size, int channels, uint32_t seed);

// When the environment names a folder in RAR_KEEP_ARCHIVES, generated archives and their
// expected contents are kept there, so that they can be checked with an independent reader.
void KeepForChecking(const std::string& name, const Bytes& archive, const std::string& member, const Bytes& expected);

}  // namespace rartest
