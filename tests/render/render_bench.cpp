// Benchmark: frames per second drawing a level into a shown 1024 x 768 window, swapped after
// every frame as the program shows its frames, and traces per second against the level (short
// sweeps around the views and long ones from view to view); then
// box traces per second on a built level whose floor is hundreds of curved patches.
//
//   render_bench [level.lvl] [--view x y z]... [--yaw a]... [--frames n] [--traces n] [--font face]
//                [--patches n]
//
// With a level file, textures come from base/ of the working folder, as in the game. Without
// one, a large level of pillars is built into a temporary folder, and after it a level of long
// corridors and an open yard under a sky are drawn from their start points too. Viewpoints are
// map coordinates (z up, as entity origins are written); without any, the level's start points
// 40 units up are used.
// Each view is drawn looking along the given yaws (degrees; 0, 90, 180 and 270 without any),
// and each prints one line:
//
//   view X Y Z yaw A: F fps, M ms/frame, D draws, B binds, S state changes
//   fragments X Y Z yaw A: R rasterized, P passed per pixel
//
// with the GL calls per frame as gl_call_counts.h counts them, and then what a frame costs in
// pixel work: the fragments shaded (a pipeline-statistics query, "n/a" where the driver has
// none) and the samples that passed the depth test, each per pixel of the window, averaged
// over as many frames again, drawn after the timed ones so that the queries cost them nothing. An empty frame (clear and swap)
// at the same size is measured first, as the floor of what any frame costs, and then a frame
// of text as heavy as the game's debug overlay on its own (twenty lines, each printed in black
// one unit down and right and then in colour, from the given face, Debian's DejaVu Sans by
// default). Prints figures only:
// speed never fails the run.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/font.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/level/frustum.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/spawners.h"
#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Options {
  std::string level;
  std::vector<Vec3> views;  // map axes
  std::vector<float> yaws;  // degrees
  int frames = 60;          // per view direction
  int traces = 200000;
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int patches = 400;  // of the patch-heavy level
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--view" && i + 3 < argc) {
      options.views.push_back(Vec3(std::strtof(argv[i + 1], nullptr), std::strtof(argv[i + 2], nullptr),
                                   std::strtof(argv[i + 3], nullptr)));
      i += 3;
    } else if (arg == "--yaw" && i + 1 < argc) {
      options.yaws.push_back(std::strtof(argv[++i], nullptr));
    } else if (arg == "--font" && i + 1 < argc) {
      options.font = argv[++i];
    } else if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--traces" && i + 1 < argc) {
      options.traces = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--patches" && i + 1 < argc) {
      options.patches = std::max(1, std::atoi(argv[++i]));
    } else if (!arg.empty() && arg[0] != '-' && options.level.empty()) {
      options.level = arg;
    } else {
      std::fprintf(stderr,
                   "usage: %s [level.lvl] [--view x y z]... [--yaw a]... [--frames n] [--traces n] [--font face] "
                   "[--patches n]\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

// A 128 x 128 texture in a pattern of its own for each shader of the built levels, and the six
// sky box sides, under base/ of the working folder: each surface kind is drawn with a texture
// of its own, as in a real level.
void WriteBuiltLevelTextures() {
  int seed = 0;
  for (const std::string& name : lvl::BuiltLevelImageNames()) {
    std::vector<uint8_t> rgb(128 * 128 * 3);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * 128 + x) * 3];
        const int band = ((x >> (2 + seed % 3)) + (y >> (3 - seed % 2))) & 1;
        p[0] = static_cast<uint8_t>(90 + 15 * seed + 60 * band);
        p[1] = static_cast<uint8_t>(160 - 9 * seed + (x ^ y) % 32);
        p[2] = static_cast<uint8_t>(60 + 13 * seed + 40 * band);
      }
    fs::create_directories((fs::path("base") / name).parent_path());
    if (!WriteTga("base/" + name + ".tga", 128, 128, 3, rgb.data(), false))
      std::fprintf(stderr, "cannot write the texture %s\n", name.c_str());
    ++seed;
  }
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

// Frames of nothing but a clear and a swap: what the window alone costs at this size.
void BenchmarkEmptyFrames(const GlTestContext& gl, int frames) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.SwapBuffers();
  glFinish();
  const Clock::time_point start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.SwapBuffers();
  }
  glFinish();
  std::printf("empty frame: %.1f fps\n", frames / SecondsSince(start));
}

void PrintFrameFigures(const char* what, int frames, double seconds, const GlCallCounts& counts) {
  std::printf("%s: %.1f fps, %.2f ms/frame, %ld draws, %ld binds, %ld state changes\n", what, frames / seconds,
              1000.0 * seconds / frames, counts.draws / frames, counts.binds / frames, counts.stateChanges / frames);
}

// The debug overlay's text: twenty labels and figures, each printed in black one unit down and
// right, then in its colour, at the HUD's font size.
void DrawDebugText(const GlyphFont& font) {
  for (int i = 0; i < 20; ++i) {
    const float x = i < 16 ? 5.0f : 880.0f, y = static_cast<float>(i < 16 ? 20 * i : 620 + 20 * (i - 16));
    for (int copy = 0; copy < 2; ++copy) {
      if (copy == 0) glColor3f(0, 0, 0);
      else glColor3f(1.0f, 0.8f, 0.2f);
      PrintText(font, x + (copy == 0 ? 1.0f : 0.0f), y + (copy == 0 ? 1.0f : 0.0f), "Brush Faces drawn: %d (%0.2f)",
                1234 + i, 3.25 * i);
    }
  }
}

void BenchmarkTextFrames(const GlTestContext& gl, const std::string& face, int frames) {
  gScreenWidth = gClientWidth = gl.width();
  gScreenHeight = gClientHeight = gl.height();
  GlyphFont font;
  try {
    LoadTextFont(font, face.c_str(), 12);
  } catch (const std::exception& error) {
    std::printf("debug text frame: not measured (%s: %s)\n", face.c_str(), error.what());
    return;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  ResyncGlState();
  DrawDebugText(font);  // warm-up
  gl.SwapBuffers();
  glFinish();
  ResetGlCallCounts();
  const Clock::time_point start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResyncGlState();  // once a frame, as the shell's pass does
    DrawDebugText(font);
    gl.SwapBuffers();
  }
  glFinish();
  PrintFrameFigures("debug text frame", frames, SecondsSince(start), ReadGlCallCounts());
  UnloadTextFont(font);
  glColor3f(1, 1, 1);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// The fragments shaded and the samples passing the depth test over frames of one view, each per
// pixel and frame. The fragment count needs GL_ARB_pipeline_statistics_query; without it that
// figure is negative.
struct FragmentFigures {
  double rasterized = -1, passed = 0;
};

bool HasPipelineStatistics() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_pipeline_statistics_query") != nullptr;
}

FragmentFigures MeasureFragments(const GlTestContext& gl, LevelMap& map, Vec3 eye, int frames) {
  static const bool statistics = HasPipelineStatistics();
  GLuint queries[2] = {0, 0};
  glGenQueries(2, queries);
  glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
  if (statistics) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[1]);
  for (int f = 0; f < frames; ++f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResyncGlState();  // once a frame, as the shell's pass does
    map.RenderLevel(eye, 0);
    gl.SwapBuffers();
  }
  if (statistics) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 passed = 0, shaded = 0;
  glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &passed);
  if (statistics) glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &shaded);
  glDeleteQueries(2, queries);
  const double pixels = static_cast<double>(gl.width()) * gl.height() * frames;
  FragmentFigures figures;
  figures.passed = static_cast<double>(passed) / pixels;
  if (statistics) figures.rasterized = static_cast<double>(shaded) / pixels;
  return figures;
}

// Each view (map axes) along each yaw, every frame cleared, drawn and swapped.
void BenchmarkFrames(const GlTestContext& gl, LevelMap& map, const std::vector<Vec3>& mapViews,
                     const std::vector<float>& yaws, int frames) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  double totalSeconds = 0;
  long totalFrames = 0;
  for (const Vec3& mapView : mapViews) {
    const Vec3 eye = MapToGlAxes(mapView);
    for (float yaw : yaws) {
      SetView(eye, yaw);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      ResyncGlState();
      map.RenderLevel(eye, 0);  // warm-up
      gl.SwapBuffers();
      glFinish();
      ResetGlCallCounts();
      const Clock::time_point start = Clock::now();
      for (int f = 0; f < frames; ++f) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ResyncGlState();  // once a frame, as the shell's pass does
        map.RenderLevel(eye, 0);
        gl.SwapBuffers();
      }
      glFinish();
      const double seconds = SecondsSince(start);
      char what[128];
      std::snprintf(what, sizeof what, "view %g %g %g yaw %g", mapView.x, mapView.y, mapView.z, yaw);
      PrintFrameFigures(what, frames, seconds, ReadGlCallCounts());
      const FragmentFigures fragments = MeasureFragments(gl, map, eye, frames);
      char rasterized[32] = "n/a";
      if (fragments.rasterized >= 0) std::snprintf(rasterized, sizeof rasterized, "%.2f", fragments.rasterized);
      std::printf("fragments %g %g %g yaw %g: %s rasterized, %.2f passed per pixel\n", mapView.x, mapView.y, mapView.z,
                  yaw, rasterized, fragments.passed);
      totalSeconds += seconds;
      totalFrames += frames;
    }
  }
  std::printf("render: %ld frames in %.2f s, %.1f fps at %d x %d, %d faces in the last view\n", totalFrames,
              totalSeconds, totalFrames / totalSeconds, gl.width(), gl.height(), gDrawnFaceCount);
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
    ends.push_back(
        Vec3(s.x + std::cos(a) * std::cos(b) * l, s.y + std::sin(b) * l, s.z + std::sin(a) * std::cos(b) * l));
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

// A built real-like level drawn from its start points, eye height above them, with the yaws
// of the main level, in a folder of its own.
void BenchmarkBuiltLevel(const GlTestContext& gl, const char* name, const lvl::LvlContents& contents,
                         const std::vector<float>& yaws, int frames) {
  const TempFolder folder(true, {"base/missions", "base/settings"});
  const std::string path = std::string("base/missions/") + name + ".lvl";
  WriteBuiltLevelTextures();
  auto map = std::make_unique<LevelMap>();
  if (!lvl::SaveLvl(path, contents) || !map->LoadLevel(path.c_str())) {
    std::fprintf(stderr, "cannot build the %s level\n", name);
    return;
  }
  std::printf("%s level: %d faces, %d leaves, %d clusters\n", name, map->faceCount, map->leafCount, map->clusterCount);
  std::vector<Vec3> views;
  for (int i = 0; i < gStartPointCount; ++i)
    views.push_back(Vec3(gStartPoints[i].x, gStartPoints[i].y, gStartPoints[i].z + 40));
  BenchmarkFrames(gl, *map, views, yaws, frames);
}

// Box traces from wall to wall across the level, at heights from among the pillars' tops to
// under the ceiling: long sweeps through many leaves, where a brush listed in several of them
// is met again and again.
void BenchmarkLongSweeps(LevelMap& map, int count) {
  Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (int i = 0; i < map.vertexCount; ++i) {
    const Vec3& p = map.vertices[i].position;
    lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  if (!(lo.x < hi.x)) return;
  const Vec3 boxMins(-15, -24, -15), boxMaxs(15, 32, 15);  // the player's box
  std::mt19937 random(54321);
  std::uniform_real_distribution<float> x(lo.x + 20, hi.x - 20), z(lo.z + 20, hi.z - 20);
  std::uniform_real_distribution<float> y(lo.y + (hi.y - lo.y) * 0.4f, hi.y - 40);
  std::vector<Vec3> starts, ends;
  double length = 0;
  for (int i = 0; i < count; ++i) {
    const Vec3 s(x(random), y(random), z(random)), e(x(random), y(random), z(random));
    starts.push_back(s);
    ends.push_back(e);
    length += std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y) + (e.z - s.z) * (e.z - s.z));
  }
  int hits = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) hits += map.TraceBox(starts[i], ends[i], boxMins, boxMaxs).fraction < 1.0f;
  const double seconds = SecondsSince(start);
  std::printf("long box traces: %d in %.2f s, %.0f traces/s (%d hit, %.0f units long on average)\n", count, seconds,
              count / seconds, hits, length / count);
}

// Builds the patch-heavy level in a folder of its own, loads it without textures and sweeps
// the player's box from above its start points, as the other level's traces do.
void BenchmarkPatchLevel(int patches, int traces) {
  const TempFolder folder(true, {"base/missions", "base/settings"});
  if (!lvl::SaveLvl("base/missions/patches.lvl", lvl::BuildPatchLevel(patches))) {
    std::fprintf(stderr, "cannot write the patch level\n");
  } else {
    auto map = std::make_unique<LevelMap>();
    const Clock::time_point start = Clock::now();
    if (map->LoadLevel("base/missions/patches.lvl", LevelLoadMode::DataOnly)) {
      std::printf("patch level: %d patches, %d collision triangles, %d vertices, loaded in %.2f s\n",
                  map->tracer.patchCollision.GetPatchCount(), map->tracer.patchCollision.GetTriangleCount(),
                  map->vertexCount, SecondsSince(start));
      const int32_t triangles = map->tracer.patchCollision.GetTriangleCount();
      const size_t bytes = map->tracer.patchCollision.GetCollisionBytes();
      std::printf("patch collision: %zu bytes, %.1f per triangle\n", bytes,
                  triangles > 0 ? static_cast<double>(bytes) / triangles : 0.0);
      std::vector<Vec3> views;
      for (int i = 0; i < gStartPointCount; ++i) views.push_back(MapToGlAxes(gStartPoints[i]));
      if (!views.empty()) {
        std::printf("patch level ");
        std::fflush(stdout);
        BenchmarkTraces(*map, views, traces);
      }
    }
  }
}

// Builds the level of slanted brushes in a folder of its own and sweeps the player's box across
// it as across the large level: the brushes' tree on brushes as map compilers write them.
void BenchmarkSlopedLevel(int traces) {
  const TempFolder folder(true, {"base/missions", "base/settings"});
  if (!lvl::SaveLvl("base/missions/sloped.lvl", lvl::BuildSlopedLevel(48))) {
    std::fprintf(stderr, "cannot write the sloped level\n");
    return;
  }
  auto map = std::make_unique<LevelMap>();
  if (!map->LoadLevel("base/missions/sloped.lvl", LevelLoadMode::DataOnly)) return;
  std::printf("sloped level: %d brushes, %d leaves, brush tree %zu bytes\n", map->brushCount, map->leafCount,
              map->tracer.traceIndex.brushTree.Bytes());
  std::printf("sloped level ");
  std::fflush(stdout);
  BenchmarkLongSweeps(*map, traces);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  fs::path levelPath;
  std::unique_ptr<TempFolder> scratch;
  if (options.level.empty()) {
    scratch.reset(new TempFolder(false, {"base/missions", "base/settings"}));
    levelPath = fs::path(scratch->path()) / "base" / "missions" / "large.lvl";
    const Clock::time_point start = Clock::now();
    if (!lvl::SaveLvl(levelPath.string(), lvl::BuildLargeLevel(20000))) {
      std::fprintf(stderr, "cannot write %s\n", levelPath.string().c_str());
      return 1;
    }
    std::printf("built a large level in %.2f s\n", SecondsSince(start));
    fs::current_path(scratch->path());
    WriteBuiltLevelTextures();
  } else {
    levelPath = fs::absolute(options.level);
  }

  int status = 0;
  {
    GlTestContext gl(1024, 768, GlTestContext::Window::kShown);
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
        std::vector<Vec3> mapViews = options.views;
        // Eye height above the start points.
        for (int i = 0; mapViews.empty() && i < gStartPointCount; ++i)
          mapViews.push_back(Vec3(gStartPoints[i].x, gStartPoints[i].y, gStartPoints[i].z + 40));
        if (mapViews.empty()) mapViews.push_back(Vec3(0, 0, 64));
        const std::vector<float> yaws = options.yaws.empty() ? std::vector<float>{0, 90, 180, 270} : options.yaws;
        BenchmarkEmptyFrames(gl, 4 * options.frames);
        BenchmarkTextFrames(gl, options.font, 2 * options.frames);
        BenchmarkFrames(gl, *map, mapViews, yaws, options.frames);
        std::vector<Vec3> glViews;
        for (const Vec3& v : mapViews) glViews.push_back(MapToGlAxes(v));
        BenchmarkTraces(*map, glViews, options.traces);
        BenchmarkLongSweeps(*map, options.traces);
      }
      map.reset();
      if (options.level.empty()) {
        const std::vector<float> yaws = options.yaws.empty() ? std::vector<float>{0, 90, 180, 270} : options.yaws;
        BenchmarkBuiltLevel(gl, "corridors", lvl::BuildCorridorLevel(), yaws, options.frames);
        BenchmarkBuiltLevel(gl, "yard", lvl::BuildYardLevel(), yaws, options.frames);
      }
      BenchmarkPatchLevel(options.patches, options.traces);
      BenchmarkSlopedLevel(options.traces);
    }
  }
  return status;
}
