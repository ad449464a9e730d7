/*
 * Implements the configurator test helpers: existence checks and folder creation through
 * std::filesystem, a sorted folder listing, and a decimal-comma locale built by running localedef
 * as a child process and waiting for it.
 */
#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string BuildCommaLocale(const std::string& folder) {
  const std::string locales = folder + "/locales";
  MakeFolders(locales);
  const std::string output = locales + "/" + kCommaLocaleName;
  const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The standard output and error of localedef go to /dev/null so its messages do not mix into the
  // test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp searches PATH for localedef and returns an error code rather than setting errno.
  // Any failure, including a non-zero exit, yields the empty string that callers take as no
  // locale.
  if (error != 0) return std::string();
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string();
  return locales;
}
