#include "configurator/model/engine_launcher.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace configurator {

ProcessLauncher::ProcessLauncher(std::string executablePath) : executablePath_(std::move(executablePath)) {}

LaunchResult ProcessLauncher::StartEngine() {
  LaunchResult result;
  if (executablePath_.empty()) {
    result.error = "the folder of the configurator's own executable is unknown";
    return result;
  }
  // The engine gets a clean signal state: nothing blocked, nothing ignored that a toolkit
  // may have set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  sigaddset(&reset, SIGPIPE);
  sigaddset(&reset, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &reset);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string argument0 = executablePath_;
  char* argv[] = {argument0.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is used as it is, never looked up in PATH.
  int error = posix_spawn(&pid, executablePath_.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    result.error = executablePath_ + ": " + std::strerror(error);
    return result;
  }
  result.started = true;
  result.processId = pid;
  return result;
}

std::string EnginePathBesideExecutable() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return std::string();
  std::string path(self, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1) + kEngineExecutableName;
}

}  // namespace configurator
