#pragma once
// Starting the engine program. The dialog asks an EngineLauncher, so tests can put their
// own in its place.
#include <string>
#include <sys/types.h>

namespace configurator {

inline constexpr const char* kEngineExecutableName = "Brivan";

struct LaunchResult {
  bool started = false;
  std::string error;  // why it did not start
  pid_t processId = 0;
};

class EngineLauncher {
public:
  virtual ~EngineLauncher() = default;
  virtual LaunchResult StartEngine() = 0;
};

// Starts one executable directly (no shell, no search of PATH) in the current working
// folder, with this process's environment, and does not wait for it.
class ProcessLauncher : public EngineLauncher {
public:
  explicit ProcessLauncher(std::string executablePath);
  LaunchResult StartEngine() override;
  const std::string& ExecutablePath() const { return executablePath_; }

private:
  std::string executablePath_;
};

// The engine installed beside the running program: the folder of /proc/self/exe plus
// "Brivan". Empty when this process's own executable cannot be found.
std::string EnginePathBesideExecutable();

}  // namespace configurator
