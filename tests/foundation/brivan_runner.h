#pragma once
// Starts the real Brivan in a folder, waits until it renders, lets it run, closes it with
// SIGTERM (which the program takes as its window's close box) and collects what it left.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/brivan_process.h"

using e2e::MakeDemoTree;

struct RunResult {
  bool ended = false;  // false when it had to be killed
  int exitStatus = -1;
  bool exitedNormally = false;
  std::string log;
  std::string err;
  std::string geometry;  // "WxH" of the window, as the X server has it
};

// Starts Brivan in folder with the given extra environment; closes it once it renders.
// It runs for runSeconds once it is up.
inline RunResult RunBrivan(const std::string& folder, const std::vector<std::string>& environment, bool expectWindow,
                           double runSeconds = 0.7) {
  RunResult run;
  e2e::BrivanProcess brivan;
  if (!brivan.Start(folder, "", environment)) return run;

  if (expectWindow) {
    // Up and rendering: the last start-up line is in the log and the window is mapped.
    brivan.WaitUntilRendering(30);
    const std::string id = brivan.Reap() ? std::string() : brivan.FindWindow();
    if (!id.empty()) {
      const std::string info = e2e::Shell("xdotool getwindowgeometry " + id);
      std::smatch match;
      if (std::regex_search(info, match, std::regex("Geometry: (\\d+x\\d+)"))) run.geometry = match[1];
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds));  // let it run frames
    if (!brivan.Reap()) brivan.Signal(SIGTERM);
  }
  if (!brivan.WaitForExit(30)) return run;  // ended stays false; the process is killed on return
  run.ended = true;
  run.exitedNormally = WIFEXITED(brivan.status());
  run.exitStatus = WIFEXITED(brivan.status()) ? WEXITSTATUS(brivan.status()) : -1;
  run.log = brivan.Log();
  run.err = brivan.Err();
  return run;
}
