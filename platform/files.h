#pragma once
// Files and folders. Content made on Windows names files in any letter case and with
// backslashes: every content path is resolved exactly first, then without regard to case,
// component by component, with backslashes taken as slashes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The path as it exists on disk: backslashes become slashes; when the exact path does not
// exist, each component is matched without regard to case. A path that cannot be matched
// comes back normalised but otherwise unchanged (so a file can be created there).
std::string ResolvePath(const std::string& path);

// fopen() on the resolved path. For a writing mode only the folder part is resolved. Only a
// regular file is opened: a folder, a device or a named pipe (which would block) gives null.
FILE* OpenFile(const char* path, const char* mode);

// Renames from over to, both resolved as for writing: readers of to see the old file or the
// new one, never a part. False with errno set when it fails.
bool ReplaceFile(const char* from, const char* to);
// Removes a file, resolved as for writing; a file that is not there is no error.
void RemoveFile(const char* path);

// A file written beside its target under the name "<target>.tmp", which replaces the target
// only when every write, the flush and the close succeeded: a full disk or a crash never
// leaves the target cut short or empty, and an old target stays as it was. A target that
// exists but is not a regular file (a folder, a device, a pipe) is never replaced.
class ReplacingFile {
public:
  ReplacingFile() = default;
  ~ReplacingFile();  // an uncommitted file is abandoned
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Opens the temporary file with mode ("w" or "wb"); false with error() set when it cannot.
  bool Open(const char* target, const char* mode);
  FILE* file() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& target() const { return target_; }
  // Flushes and notes the first failed write; the writes after it change nothing.
  void CheckWrites();
  // Flushes, closes and renames over the target; on any failure removes the temporary file,
  // keeps the target and returns false with error() set.
  bool Commit();
  // Closes and removes the temporary file; the target stays as it was.
  void Abandon();
  // The first failure (an errno value), 0 when none.
  int error() const { return error_; }

private:
  void Fail(int error);
  FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;
  int error_ = 0;
};

bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);

// Creates one folder; true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Names (not paths) of the regular files in a folder whose names end in suffix, compared
// without regard to case (suffix "" lists every file), sorted by name.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& suffix);

// Bytes an unprivileged program may still write on the file system that holds path (which
// must exist); UINT64_MAX when that cannot be found out.
uint64_t FreeDiskBytes(const std::string& path);

// Reads a whole file into memory; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

}  // namespace platform
