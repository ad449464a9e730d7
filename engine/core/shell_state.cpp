/*
 * Defines the shell's window handles and pass record; ResetShellState replaces only the record.
 */
#include "engine/core/shell_state.h"

platform::WindowHandle gMainWindow = nullptr;
const void* gInstance = nullptr;
platform::DeviceContext gDeviceContext = nullptr;
platform::GlContext gRenderContext = nullptr;
ShellState gShellState;
uint8_t gFirstRun = 0;

void ResetShellState() { gShellState = ShellState{}; }
