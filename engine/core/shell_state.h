#pragma once
// The shell's window and pass state: the window and its GL handles, which the cut-scene player
// draws into, and the record of what the passes change (the cursor the menu draws, the pause
// and capture flags, the pass clock and count).
#include <cstdint>

#include "platform/window.h"

extern platform::WindowHandle gMainWindow;
extern const void* gInstance;  // the program's module handle (an opaque token here)
extern platform::DeviceContext gDeviceContext;
extern platform::GlContext gRenderContext;
extern uint8_t gFirstRun;  // "base/settings/run" did not exist at start-up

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
