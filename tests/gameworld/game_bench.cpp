// Benchmark of the real program as a player sees it: Brivan started without the menu on the
// demo missions, in its shown window on the X server the runner gives it, drawing and
// swapping its frames. For each case it prints frames per real second and the time from
// start-up to the first level frame, as the program itself notes them on stderr when
// BRIVAN_BENCH_FRAMES is set (engine/core/bench_frames.h), and what loading took: each loading
// stage's time and the loading screen's passes apart from the stages, beside the empty frames
// (clear and swap) that the program draws in the same window after every fourth pass (their
// time is left out of the first level frame's); a pass's median time is weighed against an
// empty frame's:
//
//   game_bench [--frames n] [--runs r]
//
// Each run also prints the pixel work of as many level frames again, as the program notes it
// (fragments rasterised and passing the depth test per pixel). Each case runs r times (3 by
// default) and the median is printed beside every run's figure. Besides the demo missions, two
// built levels of the render benchmark are played with its images: the large pillar grid and
// the open ground with towers and bridges.
// Prints figures only: speed never fails the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/built_level_images.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/lvl_writer.h"

namespace {

struct Case {
  const char* name;
  const char* mission;  // demo mission played as the menu-less mission "test"
  bool debugOverlay;
};

const Case kCases[] = {
    {"mission test", "test", false},
    {"mission hall", "hall", false},
    {"large level", "large", false},
    {"towers level", "towers", false},
    {"mission test, debug overlay", "test", true},
};

struct RunFigures {
  bool ok = false;
  double fps = 0;
  double firstFrameMs = 0;
  double passMedianMs = 0;   // the median loading pass's own time, without the stages'
  double emptyFrameMs = 0;   // the median empty frame drawn beside the passes
  double emptyFramesMs = 0;  // all of them
  std::string loadingNotes;  // the program's loading lines
  std::string fragments;     // the program's line on the pixel work, from "fragments" on
};

// The program's lines about loading, each indented under the run's figures.
std::string LoadingNotes(const std::string& err, RunFigures& figures) {
  std::string notes;
  const std::string key = "Brivan: loading ";
  for (size_t at = err.find(key); at != std::string::npos; at = err.find(key, at + 1)) {
    const size_t end = err.find('\n', at);
    const std::string line =
        err.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    notes += "  loading " + line + "\n";
    if (line.rfind("medians: pass ", 0) == 0) {
      const size_t empty = line.find("empty frame ");
      figures.passMedianMs = std::strtod(line.c_str() + 14, nullptr);
      if (empty != std::string::npos) figures.emptyFrameMs = std::strtod(line.c_str() + empty + 12, nullptr);
    }
    const size_t in = line.find(" in ");
    if (line.rfind("empty frames ", 0) == 0 && in != std::string::npos)
      figures.emptyFramesMs = std::strtod(line.c_str() + in + 4, nullptr);
  }
  return notes;
}

// The milliseconds the program noted for level frame `frame`; negative when it did not.
double NotedFrameTime(const std::string& err, long frame) {
  const std::string key = "Brivan: level frame " + std::to_string(frame) + " at ";
  const size_t at = err.find(key);
  if (at == std::string::npos) return -1;
  return std::strtod(err.c_str() + at + key.size(), nullptr);
}

// Sets the demo tree up for one case: the menu off, the overlay as asked, and the mission
// that the program plays without its menu ("test") made to be the case's mission.
bool PrepareCase(const std::string& folder, const Case& benchCase) {
  EngineCfgValues values;
  values.menuRun = false;
  values.debugPrint = benchCase.debugOverlay;
  if (!WriteEngineCfg(folder + "/base/settings/engine.cfg", values)) return false;
  const std::string missions = folder + "/base/missions/";
  if (!std::ifstream(missions + "demo_test.cnt")) {  // keep the demo's own "test" once
    if (!WriteText(missions + "demo_test.cnt", ReadText(missions + "test.cnt"))) return false;
  }
  if (std::string(benchCase.mission) == "test")
    return WriteText(missions + "test.cnt", ReadText(missions + "demo_test.cnt"));
  return WriteText(missions + "test.cnt",
                   "level: " + std::string(benchCase.mission) + "\n" + ReadText(missions + benchCase.mission + ".cnt"));
}

RunFigures RunOnce(const std::string& folder, long frames) {
  RunFigures figures;
  e2e::BrivanProcess brivan;
  if (!brivan.Start(folder, "", {"BRIVAN_BENCH_FRAMES=" + std::to_string(frames)})) return figures;
  // The game draws only while its window has the keyboard focus.
  brivan.FocusWindow();
  if (!brivan.WaitForExit(300)) {
    std::fprintf(stderr, "Brivan did not end after %ld frames:\n%s\n", frames, brivan.Err().c_str());
    return figures;
  }
  const std::string err = brivan.Err();
  const double first = NotedFrameTime(err, 1), last = NotedFrameTime(err, frames);
  if (first < 0 || last <= first) {
    std::fprintf(stderr, "Brivan noted no level frames:\n%s\n%s\n", err.c_str(), brivan.Log().c_str());
    return figures;
  }
  const size_t fragments = err.find("Brivan: fragments ");
  if (fragments != std::string::npos)
    figures.fragments = err.substr(fragments + 8, err.find('\n', fragments) - fragments - 8);
  figures.ok = true;
  figures.fps = (frames - 1) * 1000.0 / (last - first);
  figures.loadingNotes = LoadingNotes(err, figures);
  figures.firstFrameMs = first - figures.emptyFramesMs;
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 200;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(2L, std::atol(argv[++i]));
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--frames n] [--runs r]\n", argv[0]);
      return 2;
    }
  }
  TempFolder folder(false);
  if (folder.path().empty() || !e2e::MakeDemoTree(folder.path())) {
    std::fprintf(stderr, "cannot build the demo tree\n");
    return 1;
  }
  const std::string missions = folder.path() + "/base/missions/";
  if (!lvl::SaveLvl(missions + "large.lvl", lvl::BuildLargeLevel(20000)) ||
      !WriteText(missions + "large.cnt", ReadText(missions + "hall.cnt")) ||
      !lvl::SaveLvl(missions + "towers.lvl", lvl::BuildTowersLevel()) ||
      !WriteText(missions + "towers.cnt", ReadText(missions + "hall.cnt")) ||
      !WriteBuiltLevelImages(folder.path() + "/base")) {
    std::fprintf(stderr, "cannot write the built levels\n");
    return 1;
  }
  for (const Case& benchCase : kCases) {
    if (!PrepareCase(folder.path(), benchCase)) {
      std::fprintf(stderr, "cannot prepare %s\n", benchCase.name);
      return 1;
    }
    std::vector<double> fps, firstFrame, loadingPass, emptyFrame, ratio;
    for (int run = 0; run < runs; ++run) {
      const RunFigures figures = RunOnce(folder.path(), frames);
      if (!figures.ok) return 1;
      const double passRatio = figures.emptyFrameMs > 0 ? figures.passMedianMs / figures.emptyFrameMs : 0.0;
      std::printf(
          "%s, run %d: %.1f fps over %ld frames, first level frame %.0f ms after start\n%s"
          "  loading pass %.2f ms = %.2f empty frames beside it (medians)\n  %s\n",
          benchCase.name, run + 1, figures.fps, frames, figures.firstFrameMs, figures.loadingNotes.c_str(),
          figures.passMedianMs, passRatio,
          figures.fragments.empty() ? "fragments: not noted" : figures.fragments.c_str());
      std::fflush(stdout);
      fps.push_back(figures.fps);
      firstFrame.push_back(figures.firstFrameMs);
      loadingPass.push_back(figures.passMedianMs);
      emptyFrame.push_back(figures.emptyFrameMs);
      ratio.push_back(passRatio);
    }
    std::printf(
        "%s: %.1f fps, first level frame %.0f ms after start, loading pass %.2f ms, empty frame %.2f ms, "
        "pass = %.2f empty frames (median of %d runs at 1024 x 768)\n",
        benchCase.name, Median(fps), Median(firstFrame), Median(loadingPass), Median(emptyFrame), Median(ratio), runs);
  }
  return 0;
}
