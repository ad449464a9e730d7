#pragma once
// Message boxes. With BRIVAN_HEADLESS=1 a box is written as one line to standard error and
// to the engine log (through the hook the engine installs) and answers OK at once.

namespace platform {

void ShowMessageBox(const char* text, const char* caption);

// The engine installs a hook that writes the headless line to its log.
using MessageBoxLogHook = void (*)(const char* line);
void SetMessageBoxLogHook(MessageBoxLogHook hook);

bool IsHeadless();

}  // namespace platform
