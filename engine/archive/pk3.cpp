#include "engine/archive/pk3.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_log.h"
#include "engine/utils.h"
#include "platform/files.h"

unzFile gPk3Archive = nullptr;

namespace {

// minizip: 2 compares names like strcasecmp.
constexpr int kCaseInsensitive = 2;
// Longest "base/temp/%s" path the extraction writes.
constexpr size_t kMaxTempPath = 255;

}  // namespace

void OpenPk3(const char* path) {
  gPk3Archive = unzOpen(path ? platform::ResolvePath(path).c_str() : nullptr);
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

// A member is only ever written below base/temp: absolute names, drive letters and any ".."
// would let an archive write elsewhere.
bool IsSafeMemberName(const std::string& member) {
  if (member.empty()) return false;
  if (member[0] == '/' || member[0] == '\\') return false;
  if (member.find(':') != std::string::npos) return false;
  if (member.find("..") != std::string::npos) return false;
  return member.back() != '/' && member.back() != '\\';
}

// Copies the open current member into file; true when every byte arrived and was written.
bool CopyCurrentMember(FILE* file, unsigned long size) {
  static unsigned char chunk[64 * 1024];
  unsigned long total = 0;
  for (;;) {
    const int read = unzReadCurrentFile(gPk3Archive, chunk, sizeof chunk);
    if (read < 0) return false;
    if (read == 0) break;
    total += static_cast<unsigned long>(read);
    if (total > size) return false;
    if (fwrite(chunk, 1, static_cast<size_t>(read), file) != static_cast<size_t>(read)) return false;
  }
  return total == size;
}

}  // namespace

bool ExtractPk3MemberToTemp(const char* member) {
  if (!member) return false;
  std::string name = member;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (!IsSafeMemberName(name)) {
    gEngineLog.WriteEngineLog("pk3: refusing to extract member \"%s\"", member);
    return false;
  }
  const std::string path = "base/temp/" + name;
  if (path.size() > kMaxTempPath) {
    gEngineLog.WriteEngineLog("pk3: member name too long: \"%s\"", member);
    return false;
  }
  if (!OpenPk3Member(name.c_str())) return false;
  const unsigned long size = GetPk3MemberSize();

  const std::string folder = path.substr(0, path.rfind('/'));
  FILE* file = platform::CreateFolders(folder) ? platform::OpenFile(path.c_str(), "wb") : nullptr;
  bool written = false;
  if (file) {
    written = CopyCurrentMember(file, size);
    if (fclose(file) != 0) written = false;
  }
  // A bad checksum only shows when the member is closed after it was read whole.
  if (ClosePk3Member() != UNZ_OK) written = false;
  if (!written) {
    gEngineLog.WriteEngineLog("pk3: could not extract \"%s\" to %s", member, path.c_str());
    if (file) std::remove(platform::ResolvePath(path).c_str());
    return false;
  }
  return true;
}
