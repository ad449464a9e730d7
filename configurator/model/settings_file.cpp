#include "configurator/model/settings_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace configurator {
namespace {

// The blanks of the C locale: what a blank in a scanf form and the skip before %d, %f
// and %s accept.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the value of "name: " starts: the first occurrence of the name, a colon right after
// it, then any run of blanks. npos when the name is missing or no colon follows it; a later
// occurrence never counts.
size_t ValueStart(const std::string& text, const char* name) {
  size_t at = text.find(name);
  if (at == std::string::npos) return std::string::npos;
  size_t pos = at + std::strlen(name);
  if (pos >= text.size() || text[pos] != ':') return std::string::npos;
  ++pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// "name: %d". Out-of-range numbers saturate instead of wrapping.
void ScanInt(const std::string& text, const char* name, int& value) {
  size_t pos = ValueStart(text, name);
  if (pos == std::string::npos) return;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos >= text.size() || !IsDigit(text[pos])) return;
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
}

// "name: %f", read in the C locale whatever the process's locale is.
void ScanFloat(const std::string& text, const char* name, float& value) {
  size_t pos = ValueStart(text, name);
  if (pos == std::string::npos) return;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const char* start = text.c_str() + pos;
  char* end = nullptr;
  float read = strtof_l(start, &end, cLocale);
  if (end != start) value = read;
}

// "name: %s": one word of non-blanks.
void ScanWord(const std::string& text, const char* name, std::string& word) {
  size_t pos = ValueStart(text, name);
  if (pos == std::string::npos || pos >= text.size()) return;
  size_t end = pos;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  word.assign(text, pos, end - pos);
}

}  // namespace

void ParseConfiguratorSettings(std::string_view text, ConfiguratorSettings& settings) {
  // The file is searched as one C string: anything after a NUL byte is not seen.
  std::string body(text.substr(0, text.find('\0')));
  ScanInt(body, "X", settings.width);
  ScanInt(body, "fullscreen", settings.fullscreen);
  std::string shotMode;
  ScanWord(body, "shotmode", shotMode);
  // Only the exact word TGA means TGA files; any other word, however long, means JPEG.
  if (!shotMode.empty()) settings.shotAsTga = shotMode == "TGA";
  ScanInt(body, "noshadows", settings.noShadows);
  ScanInt(body, "debugprint", settings.debugPrint);
  ScanFloat(body, "gamma", settings.gamma);
  ScanInt(body, "menurun", settings.menuRun);
  ScanInt(body, "invertmouse", settings.invertMouse);
  ScanInt(body, "sensivity", settings.sensitivity);
}

bool ReadConfiguratorSettings(const std::string& path, ConfiguratorSettings& settings) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {  // a folder, an unreadable device: as if there were no file
      close(fd);
      return false;
    }
    if (got == 0) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  ParseConfiguratorSettings(text, settings);
  return true;
}

std::string FormatFixed2(float value) {
  // printf gets the float as a double; so does to_chars, which ignores the locale.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "0.00";  // cannot happen: a double fits
  return std::string(buffer, result.ptr);
}

std::string FormatSettingsFile(const SettingsFileValues& values) {
  auto flag = [](bool on) { return on ? "1" : "0"; };
  std::string text;
  text.reserve(256 + values.sensitivity.size());
  text += "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n";
  text += "X: " + std::to_string(values.width) + "\n";
  text += "Y: " + std::to_string(values.height) + "\n";
  text += "fullscreen: " + std::to_string(values.fullscreen) + "\n";
  text += values.shotAsJpeg ? "shotmode: JPG\n" : "shotmode: TGA\n";
  text += std::string("noshadows: ") + flag(values.noShadows) + "\n";
  text += std::string("debugprint: ") + flag(values.debugPrint) + "\n";
  text += "gamma: " + FormatFixed2(values.gamma) + "\n";
  text += std::string("menurun: ") + flag(values.menuRun) + "\n";
  text += std::string("invertmouse: ") + flag(values.invertMouse) + "\n";
  text += "sensivity: " + values.sensitivity + "\n";
  return text;
}

namespace {

std::string Reason(const char* step, const std::string& path, int error) {
  return std::string(step) + " " + path + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// The process id in a temporary name of ours ("<file>.tmp<pid>_<attempt>"), or 0 when the
// name is not one.
pid_t TemporaryNameOwner(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".tmp";
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  const char* at = name.c_str() + prefix.size();
  const char* end = name.c_str() + name.size();
  long pid = 0;
  const auto [afterPid, pidError] = std::from_chars(at, end, pid);
  if (pidError != std::errc() || afterPid == at || *afterPid != '_' || pid <= 0) return 0;
  int attempt = 0;
  const auto [afterAttempt, attemptError] = std::from_chars(afterPid + 1, end, attempt);
  if (attemptError != std::errc() || afterAttempt == afterPid + 1 || afterAttempt != end) return 0;
  return static_cast<pid_t>(pid);
}

// An interrupted save leaves its temporary file behind: remove those whose process has
// ended. A save still running in another process keeps its own.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = TemporaryNameOwner(entry->d_name, file);
    if (owner == 0) continue;
    const bool ended = owner == getpid() || (kill(owner, 0) != 0 && errno == ESRCH);
    if (ended) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  // Keep the permissions the file had; a new file gets what the umask allows.
  mode_t mode = 0666;
  struct stat old;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
    // A file we may not write stays as it is, even though the folder would let us
    // rename another over it.
    if (access(path.c_str(), W_OK) != 0) return fail(Reason("cannot write", path, errno));
  }

  RemoveStaleTemporaries(path);
  // A name of our own beside the file, so the rename stays within one file system.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(Reason("cannot create", temp, errno));

  int failure = 0;
  const char* step = nullptr;
  if (!WriteAll(fd, bytes)) {
    failure = errno;
    step = "cannot write";
  } else if (fchmod(fd, mode) != 0) {
    failure = errno;
    step = "cannot set the permissions of";
  } else if (fsync(fd) != 0) {
    failure = errno;
    step = "cannot flush";
  }
  if (close(fd) != 0 && !step) {
    failure = errno;
    step = "cannot close";
  }
  if (!step && rename(temp.c_str(), path.c_str()) != 0) {
    failure = errno;
    unlink(temp.c_str());
    return fail(Reason("cannot replace", path, failure));
  }
  if (step) {
    unlink(temp.c_str());
    return fail(Reason(step, temp, failure));
  }
  // Make the rename itself durable; the new file is complete either way.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

}  // namespace configurator
