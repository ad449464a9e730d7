#pragma once
// The program shell: start-up in a fixed order, the main loop that renders the menu or the
// game on every pass, the window procedure with its keys, and the shutdown. It reaches the
// game only through the table of game operations (engine/core/game_ops.h) registered before WinMain.
#include <cstdint>
#include <string>

#include "engine/core/shell_state.h"
#include "engine/media/sound.h"
#include "platform/window.h"

extern SoundEffect gFootstepSounds[5];  // 1 to 4 hold the footsteps; 0 stays empty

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
