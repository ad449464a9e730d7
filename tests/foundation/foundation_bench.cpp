// Figures for the foundation: how fast content paths resolve, how fast the settings file
// reads, and how many passes per second the real program's main loop runs on the demo tree.
// Prints figures only; it never fails on speed.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/settings.h"
#include "platform/files.h"
#include "tests/foundation/brivan_runner.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"

namespace {

template <typename F>
double NanosPerCall(int calls, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

void BenchResolver() {
  TempFolder folder;
  for (int i = 0; i < 1000; ++i) WriteText("base/Textures/Wall/brick" + std::to_string(i) + ".TGA", "");
  // Content folders do not change while the game runs: make this one look a minute old, so
  // that its listing is kept as theirs are.
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = time(nullptr) - 60;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  for (const char* path : {"base", "base/Textures", "base/Textures/Wall"}) utimensat(AT_FDCWD, path, times, 0);
  char exact[64], other[64], missing[64];
  const double exactNs = NanosPerCall(20000, [&](int i) {
    snprintf(exact, sizeof exact, "base/Textures/Wall/brick%d.TGA", i % 1000);
    platform::ResolvePath(exact);
  });
  const double otherNs = NanosPerCall(2000, [&](int i) {
    snprintf(other, sizeof other, "base/textures/wall/BRICK%d.tga", i % 1000);
    platform::ResolvePath(other);
  });
  const double missingNs = NanosPerCall(2000, [&](int i) {
    snprintf(missing, sizeof missing, "base/textures/wall/none%d.jpg", i % 1000);
    platform::ResolvePath(missing);
  });
  // The first look-up of another letter case reads the folder; later ones use its kept listing.
  const double firstNs = NanosPerCall(1, [&](int) {
    std::filesystem::last_write_time("base/Textures/Wall", std::filesystem::file_time_type::clock::now());
    platform::ResolvePath("base/textures/wall/brick1.tga");
  });
  printf(
      "resolve path, folder of 1000 files: exact %.0f ns, other letter case %.0f ns, missing %.0f ns; "
      "a changed folder read again %.0f ns\n",
      exactNs, otherNs, missingNs, firstNs);
}

void BenchSettings() {
  TempFolder folder;
  std::filesystem::create_directories("base/settings");
  WriteEngineCfg("base/settings/engine.cfg", EngineCfgValues());
  const double ns = NanosPerCall(20000, [](int) { gEngineConfig.LoadEngineConfig("base/settings/engine.cfg"); });
  printf("read engine.cfg: %.1f us\n", ns / 1000.0);
}

void BenchMainLoop() {
  TempFolder folder(false);
  if (!MakeDemoTree(folder.path())) {
    printf("main loop: no demo tree (%s)\n", ReadText(folder.path() + "/content.txt").c_str());
    return;
  }
  const double seconds = 3.0;
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunBrivan(folder.path(), {"BRIVAN_HEADLESS=1", "SDL_AUDIODRIVER=dummy"}, true, seconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::smatch passes;
  if (!run.ended || !std::regex_search(run.err, passes, std::regex("Passes run: (\\d+)"))) {
    printf("main loop: the program did not run to its end\n");
    return;
  }
  const double count = std::stod(passes[1]);
  printf(
      "main loop on the demo tree (1024x768, menu frame, software GL, no swap pacing): %.0f passes in about "
      "%.1f s, %.0f passes/s (start-up and shutdown included: %.1f s in all)\n",
      count, seconds, count / seconds, wall);
}

}  // namespace

int main() {
  BenchResolver();
  BenchSettings();
  BenchMainLoop();
  return 0;
}
