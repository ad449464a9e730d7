#pragma once
// The program shell: start-up in a fixed order, the main loop that renders the menu or the
// game on every pass, the window procedure with its keys, and the shutdown. It reaches the
// game only through the table of game operations (engine/game_ops.h) registered before WinMain.
#include <cstdint>
#include <string>

#include "engine/sound.h"
#include "platform/window.h"

extern platform::WindowHandle gMainWindow;
extern const void* gInstance;  // the program's module handle (an opaque token here)
extern platform::DeviceContext gDeviceContext;
extern platform::GlContext gRenderContext;
extern uint8_t gFirstRun;               // "base/settings/run" did not exist at start-up
extern SoundEffect gFootstepSounds[5];  // 1 to 4 hold the footsteps; 0 stays empty

// What the passes change: the cursor, the pass flags, the pass clock and count, the screenshots
// waiting for a frame. The field initialisers are the values the program starts with.
struct ShellState {
  int mouseX = 0;  // cursor in the virtual 1024 x 768 screen
  int mouseY = 0;
  uint8_t paused = 0;
  uint8_t captureFrames = 0;
  uint8_t devTools = 0;  // the command line was exactly "-devtools"
  uint8_t showMenuCursor = 1;
  int64_t lastFrameTicks = 0;  // timer reading at the start of the previous pass
  int64_t passCount = 0;       // passes rendered, reported on standard error at shutdown
  int pendingShots = 0;        // F11 presses whose screenshot waits for the next finished frame
};

extern ShellState gShellState;

// References bound to the record's fields (a constant initialisation: bound before any file's
// dynamic initialisers run).
inline int& gMouseX = gShellState.mouseX;
inline int& gMouseY = gShellState.mouseY;
inline uint8_t& gPaused = gShellState.paused;
inline uint8_t& gCaptureFrames = gShellState.captureFrames;
inline uint8_t& gDevTools = gShellState.devTools;
inline uint8_t& gShowMenuCursor = gShellState.showMenuCursor;
inline int64_t& gLastFrameTicks = gShellState.lastFrameTicks;

// Puts a fresh ShellState in place; the window and its handles, the first-run flag and the
// footstep sounds stay.
void ResetShellState();

// The window size used when the settings give none (no engine.cfg).
constexpr int kFallbackWidth = 640;
constexpr int kFallbackHeight = 480;

// The command line as one text: the arguments after the program name, joined by blanks.
std::string JoinCommandLine(int argc, char** argv);
bool IsDevToolsCommandLine(const char* commandLine);

// Runs the whole program; returns the exit status (the quit message's code, or non-zero
// when the window or its GL context could not be made).
int WinMain(const char* commandLine);

intptr_t EngineWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void InitSwapControl();
void SetVsync(bool on);
bool IsVsyncOn();
