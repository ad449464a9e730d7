#include "engine/archive/pk3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/utils.h"
#include "platform/files.h"

unzFile gPk3Archive = nullptr;

namespace {

// minizip: 2 compares names like strcasecmp.
constexpr int kCaseInsensitive = 2;

}  // namespace

void OpenPk3(const char* path) {
  // Only a regular file: opening a named pipe would wait for ever.
  gPk3Archive = path && platform::IsRegularFile(path) ? unzOpen(platform::ResolvePath(path).c_str()) : nullptr;
  if (!gPk3Archive) DebugMessage("Failed to open pk3 file %s\n", path ? path : "");
}

int ClosePk3() {
  int result = UNZ_OK;
  if (gPk3Archive) result = unzClose(gPk3Archive);
  gPk3Archive = nullptr;
  return result;
}

bool OpenPk3Member(const char* member) {
  if (!gPk3Archive || !member || !*member) return false;
  if (unzLocateFile(gPk3Archive, member, kCaseInsensitive) != UNZ_OK) return false;
  return unzOpenCurrentFile(gPk3Archive) == UNZ_OK;
}

int ClosePk3Member() {
  if (!gPk3Archive) return UNZ_PARAMERROR;
  return unzCloseCurrentFile(gPk3Archive);
}

int ReadPk3Member(void* buffer, size_t itemSize, size_t itemCount) {
  if (!gPk3Archive || !buffer || itemSize == 0) return 0;
  const size_t wanted = itemSize * itemCount;
  if (itemCount != 0 && wanted / itemCount != itemSize) return 0;
  // minizip reads at most UINT_MAX bytes per call and answers errors with a negative count.
  if (wanted > 0x7fffffffu) return 0;
  const int read = unzReadCurrentFile(gPk3Archive, buffer, static_cast<unsigned>(wanted));
  if (read < 0) return 0;
  return static_cast<int>(static_cast<size_t>(read) / itemSize);
}

unsigned long GetPk3MemberSize() {
  if (!gPk3Archive) return 0;
  unz_file_info info;
  if (unzGetCurrentFileInfo(gPk3Archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 0;
  return info.uncompressed_size;
}

int LoadPk3Member(const char* member, size_t bufferSize, void* buffer) {
  if (!buffer || !OpenPk3Member(member)) return 0;
  const unsigned long size = GetPk3MemberSize();
  int result = 0;
  if (size <= bufferSize && size <= 0x7fffffffu) {
    const int read = ReadPk3Member(buffer, 1, size);
    if (static_cast<unsigned long>(read) == size) result = read;
  }
  // A bad checksum only shows when the member is closed after it was read whole.
  if (ClosePk3Member() != UNZ_OK) result = 0;
  return result;
}

bool Pk3MemberExists(const char* member) {
  if (!gPk3Archive || !member || !*member) return false;
  return unzLocateFile(gPk3Archive, member, kCaseInsensitive) == UNZ_OK;
}

int pak_listshaders(int bufferSize, char* buffer) {
  if (!gPk3Archive || !buffer || bufferSize <= 0) return 0;
  static const char kSuffix[] = ".shader";
  const size_t suffixLength = sizeof kSuffix - 1;
  int count = 0;
  size_t used = 0;
  std::vector<char> name;
  for (int status = unzGoToFirstFile(gPk3Archive); status == UNZ_OK; status = unzGoToNextFile(gPk3Archive)) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(gPk3Archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // Read the whole name, however long, so that it is always terminated and its ending is
    // the real one.
    name.assign(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo(gPk3Archive, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    const size_t length = strnlen(name.data(), info.size_filename);
    if (length < suffixLength || memcmp(name.data() + length - suffixLength, kSuffix, suffixLength) != 0) continue;
    if (used + length + 1 > static_cast<size_t>(bufferSize)) {
      DebugMessage("pak_listshaders(): buffer overrun");
      break;
    }
    memcpy(buffer + used, name.data(), length);
    buffer[used + length] = '\0';
    used += length + 1;
    ++count;
  }
  return count;
}

namespace {

// The first bytes of a member, enough for any image header that tells its size.
constexpr size_t kHeadBytes = 64 * 1024;
// minizip reads at most this much in one call.
constexpr size_t kMaxReadChunk = 1u << 30;

// Inflates into out[from, out.size()); the count of bytes that arrived (less at the end of
// the member), or -1 on a damaged stream.
long long InflateInto(std::vector<unsigned char>& out, size_t from) {
  size_t at = from;
  while (at < out.size()) {
    const size_t wanted = std::min(out.size() - at, kMaxReadChunk);
    const int read = unzReadCurrentFile(gPk3Archive, out.data() + at, static_cast<unsigned>(wanted));
    if (read < 0) return -1;
    if (read == 0) break;
    at += static_cast<size_t>(read);
  }
  return static_cast<long long>(at - from);
}

// Reads the open current member, declared bytes long, into out; null when it came whole,
// else why not.
const char* InflateMember(unsigned long declared, size_t limit, const Pk3HeadLimit& headLimit,
                          std::vector<unsigned char>& out) {
  if (declared > limit) return "longer than its reader takes";
  out.resize(std::min<size_t>(declared, kHeadBytes));
  const long long head = InflateInto(out, 0);
  if (head != static_cast<long long>(out.size())) return "damaged or shorter than its directory entry";
  if (headLimit && declared > headLimit(out.data(), out.size())) return "longer than its header allows";
  const size_t headSize = out.size();
  out.resize(declared);
  const long long rest = InflateInto(out, headSize);
  if (rest != static_cast<long long>(declared - headSize)) return "damaged or shorter than its directory entry";
  // The stream may hold more than the entry says: nothing past it is taken.
  unsigned char probe;
  if (unzReadCurrentFile(gPk3Archive, &probe, 1) != 0) return "longer than its directory entry";
  return nullptr;
}

}  // namespace

bool ReadPk3MemberBytes(const char* member, size_t limit, std::vector<unsigned char>& out,
                        const Pk3HeadLimit& headLimit) {
  out.clear();
  if (!member || !OpenPk3Member(member)) return false;
  const unsigned long declared = GetPk3MemberSize();
  const char* refused = InflateMember(declared, limit, headLimit, out);
  // A bad checksum only shows when the member is closed after it was read whole.
  if (ClosePk3Member() != UNZ_OK && !refused) refused = "damaged (checksum)";
  if (refused) {
    gEngineLog.WriteEngineLog("pk3: member %s refused (%lu bytes): %s", member, declared, refused);
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  return true;
}
