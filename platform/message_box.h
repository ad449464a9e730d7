#pragma once
// Message boxes. Every box is written as one line to standard error and to the engine log
// (through the hook the engine installs); with BRIVAN_HEADLESS=1 that is all, and the box
// answers OK at once.

#include <cstdint>

namespace platform {

// The style bits of a box as the engine's callers give them: buttons (only OK is offered) and
// the icon, which tells the person what kind of box it is.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint32_t MB_ICONQUESTION = 0x00000020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONASTERISK = 0x00000040;
constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint32_t MB_ICONMASK = 0x000000F0;

enum class BoxKind { kInformation, kWarning, kError };

// The kind of box a style asks for: an error box for the hand (stop) icon, a warning box for
// the exclamation mark, an information box for anything else.
BoxKind BoxKindOfStyle(uint32_t style);
// The window system's flags for a box of that kind.
uint32_t BoxFlagsOfKind(BoxKind kind);

void ShowMessageBox(const char* text, const char* caption, uint32_t style = MB_OK);

// The engine installs a hook that writes the box's line to its log.
using MessageBoxLogHook = void (*)(const char* line);
void SetMessageBoxLogHook(MessageBoxLogHook hook);

bool IsHeadless();

}  // namespace platform
