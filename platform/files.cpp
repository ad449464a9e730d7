#include "platform/files.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string Normalise(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::path(path), error);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Splits on '/' keeping empty components out; a leading '/' is reported separately.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The entry of folder whose name equals name without regard to case; "" when none. An exact
// match wins; among entries that differ only in case the smallest name wins, so the choice
// does not depend on the order of the folder listing.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
  std::error_code error;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
  if (error) return std::string();
  std::string found;
  for (const fs::directory_entry& entry : it) {
    const std::string entryName = entry.path().filename().string();
    if (entryName == name) return entryName;
    if (EqualNoCase(entryName, name) && (found.empty() || entryName < found)) found = entryName;
  }
  return found;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  const std::string normal = Normalise(path);
  if (normal.empty() || Exists(normal)) return normal;

  const bool absolute = normal[0] == '/';
  const std::vector<std::string> parts = Components(normal);
  std::string resolved = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == "." || part == "..") {
      resolved = Join(resolved, part);
      continue;
    }
    const std::string exact = Join(resolved, part);
    if (Exists(exact)) {
      resolved = exact;
      continue;
    }
    const std::string match = FindEntryNoCase(resolved, part);
    if (match.empty()) return normal;  // nothing on disk: keep the path as asked for
    resolved = Join(resolved, match);
  }
  // A trailing slash names a folder; keep it.
  if (!normal.empty() && normal.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  return resolved;
}

FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string normal = Normalise(path);
  const bool writing = strchr(mode, 'w') || strchr(mode, 'a') || (strchr(mode, '+') && !Exists(ResolvePath(normal)));
  if (!writing) return fopen(ResolvePath(normal).c_str(), mode);

  // A file that exists in some letter case is written in place; otherwise the folder part is
  // resolved and the file is made there under the name given.
  const std::string resolved = ResolvePath(normal);
  if (Exists(resolved)) return fopen(resolved.c_str(), mode);
  const size_t slash = normal.rfind('/');
  if (slash == std::string::npos) return fopen(normal.c_str(), mode);
  const std::string folder = ResolvePath(normal.substr(0, slash));
  return fopen((folder + normal.substr(slash)).c_str(), mode);
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::path(ResolvePath(path)), error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::path(ResolvePath(path)), error);
}

bool CreateFolder(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  std::error_code error;
  fs::create_directory(fs::path(resolved), error);
  return fs::is_directory(fs::path(resolved), error);
}

bool CreateFolders(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  std::error_code error;
  fs::create_directories(fs::path(resolved), error);
  return fs::is_directory(fs::path(resolved), error);
}

std::vector<std::string> ListFolder(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(fs::path(ResolvePath(folder.empty() ? "." : folder)), error);
  if (error) return names;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() < suffix.size()) continue;
    if (strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  out.clear();
  if (!IsRegularFile(path)) return false;
  FILE* file = fopen(ResolvePath(path).c_str(), "rb");
  if (!file) return false;
  bool ok = true;
  unsigned char chunk[65536];
  for (;;) {
    const size_t got = fread(chunk, 1, sizeof chunk, file);
    out.insert(out.end(), chunk, chunk + got);
    if (got < sizeof chunk) {
      ok = !ferror(file);
      break;
    }
  }
  fclose(file);
  if (!ok) out.clear();
  return ok;
}

}  // namespace platform
