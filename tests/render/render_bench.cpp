// Benchmark: the game's own frames drawing a level, and traces per second against it (short
// sweeps around the views and long ones from view to view); then box traces per second on a
// built level whose floor is hundreds of curved patches, and long sweeps across a level of
// slanted brushes.
//
//   render_bench [level.lvl] [--view x y z]... [--yaw a]... [--frames n] [--traces n] [--font face]
//                [--patches n]
//
// It runs by hand from any folder on an X display (ctest -L bench runs it too): the content
// builder that writes its demo tree is found beside it, in the build folder above its own
// executable.
//
// The frames are the program's: for each level a child of this benchmark runs the engine's
// shell with the game's table of operations in a folder holding a base/ tree (the demo's, for
// the console, the HUD and the font), the menu off and the level as the mission "test", so the
// level is loaded by the loading stages and drawn by the game pass as when playing: the
// console's set-up, the mission's fog, the HUD and the console after the level, a swap after
// every frame. The only thing the benchmark changes in those frames is the camera, which it
// places at each view after the game pass's own camera update.
//
// With a level file, the level is played in a folder whose base/ holds what base/ of the
// working folder holds (textures, scripts, models...) over the demo tree. Without one, a large
// level of pillars is built, and after it a level of long corridors, an open yard under a sky
// (played in fog) and open ground with towers and bridges, each drawn from its start points.
// Viewpoints are map coordinates (z up, as entity origins are written), where the camera
// stands; without any, the level's start points 40 units up are used.
// Each view is drawn looking along the given yaws (degrees; 0, 90, 180 and 270 without any),
// and each prints one line:
//
//   view X Y Z yaw A: F fps, M ms/frame, C cpu ms/frame (T on the main thread), D draws, B binds,
//                     S state changes
//   fragments X Y Z yaw A: R rasterized, P passed per pixel
//
// with the processor time the process (all its threads, the driver's among them) and its main
// thread (the game, and the driver's work before it hands the frame to its rasterisers) spent a
// frame, which other load on the machine hardly changes, the GL calls per frame as gl_call_counts.h
// counts them, and then what a frame costs in
// pixel work: the fragments shaded (a pipeline-statistics query, "n/a" where the driver has
// none) and the samples that passed the depth test (an occlusion query; either is "n/a" where
// its query could not run), each per pixel of the window, averaged
// over as many frames again, drawn after the timed ones so that the queries cost them nothing.
// Before the views, the same window's empty frame (the game pass's clear, the console and a
// swap) is measured as the floor of what any frame costs. A frame of text as heavy as the
// game's debug overlay on its own (twenty lines, each printed in black one unit down and right
// and then in colour, from the given face, Debian's DejaVu Sans by default) is measured first,
// in a window of the benchmark's own. Prints figures only: speed never fails the run.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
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

#include "engine/core/game_ops.h"
#include "engine/core/settings.h"
#include "engine/core/shell_state.h"
#include "engine/gl/font.h"
#include "engine/gl/fragment_counter.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/spawners.h"
#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "engine/shell.h"
#include "game/camera.h"
#include "game/game_ops_table.h"
#include "game/scene.h"
#include "platform/window.h"
#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/built_level_images.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time in seconds of the whole process (every thread's, the driver's rasterisers
// among them), or of the calling thread alone.
double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

struct Options {
  std::string level;
  std::string playFolder;   // the child's mode: play the mission "test" of this folder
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
    } else if (arg == "--play" && i + 1 < argc) {
      options.playFolder = argv[++i];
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

// ---- The child: the program's frames, the camera placed by the benchmark ----

// What the child's passes are doing: first the empty frames, then for each view and yaw a few
// frames to settle, the timed frames and the frames whose pixel work is counted.
struct PlayRun {
  enum class Phase { kEmptyWarm, kEmpty, kWarm, kTimed, kCounted, kDone };
  std::vector<Vec3> views;  // map axes
  std::vector<float> yaws;
  long frames = 60;
  Phase phase = Phase::kEmptyWarm;
  size_t step = 0;  // view x yaws + yaw
  long frame = 0;   // within the phase
  Clock::time_point start;
  double startProcessSeconds = 0;
  double startThreadSeconds = 0;
  FragmentCounter counter;
  double totalSeconds = 0;
  long totalFrames = 0;
};
PlayRun gRun;

constexpr long kWarmFrames = 3;

bool EmptyPhase() { return gRun.phase == PlayRun::Phase::kEmptyWarm || gRun.phase == PlayRun::Phase::kEmpty; }

Vec3 StepView() { return gRun.views[gRun.step / gRun.yaws.size()]; }
float StepYaw() { return gRun.yaws[gRun.step % gRun.yaws.size()]; }

// The camera at the step's view, looking level along its yaw (0 along -z of GL, 90 along +x).
void PlaceCamera() {
  const Vec3 eye = MapToGlAxes(StepView());
  const float yaw = StepYaw() * 3.1415927f / 180.0f;
  gCamera.PositionCamera(eye.x, eye.y, eye.z, eye.x + std::sin(yaw), eye.y, eye.z - std::cos(yaw), 0, 1, 0);
}

void BenchBeginFrame() {
  if (EmptyPhase()) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gShowMenuCursor = 0;
    return;
  }
  if (gRun.phase == PlayRun::Phase::kCounted && gRun.frame == 0) gRun.counter.Begin();
  BeginFrame();
  PlaceCamera();
}

void BenchRenderWorld() {
  if (!EmptyPhase()) RenderWorld();
}

void StartPhase(PlayRun::Phase phase) {
  gRun.phase = phase;
  gRun.frame = 0;
  if (phase == PlayRun::Phase::kEmpty || phase == PlayRun::Phase::kTimed) {
    glFinish();
    ResetGlCallCounts();
    gRun.start = Clock::now();
    gRun.startProcessSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    gRun.startThreadSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  }
}

void PrintViewFigures(double seconds) {
  const Vec3 view = StepView();
  const GlCallCounts counts = ReadGlCallCounts();
  const long n = gRun.frames;
  const double processSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - gRun.startProcessSeconds;
  const double threadSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gRun.startThreadSeconds;
  std::printf(
      "view %g %g %g yaw %g: %.1f fps, %.2f ms/frame, %.2f cpu ms/frame (%.2f on the main thread), %ld draws, "
      "%ld binds, %ld state changes\n",
      view.x, view.y, view.z, StepYaw(), n / seconds, 1000.0 * seconds / n, 1000.0 * processSeconds / n,
      1000.0 * threadSeconds / n, counts.draws / n, counts.binds / n, counts.stateChanges / n);
  std::fflush(stdout);
  gRun.totalSeconds += seconds;
  gRun.totalFrames += n;
}

void PrintFragmentFigures() {
  char figures[96];
  FormatFragmentFigures(gRun.counter.End(gRun.frames, gClientWidth, gClientHeight), figures, sizeof figures);
  const Vec3 view = StepView();
  std::printf("fragments %g %g %g yaw %g: %s\n", view.x, view.y, view.z, StepYaw(), figures);
  std::fflush(stdout);
}

// Moves the run on after a frame has been swapped.
void AdvanceRun() {
  using Phase = PlayRun::Phase;
  ++gRun.frame;
  switch (gRun.phase) {
    case Phase::kEmptyWarm:
      if (gRun.frame >= kWarmFrames) StartPhase(Phase::kEmpty);
      break;
    case Phase::kEmpty:
      if (gRun.frame >= 4 * gRun.frames) {
        glFinish();
        std::printf("empty frame: %.1f fps\n", gRun.frame / SecondsSince(gRun.start));
        StartPhase(Phase::kWarm);
      }
      break;
    case Phase::kWarm:
      if (gRun.frame >= kWarmFrames) StartPhase(Phase::kTimed);
      break;
    case Phase::kTimed:
      if (gRun.frame >= gRun.frames) {
        glFinish();
        PrintViewFigures(SecondsSince(gRun.start));
        StartPhase(Phase::kCounted);
      }
      break;
    case Phase::kCounted:
      if (gRun.frame >= gRun.frames) {
        PrintFragmentFigures();
        if (++gRun.step < gRun.views.size() * gRun.yaws.size()) {
          StartPhase(Phase::kWarm);
        } else {
          std::printf("render: %ld frames in %.2f s, %.1f fps at %d x %d, %d faces in the last view\n",
                      gRun.totalFrames, gRun.totalSeconds, gRun.totalFrames / gRun.totalSeconds, gClientWidth,
                      gClientHeight, gDrawnFaceCount);
          gRun.phase = Phase::kDone;
          platform::PostQuitMessage(0);
        }
      }
      break;
    case Phase::kDone: break;
  }
}

void BenchEndFrame(uint32_t passTime) {
  if (EmptyPhase()) platform::SwapBuffers(gDeviceContext);
  else EndFrame(passTime);
  AdvanceRun();
}

// Runs the program in folder with the benchmark's camera; its status.
int Play(const Options& options) {
  if (chdir(options.playFolder.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", options.playFolder.c_str());
    return 1;
  }
  gRun.views = options.views;
  gRun.yaws = options.yaws;
  gRun.frames = options.frames;
  GameOps ops = MakeGameOps();
  ops.beginFrame = BenchBeginFrame;
  ops.renderWorld = BenchRenderWorld;
  ops.endFrame = BenchEndFrame;
  RegisterGameOps(ops);
  const int status = WinMain("");
  if (gRun.phase != PlayRun::Phase::kDone) {
    std::fprintf(stderr, "the program ended before the benchmark's frames were drawn (status %d)\n", status);
    return 1;
  }
  return status;
}

// ---- The parent: the levels, the folders they are played in, the traces ----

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

void BenchmarkTextFrames(const std::string& face, int frames) {
  GlTestContext gl(1024, 768, GlTestContext::Window::kShown);
  if (!gl.ok()) {
    std::printf("debug text frame: not measured (no GL context: %s)\n", gl.error().c_str());
    return;
  }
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
  const double seconds = SecondsSince(start);
  const GlCallCounts counts = ReadGlCallCounts();
  std::printf("debug text frame: %.1f fps, %.2f ms/frame, %ld draws, %ld binds, %ld state changes\n", frames / seconds,
              1000.0 * seconds / frames, counts.draws / frames, counts.binds / frames, counts.stateChanges / frames);
  UnloadTextFont(font);
}

// The level's start points, 40 units up (map axes), or the given views.
std::vector<Vec3> ViewsOf(const std::string& levelPath, const std::vector<Vec3>& given) {
  if (!given.empty()) return given;
  std::vector<Vec3> views;
  auto map = std::make_unique<LevelMap>();
  if (map->LoadLevel(levelPath.c_str(), LevelLoadMode::DataOnly))
    for (int i = 0; i < gStartPointCount; ++i)
      views.push_back(Vec3(gStartPoints[i].x, gStartPoints[i].y, gStartPoints[i].z + 40));
  if (views.empty()) views.push_back(Vec3(0, 0, 64));
  return views;
}

// Sets base/ of folder up to play levelName (a level file in base/missions) as the mission
// "test", without the menu, in fog or not.
bool PrepareMission(const std::string& folder, const std::string& levelName, bool fog) {
  EngineCfgValues values;
  values.menuRun = false;
  MissionFileSettings mission;
  mission.level = levelName;
  if (fog) {
    mission.fog = 1;
    mission.fogDensity = 0.6f;
    mission.fogColour[0] = 0.45f;
    mission.fogColour[1] = 0.5f;
    mission.fogColour[2] = 0.55f;
  }
  return WriteEngineCfg(folder + "/base/settings/engine.cfg", values) &&
         WriteMissionFile(folder + "/base/missions/test.cnt", mission);
}

// Plays the mission "test" of folder in a child of this program at each view and yaw.
bool PlayInChild(const std::string& folder, const std::vector<Vec3>& views, const std::vector<float>& yaws,
                 int frames) {
  std::vector<std::string> args = {"/proc/self/exe", "--play", folder, "--frames", std::to_string(frames)};
  for (const Vec3& v : views) {
    args.insert(args.end(), {"--view", std::to_string(v.x), std::to_string(v.y), std::to_string(v.z)});
  }
  for (float yaw : yaws) args.insert(args.end(), {"--yaw", std::to_string(yaw)});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes a built level into the demo tree of folder and plays it from its start points.
bool PlayBuiltLevel(const std::string& folder, const char* name, const lvl::LvlContents& contents,
                    const std::vector<float>& yaws, int frames, bool fog) {
  const std::string path = folder + "/base/missions/" + name + ".lvl";
  if (!lvl::SaveLvl(path, contents) || !PrepareMission(folder, name, fog)) {
    std::fprintf(stderr, "cannot write the %s level\n", name);
    return false;
  }
  std::vector<Vec3> views = ViewsOf(path, {});
  auto map = std::make_unique<LevelMap>();
  if (map->LoadLevel(path.c_str(), LevelLoadMode::DataOnly))
    std::printf("%s level%s: %d faces, %d leaves, %d clusters\n", name, fog ? " in fog" : "", map->faceCount,
                map->leafCount, map->clusterCount);
  return PlayInChild(folder, views, yaws, frames);
}

// Puts what base/ of the working folder holds over the demo tree's base/ in folder (one link an
// entry), but for the settings and the missions, which the benchmark writes itself.
bool LinkWorkingBase(const std::string& folder) {
  std::error_code error;
  const fs::path own = fs::absolute("base", error);
  if (error || !fs::is_directory(own)) return true;  // nothing of its own: the demo tree as it is
  for (const fs::directory_entry& entry : fs::directory_iterator(own, error)) {
    const std::string name = entry.path().filename().string();
    if (name == "settings" || name == "missions" || name == "engine.log") continue;
    const fs::path target = fs::path(folder) / "base" / name;
    fs::remove_all(target, error);
    fs::create_symlink(entry.path(), target, error);
    if (error) return false;
  }
  return true;
}

// Box traces from the views: short sweeps of the player's box and rays in all directions.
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

// The traces of the main level, loaded without GL.
void BenchmarkLevelTraces(const std::string& levelPath, const std::vector<Vec3>& mapViews, int traces) {
  auto map = std::make_unique<LevelMap>();
  const Clock::time_point start = Clock::now();
  if (!map->LoadLevel(levelPath.c_str(), LevelLoadMode::DataOnly)) {
    std::fprintf(stderr, "cannot load %s\n", levelPath.c_str());
    return;
  }
  std::printf("loaded %s in %.2f s: %d faces, %d leaves, %d brushes, %d clusters\n", levelPath.c_str(),
              SecondsSince(start), map->faceCount, map->leafCount, map->brushCount, map->clusterCount);
  std::vector<Vec3> glViews;
  for (const Vec3& v : mapViews) glViews.push_back(MapToGlAxes(v));
  BenchmarkTraces(*map, glViews, traces);
  BenchmarkLongSweeps(*map, traces);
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

int RunBenchmarks(const Options& options) {
  BenchmarkTextFrames(options.font, 2 * options.frames);
  const std::vector<float> yaws = options.yaws.empty() ? std::vector<float>{0, 90, 180, 270} : options.yaws;
  const TempFolder folder(false);
  if (!folder.ok() || !e2e::MakeDemoTree(folder.path())) {
    std::fprintf(stderr, "cannot write the demo tree with %s/brivan_content\n", e2e::BuildDir().c_str());
    return 1;
  }
  int status = 0;
  std::string levelPath;
  std::vector<Vec3> views;
  if (options.level.empty()) {
    if (!WriteBuiltLevelImages(folder / "base")) {
      std::fprintf(stderr, "cannot write the built levels' images\n");
      return 1;
    }
    levelPath = folder / "base/missions/large.lvl";
    const Clock::time_point start = Clock::now();
    if (!lvl::SaveLvl(levelPath, lvl::BuildLargeLevel(20000)) || !PrepareMission(folder.path(), "large", false)) {
      std::fprintf(stderr, "cannot write %s\n", levelPath.c_str());
      return 1;
    }
    std::printf("built a large level in %.2f s\n", SecondsSince(start));
  } else {
    levelPath = fs::absolute(options.level).string();
    const std::string name = fs::path(levelPath).stem().string();
    std::error_code error;
    const std::string played = folder / ("base/missions/" + name + ".lvl");
    fs::remove(played, error);  // a demo level of the same name gives way
    fs::create_symlink(levelPath, played, error);
    if (error || !LinkWorkingBase(folder.path()) || !PrepareMission(folder.path(), name, false)) {
      std::fprintf(stderr, "cannot set %s up to be played\n", levelPath.c_str());
      return 1;
    }
  }
  views = ViewsOf(levelPath, options.views);
  if (!PlayInChild(folder.path(), views, yaws, options.frames)) {
    std::fprintf(stderr, "the frames of %s were not drawn\n", levelPath.c_str());
    status = 1;
  }
  BenchmarkLevelTraces(levelPath, views, options.traces);
  if (options.level.empty()) {
    const struct {
      const char* name;
      lvl::LvlContents (*build)();
      bool fog;
    } kBuilt[] = {{"corridors", lvl::BuildCorridorLevel, false},
                  {"yard", lvl::BuildYardLevel, false},
                  {"yard", lvl::BuildYardLevel, true},
                  {"towers", lvl::BuildTowersLevel, false}};
    for (const auto& built : kBuilt)
      if (!PlayBuiltLevel(folder.path(), built.name, built.build(), yaws, options.frames, built.fog)) status = 1;
  }
  BenchmarkPatchLevel(options.patches, options.traces);
  BenchmarkSlopedLevel(options.traces);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (!options.playFolder.empty()) {
    if (options.views.empty() || options.yaws.empty()) {
      std::fprintf(stderr, "--play needs at least one --view and one --yaw\n");
      return 2;
    }
    return Play(options);
  }
  return RunBenchmarks(options);
}
