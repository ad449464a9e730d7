/*
 * Pulls single members out of the password-protected archive into one shared heap buffer, and can
 * write them as loose files below "temp/". Every extraction goes through ExtractIntoArchiveData,
 * which frees the earlier buffer, rereads the settings file, sets the reader's debug log, extracts
 * and wipes the password. ArchiveHasMember leaves the bytes in gArchiveData, while
 * ExtractArchiveMember writes them out and frees them, so callers must use the bytes before the
 * next extraction.
 */
#include "engine/archive/game_archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/urarlib/rar_cipher.h"
#include "engine/archive/urarlib/urarlib.h"
#include "engine/core/utils.h"
#include "platform/files.h"

uint8_t* gArchiveData = nullptr;
uint32_t gArchiveSize = 0;

namespace {

const char kArchivePath[] = "base/game.lpk";
const char kArchiveSettingsPath[] = "base/settings/archive.cfg";
const char kDefaultPassword[] = "QuRalt";

// The password lives in this buffer only for the length of one extraction.
struct ArchiveSettings {
  char password[kMaxRarPasswordLength + 1];
  std::string debugLog;
};

// Keeps at most capacity - 1 bytes and always terminates, so capacity must be at least 1.
void StoreBounded(char* destination, size_t capacity, const char* source, size_t length) {
  if (length >= capacity) length = capacity - 1;
  std::memcpy(destination, source, length);
  destination[length] = '\0';
}

// Reads the optional settings file; missing lines keep their defaults.
void LoadArchiveSettings(ArchiveSettings& settings) {
  StoreBounded(settings.password, sizeof settings.password, kDefaultPassword, std::strlen(kDefaultPassword));
  settings.debugLog.clear();
  std::vector<unsigned char> text;
  if (!platform::ReadWholeFile(kArchiveSettingsPath, text)) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\n') ++end;
    size_t lineEnd = end;
    // A trailing CR is dropped, so "password abc\r" yields "abc".
    if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    const char* line = reinterpret_cast<const char*>(text.data() + start);
    const size_t length = lineEnd - start;
    auto valueOf = [&](const char* key) -> const char* {
      const size_t keyLength = std::strlen(key);
      // A key matches only at the line's start and only with one space after it, so "passwords x"
      // is ignored; the value is the rest of the line and may be empty.
      if (length < keyLength + 1 || std::strncmp(line, key, keyLength) != 0 || line[keyLength] != ' ') return nullptr;
      return line + keyLength + 1;
    };
    // Each match overwrites, so the last "password" or "debuglog" line wins; "debuglog " with
    // nothing after it turns the log off.
    if (const char* value = valueOf("password")) {
      StoreBounded(settings.password, sizeof settings.password, value, size_t(line + length - value));
    } else if (const char* logPath = valueOf("debuglog")) {
      settings.debugLog.assign(logPath, size_t(line + length - logPath));
    }
    start = end + 1;
  }
  // The text held the password, so it is cleared before the vector frees it.
  WipeSecret(text.data(), text.size());
}

void ApplyDebugLogSetting(const std::string& path) {
  // Re-set only on a change: setting the path starts the log file afresh.
  static std::string current;
  static bool applied = false;
  // The first call always applies, even for an empty path.
  if (applied && path == current) return;
  current = path;
  applied = true;
  SetRarDebugLogPath(path.empty() ? nullptr : path.c_str());
}

void ReleaseArchiveData() {
  std::free(gArchiveData);
  gArchiveData = nullptr;
  gArchiveSize = 0;
}

// Extracts into gArchiveData with the configured password, releasing the earlier buffer.
bool ExtractIntoArchiveData(const char* member) {
  ReleaseArchiveData();
  ArchiveSettings settings;
  LoadArchiveSettings(settings);
  ApplyDebugLogSetting(settings.debugLog);
  const std::string archive = platform::ResolvePath(kArchivePath);
  const int result = ExtractRarMember(&gArchiveData, &gArchiveSize, member, archive.c_str(), settings.password);
  // Wiped whether or not extraction succeeded; nonzero from ExtractRarMember counts as success.
  WipeSecret(settings.password, sizeof settings.password);
  return result != 0;
}

// Member names come from callers and, in the end, from content: a name that is absolute
// or climbs out with ".." would write outside "temp/".
bool IsSafeMemberPath(const char* member) {
  if (!member || !*member) return false;
  if (member[0] == '/' || member[0] == '\\') return false;
  if (std::strchr(member, ':')) return false;  // drive letters and the like
  const char* part = member;
  while (*part) {
    const char* end = part;
    while (*end && *end != '/' && *end != '\\') ++end;
    // Only a component that is exactly ".." is refused: "a/../b" fails, while "a..b" and "..."
    // pass.
    if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
    part = *end ? end + 1 : end;
  }
  return true;
}

}  // namespace

bool ArchiveHasMember(const char* member) {
  if (!member) return false;
  return ExtractIntoArchiveData(member);
}

bool ExtractArchiveMember(const char* member) {
  if (!IsSafeMemberPath(member) || !ExtractIntoArchiveData(member)) {
    DebugMessage("filename %s not extracted!", member ? member : "");
    return false;
  }
  std::string outputPath = std::string("temp/") + member;
  for (char& c : outputPath)
    if (c == '\\') c = '/';
  // Members in folders get their folders below "temp/".
  const size_t slash = outputPath.find_last_of('/');
  // The path always holds the slash after "temp", so find_last_of never fails: "maps\e1.bsp"
  // becomes "temp/maps/e1.bsp" and creates "temp/maps".
  platform::CreateFolders(outputPath.substr(0, slash));
  const bool written = WriteBufferToFile(outputPath.c_str(), gArchiveData, gArchiveSize);
  ReleaseArchiveData();
  return written;
}

bool WriteBufferToFile(const char* path, const uint8_t* data, uint32_t size) {
  FILE* file = path ? platform::OpenFile(path, "wb") : nullptr;
  if (!file || !data) {
    if (file) std::fclose(file);
    DebugMessage("unable to create file!");
    return false;
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  // The close is checked as well, since buffered bytes may only fail when flushed on close.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    DebugMessage("unable to create file!");
    return false;
  }
  return true;
}
