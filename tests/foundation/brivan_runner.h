#pragma once
// Starts the real Brivan in a folder, waits until it renders, lets it run, closes it with
// SIGTERM (which the program takes as its window's close box) and collects what it left.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/file_helpers.h"

inline std::string BuildDir() {
  const char* dir = getenv("BRIVAN_BUILD_DIR");
  return dir ? dir : ".";
}

struct RunResult {
  bool ended = false;  // false when it had to be killed
  int exitStatus = -1;
  bool exitedNormally = false;
  std::string log;
  std::string err;
  std::string geometry;  // "WxH" of the window, as the X server has it
};

inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

inline bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Starts Brivan in folder with the given extra environment; closes it once it renders.
// It runs for runSeconds once it is up.
inline RunResult RunBrivan(const std::string& folder, const std::vector<std::string>& environment, bool expectWindow,
                    double runSeconds = 0.7) {
  RunResult run;
  const std::string program = BuildDir() + "/Brivan";
  const std::string errPath = folder + "/stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
    execl(program.c_str(), "Brivan", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return run;

  int status = 0;
  bool ended = false;
  auto reap = [&]() {
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
  };
  if (expectWindow) {
    // Up and rendering: the last start-up line is in the log and the window is mapped.
    WaitFor([&]() { return reap() || ReadText(folder + "/base/engine.log").find("Render frames->OK") != std::string::npos; }, 30);
    // Other tests may run their own Brivan on the same display: find this one by its process.
    const std::string id = reap() ? std::string() : Capture("timeout 20 xdotool search --all --sync --onlyvisible --pid " + std::to_string(pid) +
                                   " --name '^Brivan$' 2>/dev/null | head -1");
    if (!id.empty()) {
      const std::string info = Capture("xdotool getwindowgeometry " + id.substr(0, id.find('\n')));
      std::smatch match;
      if (std::regex_search(info, match, std::regex("Geometry: (\\d+x\\d+)"))) run.geometry = match[1];
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));  // let it run frames
    if (!reap()) kill(pid, SIGTERM);
  }
  if (!WaitFor(reap, 30)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return run;  // ended stays false
  }
  run.ended = true;
  run.exitedNormally = WIFEXITED(status);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.log = ReadText(folder + "/base/engine.log");
  run.err = ReadText(errPath);
  return run;
}

// Writes the demo base/ tree into folder with the real content builder; false on failure
// (its output is then in folder/content.txt).
inline bool MakeDemoTree(const std::string& folder) {
  const std::string command = BuildDir() + "/brivan_content " + folder + " > " + folder + "/content.txt 2>&1";
  return system(command.c_str()) == 0;
}

