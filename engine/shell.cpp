#include "engine/shell.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/archive/pk3.h"
#include "engine/core/bench_frames.h"
#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/core/game_ops.h"
#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/core/utils.h"
#include "engine/gl/fragment_counter.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/pixel_format.h"
#include "engine/gl/screen_metrics.h"
#include "engine/gl/screenshot.h"
#include "engine/image/texture.h"
#include "engine/level/shader_scripts.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "engine/ui/text_entry.h"
#include "platform/random.h"

SoundEffect gFootstepSounds[5];

namespace {

constexpr const char* kWindowTitle = "Brivan";
const char kModuleToken = 0;  // what the engine knows as its module instance

bool gSwapControl = false;
int64_t& gPassCount = gShellState.passCount;
int& gPendingShots = gShellState.pendingShots;
constexpr int kMaxPendingShots = 100;

// The shell's debounced keys, each on a record of its own so that a footstep or another key
// never restarts its wait. F7 and F8 each set the capture flag to one value, so neither's
// repeat can undo the other: a shared wait would only lose an F7 pressed soon after F8.
// Pause waits on nothing: it flips on a press only, so a wait would only lose a second press
// (on a slow pass the game clock lags the presses by a pass, and a quick press to go on was
// refused).
constexpr float kKeyInterval = 300.0f;
Debounce gCaptureOffDebounce;  // F7
Debounce gCaptureOnDebounce;   // F8

// Screenshots read the finished frame just before it is shown: after the swap, the back
// buffer's contents are undefined on drivers that flip buffers instead of copying them.
void TakePendingScreenshots() {
  for (; gPendingShots > 0; --gPendingShots) gScreenshotImage.TakeScreenshot("shot", GetScreenWidth(), gClientHeight);
  if (gCaptureFrames && !gScreenshotImage.CaptureFrame(GetScreenWidth(), gClientHeight)) gCaptureFrames = 0;
}

int64_t TimerNow() { return static_cast<int64_t>(GetTimerTicks()); }

void Say(const char* line) { gEngineLog.WriteEngineLog("%s", line); }

void UseWindowSize(int width, int height, const char* why) {
  gEngineLog.WriteEngineLog("Window size %dx%d %s, using %dx%d", gScreenWidth, gScreenHeight, why, width, height);
  gScreenWidth = width;
  gScreenHeight = height;
}

// The largest window the display allows: the desktop, as far as a window can be that large.
void UseLargestWindowSize(const char* why) {
  int width = 0, height = 0;
  if (!platform::GetDesktopSize(width, height) || width <= 0 || height <= 0) {
    width = kFallbackWidth;
    height = kFallbackHeight;
  }
  UseWindowSize(std::min(width, platform::kMaxWindowSide), std::min(height, platform::kMaxWindowSide), why);
}

// A window with no size would have no client area and zero screen scales; one larger than a
// window can be (a typo such as 19200 for 1920) would end the start-up.
void EnsureWindowSize() {
  if (gScreenWidth <= 0 || gScreenHeight <= 0) {
    UseWindowSize(kFallbackWidth, kFallbackHeight, "unusable");
  } else if (gScreenWidth > platform::kMaxWindowSide || gScreenHeight > platform::kMaxWindowSide) {
    UseLargestWindowSize("too large for a window");
  }
}

platform::WindowHandle CreateEngineWindow() {
  platform::WindowParams params;
  params.title = kWindowTitle;
  params.width = gScreenWidth;
  params.height = gScreenHeight;
  params.proc = EngineWindowProc;
  if (gFullscreen == 0) {
    int desktopWidth = gScreenWidth, desktopHeight = gScreenHeight;
    platform::GetDesktopSize(desktopWidth, desktopHeight);
    // Centred; a window larger than the desktop starts at its top left corner.
    params.x = desktopWidth > gScreenWidth ? (desktopWidth - gScreenWidth) / 2 : 0;
    params.y = desktopHeight > gScreenHeight ? (desktopHeight - gScreenHeight) / 2 : 0;
    params.style = platform::WindowStyle::Bordered;
  } else {
    params.style = platform::WindowStyle::TopmostPopup;
  }
  return platform::CreateMainWindow(params);
}

void ReleaseWindow() {
  if (gRenderContext) {
    platform::MakeCurrent(gDeviceContext, nullptr);
    platform::DeleteGlContext(gRenderContext);
    gRenderContext = nullptr;
  }
  if (gMainWindow) platform::DestroyWindow(gMainWindow);
  gMainWindow = nullptr;
  gDeviceContext = nullptr;
}

// The start-up fails for good: the reason goes to the log and the program ends non-zero.
int FailStartup(const char* what) {
  gEngineLog.WriteEngineLog("%s: %s", what, platform::LastError());
  fprintf(stderr, "Brivan: %s: %s\n", what, platform::LastError());
  ReleaseWindow();
  gEngineLog.CloseEngineLog();
  platform::ShutdownPlatform();
  return 1;
}

void OnSize(int width, int height) {
  gClientWidth = width;
  gClientHeight = height;
  if (!gRenderContext) return;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A minimised window has no height; its projection is never seen, but must not divide by 0.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  gluPerspective(55.0, aspect, 1.0, 80000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The key-down message of a key held past the keyboard's repeat delay carries bit 30.
bool IsAutoRepeat(intptr_t lParam) { return (static_cast<uintptr_t>(lParam) >> 30 & 1u) != 0; }

// How many key-downs one message stands for: a held key's repeats that arrived while the
// message waited are counted in it (bits 0-15); a message sent with no count is one.
int RepeatCount(intptr_t lParam) {
  const int count = static_cast<int>(static_cast<uintptr_t>(lParam) & 0xFFFFu);
  return count > 0 ? count : 1;
}

bool IsConsoleKey(uintptr_t key) { return key == VK_OEM_3 || key == VK_OEM_5 || key == VK_OEM_8; }

// Text entry takes every key-down, repeats included (each one counted in the message), so that
// a held key types on as fast whatever the pass rate; only a held console key types nothing,
// since its repeats arrive after it has opened the prompt. The two toggles (pause and console)
// flip on a press only: the keyboard repeats a key held past its delay, and on a slow pass a tap
// held that long came back as repeats that shut the console again the moment it had opened, or
// lifted the pause it had just set. F11 takes a shot for every key-down it stands for. Shift,
// as the message marks it, picks the character a key types; the keys themselves act by code.
void OnKeyDown(uintptr_t key, bool repeat, int count, bool shift) {
  const int typed = IsConsoleKey(key) ? (repeat ? 0 : 1) : count;
  for (int i = 0; i < typed; ++i) gTextEntry.HandleTextEntryKey(static_cast<int>(key), shift);
  switch (key) {
    case VK_PAUSE:
      if (repeat) break;
      gPaused = !gPaused && gGameRunning ? 1 : 0;
      break;
    case VK_F7:
      if (IntervalElapsed(gCaptureOffDebounce, kKeyInterval)) gCaptureFrames = 0;
      break;
    case VK_F8:
      if (IntervalElapsed(gCaptureOnDebounce, kKeyInterval)) gCaptureFrames = 1;
      break;
    case VK_F11:
      gPendingShots = gPendingShots + count < kMaxPendingShots ? gPendingShots + count : kMaxPendingShots;
      break;
    case VK_OEM_3:
    case VK_OEM_5:
    case VK_OEM_8:
      if (!gPaused && !repeat) gConsole.ToggleConsole();
      break;
    default: break;
  }
}

// With the benchmark hook on, the pixel work of the level frames after the timed ones.
FragmentCounter gBenchFragments;

void NoteBenchFragments() {
  const long first = FirstFragmentFrame(), last = LastFragmentFrame();
  char figures[96];
  FormatFragmentFigures(gBenchFragments.End(last - first + 1, gClientWidth, gClientHeight), figures, sizeof figures);
  fprintf(stderr, "Brivan: fragments level frames %ld-%ld: %s\n", first, last, figures);
}

void RunPass(int64_t now) {
  // Once a pass, the GL state owner forgets what it believed: whatever ran between passes (a
  // cut-scene, a window that was made anew, a loader) may have used GL round it. Every draw of
  // the pass then goes through it.
  ResyncGlState();
  gTextEntry.TickTextEntry();  // continuous capture is served before this pass's swap
  const int64_t passTime = now - gLastFrameTicks;
  if (!gGameRunning) {
    platform::SetFocus(gMainWindow);
    gShowMenuCursor = 1;
    GetGameOps().runMenuFrame();
    GetGameOps().drawMenu();
    gConsole.DrawConsole();
    GetGameOps().endMenuFrame(static_cast<uint32_t>(passTime));
  } else if (platform::GetFocus()) {
    if (!gPaused) {
      if (BenchCountsFragments()) gBenchFragments.Begin();
      GetGameOps().beginFrame();
      GetGameOps().renderWorld();
      gConsole.DrawConsole();
    }
    GetGameOps().endFrame(static_cast<uint32_t>(passTime));
    if (!gPaused && CountBenchFrame()) {
      NoteBenchFragments();
      platform::PostQuitMessage(0);
    }
  }
  gConsole.UpdateConsole();
  ++gPassCount;
  gFrameTime = static_cast<float>(passTime);
  gLastFrameTicks = now;
}

void ShutDown() {
  fprintf(stderr, "Brivan: Passes run: %lld\n", static_cast<long long>(gPassCount));
  Say("Engine shutdown->OK");
  gEngineLog.CloseEngineLog();
  // The space key reaches the text entry through the window procedure.
  platform::SendMessage(gMainWindow, WM_KEYDOWN, VK_SPACE, 0);
  GetGameOps().stopInput();
  WriteTextFile("base/settings/run", "Fisier creat de Brivane 03");
  CloseTextFile();
}

}  // namespace

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

bool IsDevToolsCommandLine(const char* commandLine) { return commandLine && strcmp(commandLine, "-devtools") == 0; }

void InitSwapControl() {
  // Swap control is asked of the driver directly; whether it took is seen in IsVsyncOn.
  gSwapControl = gRenderContext != nullptr;
}

void SetVsync(bool on) {
  if (!gSwapControl) return;
  // Xvfb and some drivers have no swap control: frames then simply are not paced.
  if (!platform::SetSwapInterval(on ? 1 : 0)) gSwapControl = false;
}

bool IsVsyncOn() { return gSwapControl && platform::GetSwapInterval() > 0; }

intptr_t EngineWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      gDeviceContext = platform::GetDC(window);
      SetupPixelFormat(gDeviceContext);
      gRenderContext = platform::CreateGlContext(gDeviceContext);
      if (gRenderContext) platform::MakeCurrent(gDeviceContext, gRenderContext);
      InitSwapControl();
      SetVsync(true);
      platform::SetBeforeSwapHook(TakePendingScreenshots);
      return 0;
    case WM_CLOSE:
      // The context stays until the loop has ended: passes may still draw before WM_QUIT.
      platform::PostQuitMessage(0);
      return 0;
    case WM_SIZE: OnSize(LowWord(lParam), HighWord(lParam)); return 0;
    case WM_MOUSEMOVE:
      gMouseX = static_cast<int>(LowWord(lParam) / GetScreenScaleX());
      gMouseY = static_cast<int>(HighWord(lParam) / GetScreenScaleY());
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wParam, IsAutoRepeat(lParam), RepeatCount(lParam), IsShiftHeld(lParam));
      return platform::DefWindowProc(window, message, wParam, lParam);
    default: return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

namespace {

int RunEngine(const char* commandLine) {
  InitTimer();
  InitBenchFrames();
  gEngineLog.OpenEngineLog();
  gEngineConfig.LoadEngineConfig("base/settings/engine.cfg");
  gDevTools = IsDevToolsCommandLine(commandLine) ? 1 : 0;

  if (!platform::InitPlatform()) return FailStartup("No window system");
  // The log holds the engine's own lines, which users compare; this one is for whoever
  // started the program, to see that it did not fall back to a driver without a screen.
  fprintf(stderr, "Brivan: Video driver: %s\n", platform::GetVideoDriverName());
  EnsureWindowSize();
  gMainWindow = CreateEngineWindow();
  // A size the display cannot make, or no GL context at that size: the largest size the
  // display allows, then the smallest size, before giving up.
  for (int fallback = 0; (!gMainWindow || !gRenderContext) && fallback < 2; ++fallback) {
    gEngineLog.WriteEngineLog("%s: %s", gMainWindow ? "OpenGL context creation failed" : "Window creation failed",
                              platform::LastError());
    ReleaseWindow();
    if (fallback == 0) {
      UseLargestWindowSize("could not be made");
    } else if (gScreenWidth != kFallbackWidth || gScreenHeight != kFallbackHeight) {
      UseWindowSize(kFallbackWidth, kFallbackHeight, "could not be made");
    } else {
      break;
    }
    gMainWindow = CreateEngineWindow();
  }
  if (!gMainWindow) return FailStartup("Window creation failed");
  if (!gRenderContext) return FailStartup("OpenGL context creation failed");

  OpenPk3("base/textures.pk3");
  InitSoundSystem(44100, 32);
  for (int i = 1; i <= 4; ++i) {
    char path[64];
    snprintf(path, sizeof path, "base/sounds/footsteps/step%d.wav", i);
    gFootstepSounds[i].LoadSoundEffect(path, false, 85);
  }
  gConsole.InitConsole("base/menu/console");
  LogAndPrint("@6", "Window initialized->OK\n");
  gInstance = &kModuleToken;
  gInput = new InputManager;

  // The scripts were read before the log was open: what they refused is written now.
  if (*gShaderScripts.GetReadNotice()) gEngineLog.WriteEngineLog("%s", gShaderScripts.GetReadNotice());
  WriteTextFile("base/settings/shaders.def", gShaderScripts.GetText());
  CloseTextFile();
  LogAndPrint("@6", "Show Window->OK");
  platform::ShowCursor(false);
  GetGameOps().initMenu();
  GetGameOps().initMessageBox();
  gFirstRun = FileExists("base/settings/run") ? 0 : 1;
  LogAndPrint("@6", "Init OpenGL->OK");
  gLastFrameTicks = TimerNow();
  LogAndPrint("@6", "Render frames->OK");
  LoadTexture(gBlackTexture, "base/textures/black");
  LoadTexture(gNotFoundTexture, "base/textures/notfound");

  platform::ShowWindow(gMainWindow, true);
  platform::SetForegroundWindow(gMainWindow);
  platform::SetFocus(gMainWindow);
  if (gFullscreen == 1 && !platform::ChangeDisplayMode(gMainWindow, gScreenWidth, gScreenHeight)) {
    ShowErrorBox("Display mode failed", nullptr);
    gFullscreen = 0;
  }
  platform::SeedRandom(static_cast<uint32_t>(TimerNow()));
  GetGameOps().startInput();

  int exitCode = 0;
  for (bool quit = false; !quit;) {
    // A fatal error ends the run after the pass that raised it: no pass runs on what failed.
    if (FatalErrorRaised(exitCode)) break;
    platform::Message message;
    const bool taken = platform::PeekMessage(message);
    if (taken && message.message == WM_QUIT) {
      quit = true;
      exitCode = static_cast<int>(message.wParam);
      ShutDown();
      continue;
    }
    const int64_t now = TimerNow();
    platform::SeedRandom(static_cast<uint32_t>(now));
    RunPass(now);
    if (taken) {
      platform::TranslateMessage(message);
      platform::DispatchMessage(message);
    }
  }

  if (gFullscreen == 1) {
    platform::RestoreDisplayMode(gMainWindow);
    platform::ShowCursor(true);
  }
  ReleaseWindow();
  platform::ShutdownPlatform();
  return exitCode;
}

}  // namespace

int WinMain(const char* commandLine) {
  try {
    return RunEngine(commandLine);
  } catch (const std::exception& error) {
    // A loader that cannot go on (the font face, for one) throws; the program ends with its
    // reason shown and logged instead of aborting.
    gEngineLog.WriteEngineLog("Fatal error: %s", error.what());
    gEngineLog.CloseEngineLog();
    if (gFullscreen == 1) platform::RestoreDisplayMode(gMainWindow);
    ShowErrorBox(error.what(), "Error");
    ReleaseWindow();
    platform::ShutdownPlatform();
    return 1;
  }
}
