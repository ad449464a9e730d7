// Benchmark: frames per second drawing a level at 1024 x 768, and traces per second against it;
// then box traces per second on a built level whose floor is hundreds of curved patches.
//
//   render_bench [level.lvl] [--view x y z]... [--frames n] [--traces n] [--patches n]
//
// With a level file, textures come from base/ of the working folder, as in the game. Without
// one, a large level is built into a temporary folder. Viewpoints are map coordinates (z up,
// as entity origins are written); without any, the level's start points are used. Prints
// figures only: speed never fails the run.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/vec3.h"
#include "engine/world/frustum.h"
#include "engine/world/level_map.h"
#include "engine/world/level_render.h"
#include "engine/world/spawners.h"
#include "engine/world/trace.h"
#include "tests/support/gl_test_context.h"
#include "tools/lib/lvl_writer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
  std::string level;
  std::vector<Vec3> views;  // map axes
  int frames = 60;          // per view direction
  int traces = 200000;
  int patches = 400;  // of the patch-heavy level
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--view" && i + 3 < argc) {
      options.views.push_back(Vec3(std::strtof(argv[i + 1], nullptr), std::strtof(argv[i + 2], nullptr),
                                   std::strtof(argv[i + 3], nullptr)));
      i += 3;
    } else if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--traces" && i + 1 < argc) {
      options.traces = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--patches" && i + 1 < argc) {
      options.patches = std::max(1, std::atoi(argv[++i]));
    } else if (!arg.empty() && arg[0] != '-' && options.level.empty()) {
      options.level = arg;
    } else {
      std::fprintf(stderr, "usage: %s [level.lvl] [--view x y z]... [--frames n] [--traces n] [--patches n]\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

// The game's view: 55 degrees vertical field, near 1, far 80000.
void SetView(Vec3 eye, float yawDegrees) {
  const float yaw = yawDegrees * 3.1415927f / 180.0f;
  const Vec3 target(eye.x + std::sin(yaw), eye.y, eye.z - std::cos(yaw));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(55.0, 1024.0 / 768.0, 1.0, 80000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
  gFrustum.ExtractFrustum();
}

void BenchmarkFrames(LevelMap& map, const std::vector<Vec3>& views, int frames) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  double totalSeconds = 0;
  long totalFrames = 0;
  for (size_t v = 0; v < views.size(); ++v) {
    const Vec3 eye = views[v];
    std::printf("view %zu at GL (%.1f, %.1f, %.1f):", v, eye.x, eye.y, eye.z);
    double viewSeconds = 0;
    for (int yaw = 0; yaw < 360; yaw += 90) {
      SetView(eye, static_cast<float>(yaw));
      map.RenderLevel(eye, 0);  // warm-up
      glFinish();
      const Clock::time_point start = Clock::now();
      for (int f = 0; f < frames; ++f) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map.RenderLevel(eye, 0);
      }
      glFinish();
      const double seconds = SecondsSince(start);
      viewSeconds += seconds;
      std::printf("  yaw %3d: %d faces, %.1f fps", yaw, gDrawnFaceCount, frames / seconds);
    }
    std::printf("\n");
    totalSeconds += viewSeconds;
    totalFrames += 4L * frames;
  }
  std::printf("render: %ld frames in %.2f s, %.1f fps at 1024 x 768\n", totalFrames, totalSeconds,
              totalFrames / totalSeconds);
}

void BenchmarkTraces(LevelMap& map, const std::vector<Vec3>& views, int count) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::uniform_real_distribution<float> length(50.0f, 1000.0f);
  std::vector<Vec3> starts, ends;
  starts.reserve(count);
  ends.reserve(count);
  for (int i = 0; i < count; ++i) {
    const Vec3 s = views[i % views.size()];
    const float a = angle(random), b = angle(random) * 0.25f - 0.785f, l = length(random);
    starts.push_back(s);
    ends.push_back(Vec3(s.x + std::cos(a) * std::cos(b) * l, s.y + std::sin(b) * l, s.z + std::sin(a) * std::cos(b) * l));
  }
  const Vec3 boxMins(-15, -50, -15), boxMaxs(15, 10, 15);  // a player-sized box
  int hits = 0;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) hits += map.TraceBox(starts[i], ends[i], boxMins, boxMaxs).fraction < 1.0f;
  double seconds = SecondsSince(start);
  std::printf("box traces: %d in %.2f s, %.0f traces/s (%d hit)\n", count, seconds, count / seconds, hits);
  hits = 0;
  start = Clock::now();
  for (int i = 0; i < count; ++i) hits += map.TraceRay(starts[i], ends[i]).fraction < 1.0f;
  seconds = SecondsSince(start);
  std::printf("ray traces: %d in %.2f s, %.0f traces/s (%d hit)\n", count, seconds, count / seconds, hits);
}

// Builds the patch-heavy level in a folder of its own, loads it without textures and sweeps
// the player's box from above its start points, as the other level's traces do.
void BenchmarkPatchLevel(int patches, int traces) {
  const fs::path before = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("brivan_patch_bench_" + std::to_string(getpid()));
  fs::create_directories(folder / "base" / "missions");
  fs::create_directories(folder / "base" / "settings");
  fs::current_path(folder);
  if (!lvl::SaveLvl("base/missions/patches.lvl", lvl::BuildPatchLevel(patches))) {
    std::fprintf(stderr, "cannot write the patch level\n");
  } else {
    auto map = std::make_unique<LevelMap>();
    const Clock::time_point start = Clock::now();
    if (map->LoadLevel("base/missions/patches.lvl", LevelLoadMode::DataOnly)) {
      std::printf("patch level: %d patches, %d collision triangles, %d vertices, loaded in %.2f s\n",
                  map->patchCollision.GetPatchCount(), map->patchCollision.GetTriangleCount(), map->vertexCount,
                  SecondsSince(start));
      std::vector<Vec3> views;
      for (int i = 0; i < gStartPointCount; ++i) views.push_back(MapToGlAxes(gStartPoints[i]));
      if (!views.empty()) {
        std::printf("patch level ");
        std::fflush(stdout);
        BenchmarkTraces(*map, views, traces);
      }
    }
  }
  fs::current_path(before);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  fs::path levelPath;
  fs::path scratch;
  if (options.level.empty()) {
    scratch = fs::temp_directory_path() / ("brivan_render_bench_" + std::to_string(getpid()));
    fs::create_directories(scratch / "base" / "missions");
    fs::create_directories(scratch / "base" / "settings");
    levelPath = scratch / "base" / "missions" / "large.lvl";
    const Clock::time_point start = Clock::now();
    if (!lvl::SaveLvl(levelPath.string(), lvl::BuildLargeLevel(20000))) {
      std::fprintf(stderr, "cannot write %s\n", levelPath.string().c_str());
      return 1;
    }
    std::printf("built a large level in %.2f s\n", SecondsSince(start));
    fs::current_path(scratch);
  } else {
    levelPath = fs::absolute(options.level);
  }

  int status = 0;
  {
    GlTestContext gl(1024, 768);
    if (!gl.ok()) {
      std::fprintf(stderr, "no GL context: %s\n", gl.error().c_str());
      status = 1;
    } else {
      auto map = std::make_unique<LevelMap>();
      const Clock::time_point start = Clock::now();
      if (!map->LoadLevel(levelPath.string().c_str())) {
        std::fprintf(stderr, "cannot load %s\n", levelPath.string().c_str());
        status = 1;
      } else {
        std::printf("loaded %s in %.2f s: %d faces, %d leaves, %d brushes, %d clusters\n", levelPath.string().c_str(),
                    SecondsSince(start), map->faceCount, map->leafCount, map->brushCount, map->clusterCount);
        std::vector<Vec3> views;
        for (const Vec3& v : options.views) views.push_back(MapToGlAxes(v));
        for (int i = 0; views.empty() && i < gStartPointCount; ++i) views.push_back(MapToGlAxes(gStartPoints[i]));
        if (views.empty()) views.push_back(Vec3(0, 64, 0));
        // Eye height above the start point.
        if (options.views.empty())
          for (Vec3& v : views) v.y += 40;
        BenchmarkFrames(*map, views, options.frames);
        BenchmarkTraces(*map, views, options.traces);
      }
      map.reset();
      BenchmarkPatchLevel(options.patches, options.traces);
    }
  }
  if (!scratch.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  }
  return status;
}
