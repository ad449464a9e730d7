/*
 * Gives the archive tests whole-file byte reads and writes, copies of the shared fixtures,
 * deterministic generated data and a wrapper around ExtractRarMember. Extract points the reader's
 * debug log at a file in the test folder and calls the extractor. It then copies and frees the
 * returned buffer, switches the log off and reads the log back into the result. The three data
 * generators each step one linear congruential state seeded by the caller, so a given seed always
 * gives the same bytes.
 */
#include "rar/rar_test_support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/archive/urarlib/urarlib.h"

namespace rartest {

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string CopySharedFixture(const TempFolder& folder, const std::string& name) {
  const char* shared = std::getenv("BRIVAN_SHARED_DIR");
  // An empty path tells the caller the fixtures are unavailable, whether the variable is unset or
  // the file is absent.
  if (!shared) return "";
  const std::string source = std::string(shared) + "/fixtures/rar/" + name;
  if (!std::filesystem::exists(source)) return "";
  const std::string copy = folder.File(name);
  WriteFileBytes(copy, ReadFileBytes(source));
  return copy;
}

Extraction Extract(const TempFolder& folder, const std::string& archive, const std::string& member,
                   const char* password) {
  const std::string logPath = folder.File("rar_debug.txt");
  SetRarDebugLogPath(logPath.c_str());
  Extraction e;
  uint8_t* data = reinterpret_cast<uint8_t*>(1);  // must come back null on failure
  // Like the non-null sentinel above, a size the extractor would not produce lets a test see
  // whether the call overwrote it.
  e.size = 12345;
  e.result = ExtractRarMember(&data, &e.size, member.c_str(), archive.c_str(), password);
  e.dataWasNull = data == nullptr;
  if (data) {
    e.data.assign(data, data + e.size);
    std::free(data);
  }
  SetRarDebugLogPath(nullptr);
  const Bytes log = ReadFileBytes(logPath);
  e.log.assign(log.begin(), log.end());
  return e;
}

namespace {
uint32_t NextRandom(uint32_t& state) {
  // Unsigned arithmetic wraps modulo 2^32, and the low 8 bits, which repeat with the shortest
  // periods, are dropped. From state 0 the state becomes 1013904223 and the call returns 3960563.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}
}  // namespace

Bytes TextLikeData(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"coin",  "gork",   "fire", "smoke", "level", "light", "map",
                                       "patch", "shader", "sky",  "fog",   "md3",   "tag",   "wave",
                                       "the",   "a",      "of",   "and",   "to",    "in"};
  Bytes out;
  out.reserve(size);
  uint32_t state = seed;
  while (out.size() < size) {
    const uint32_t r = NextRandom(state);
    const char* word = kWords[r % 20];
    while (*word && out.size() < size) out.push_back(uint8_t(*word++));
    if (out.size() < size) out.push_back((r >> 8) % 9 == 0 ? '\n' : ' ');
    if ((r >> 12) % 53 == 0)  // a few odd bytes so literals of every kind appear
      for (int i = 0; i < 3 && out.size() < size; ++i) out.push_back(uint8_t(NextRandom(state)));
  }
  return out;
}

Bytes NoiseData(size_t size, uint32_t seed) {
  Bytes out(size);
  uint32_t state = seed;
  // The state is 32 bits and NextRandom returns its top 24, so shifting by 16 keeps the state's
  // top byte.
  for (uint8_t& b : out) b = uint8_t(NextRandom(state) >> 16);
  return out;
}

Bytes WaveData(size_t size, int channels, uint32_t seed) {
  Bytes out(size);
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    const int channel = int(i % size_t(channels));
    const double t = double(i / size_t(channels));
    // v stays within plus or minus 120, so 128 + v with noise from -2 to 2 lies between 6 and 250
    // and fits a byte.
    const double v = 100.0 * std::sin(t * 0.02 * (channel + 1)) + 20.0 * std::sin(t * 0.31 + channel);
    out[i] = uint8_t(int(128.0 + v) + int(NextRandom(state) % 5) - 2);
  }
  return out;
}

void KeepForChecking(const std::string& name, const Bytes& archive, const std::string& member, const Bytes& expected) {
  const char* folder = std::getenv("RAR_KEEP_ARCHIVES");
  if (!folder || !*folder) return;
  WriteFileBytes(std::string(folder) + "/" + name + ".rar", archive);
  // Cut to 60 characters and flattened so that a member path becomes one file name inside the
  // folder.
  std::string file = member.substr(0, 60);
  for (char& c : file)
    if (c == '/' || c == '\\') c = '_';
  WriteFileBytes(std::string(folder) + "/" + name + ".expected." + file, expected);
}

}  // namespace rartest
