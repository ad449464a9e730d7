#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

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

std::string LowerAscii(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A folder's names by their lower-case form; among names that differ only in case the
// smallest wins, so the choice does not depend on the order of the listing.
using FolderNames = std::unordered_map<std::string, std::string>;

bool ListNames(const std::string& folder, FolderNames& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto [slot, added] = names.emplace(LowerAscii(name), name);
    if (!added && name < slot->second) slot->second = name;
  }
  closedir(dir);
  return true;
}

// Listings of folders that have not changed for a while, so that looking names up without
// regard to case does not read the same folder again and again (a level probes many texture
// names). A folder is known by its device and inode, and a listing stays valid while the
// folder's modification time is the one it was read at. Folders changed within the last two
// seconds are not kept: a change within the same tick of the file system's clock would not
// show in the time.
struct FolderKey {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderKey& other) const { return device == other.device && inode == other.inode; }
};
struct FolderKeyHash {
  size_t operator()(const FolderKey& key) const {
    return std::hash<uint64_t>()(uint64_t(key.device) * 1000003u ^ uint64_t(key.inode));
  }
};
struct CachedFolder {
  timespec modified;
  FolderNames names;
};
constexpr size_t kMaxCachedFolders = 256;
using FolderCache = std::unordered_map<FolderKey, CachedFolder, FolderKeyHash>;

// Made on first use and never destroyed: paths are resolved during static initialisation
// (the shader scripts are read before main) and may be during static destruction.
FolderCache& Cache() {
  static FolderCache* cache = new FolderCache;
  return *cache;
}
// Files are opened from more than one thread (a level is read while the loading screen draws).
std::mutex& CacheLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// The entry of folder whose name equals name without regard to case; "" when none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
  struct stat info;
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
  const FolderKey key{info.st_dev, info.st_ino};
  const std::string lower = LowerAscii(name);
  const std::lock_guard<std::mutex> hold(CacheLock());
  FolderCache& cache = Cache();
  auto cached = cache.find(key);
  if (cached != cache.end() && cached->second.modified.tv_sec == info.st_mtim.tv_sec &&
      cached->second.modified.tv_nsec == info.st_mtim.tv_nsec) {
    auto found = cached->second.names.find(lower);
    return found == cached->second.names.end() ? std::string() : found->second;
  }
  FolderNames names;
  if (!ListNames(folder, names)) return std::string();
  auto found = names.find(lower);
  std::string match = found == names.end() ? std::string() : found->second;
  if (time(nullptr) - info.st_mtim.tv_sec >= 2) {
    if (cache.size() >= kMaxCachedFolders) cache.clear();
    cache[key] = CachedFolder{info.st_mtim, std::move(names)};
  } else if (cached != cache.end()) {
    cache.erase(cached);
  }
  return match;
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

namespace {

// Where a file is written: where it exists in some letter case, else under the name given
// in its resolved folder.
std::string WritablePath(const char* path) {
  const std::string normal = Normalise(path);
  const std::string resolved = ResolvePath(normal);
  if (Exists(resolved)) return resolved;
  const size_t slash = normal.rfind('/');
  if (slash == std::string::npos) return normal;
  return ResolvePath(normal.substr(0, slash)) + normal.substr(slash);
}

}  // namespace

namespace {

// The open() flags of an fopen() mode; -1 for a mode fopen() would not take.
int OpenFlags(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: return -1;
  }
  const bool both = strchr(mode, '+') != nullptr;
  flags |= both ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
  if (strchr(mode, 'x')) flags |= O_EXCL;
  return flags | O_CLOEXEC;
}

// fopen() of a regular file only. A named pipe would hold open() until a writer came (for
// ever), and a device or folder is no file either; so the file is opened without waiting and
// looked at before it is used: the path cannot be swapped for a pipe between a look and the
// open.
FILE* OpenRegularFile(const std::string& path, const char* mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = error;
    return nullptr;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  FILE* file = fdopen(fd, mode);
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // Reading: the file is opened where it is.
  if (!strpbrk(mode, "wa+")) return OpenRegularFile(ResolvePath(Normalise(path)), mode);
  return OpenRegularFile(WritablePath(path), mode);
}

bool ReplaceFile(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return false;
  }
  return rename(WritablePath(from).c_str(), WritablePath(to).c_str()) == 0;
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool ReplacingFile::Open(const char* target, const char* mode) {
  Abandon();
  error_ = 0;
  if (!target || !*target || !mode) {
    Fail(EINVAL);
    return false;
  }
  target_ = target;
  temporary_ = target_ + ".tmp";
  struct stat info;
  if (stat(WritablePath(target).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    Fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return false;
  }
  file_ = OpenFile(temporary_.c_str(), mode);
  if (!file_) {
    Fail(errno);
    // Whatever holds the temporary name (a leftover that is no file) is ours to clear.
    RemoveFile(temporary_.c_str());
    return false;
  }
  return true;
}

void ReplacingFile::CheckWrites() {
  if (file_ && (fflush(file_) != 0 || ferror(file_))) Fail(errno);
}

bool ReplacingFile::Commit() {
  if (!file_) {
    Fail(EBADF);
    return false;
  }
  CheckWrites();
  if (fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
  if (error_ == 0 && !ReplaceFile(temporary_.c_str(), target_.c_str())) Fail(errno);
  if (error_ != 0) {
    RemoveFile(temporary_.c_str());
    return false;
  }
  return true;
}

void ReplacingFile::Abandon() {
  if (!file_) return;
  fclose(file_);
  file_ = nullptr;
  RemoveFile(temporary_.c_str());
}

void RemoveFile(const char* path) {
  if (path) unlink(WritablePath(path).c_str());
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

uint64_t FreeDiskBytes(const std::string& path) {
  std::error_code error;
  const fs::space_info space = fs::space(fs::path(ResolvePath(path)), error);
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return UINT64_MAX;
  return static_cast<uint64_t>(space.available);
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  out.clear();
  // Only a regular file: a folder cannot be read, and a pipe would block.
  FILE* file = OpenFile(path.c_str(), "rb");
  if (!file) return false;
  struct stat info;
  if (fstat(fileno(file), &info) != 0) {
    fclose(file);
    return false;
  }
  // Read straight into a buffer of the file's size, with one byte more to see its end.
  out.resize(static_cast<size_t>(info.st_size) + 1);
  size_t length = 0;
  for (;;) {
    const size_t wanted = out.size() - length;
    const size_t got = fread(out.data() + length, 1, wanted, file);
    length += got;
    if (got < wanted) break;
    out.resize(out.size() * 2);  // the file grew after it was measured
  }
  const bool ok = !ferror(file);
  fclose(file);
  out.resize(ok ? length : 0);
  return ok;
}

}  // namespace platform
