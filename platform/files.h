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

// fopen() on the resolved path. For a writing mode only the folder part is resolved.
FILE* OpenFile(const char* path, const char* mode);

// Renames from over to, both resolved as for writing: readers of to see the old file or the
// new one, never a part. False with errno set when it fails.
bool ReplaceFile(const char* from, const char* to);
// Removes a file, resolved as for writing; a file that is not there is no error.
void RemoveFile(const char* path);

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
