#pragma once
// Message boxes. Every box is written as one line to standard error and to the engine log
// (through the hook the engine installs); with BRIVAN_HEADLESS=1 that is all, and the box
// answers OK at once.

namespace platform {

void ShowMessageBox(const char* text, const char* caption);

// The engine installs a hook that writes the box's line to its log.
using MessageBoxLogHook = void (*)(const char* line);
void SetMessageBoxLogHook(MessageBoxLogHook hook);

bool IsHeadless();

}  // namespace platform
