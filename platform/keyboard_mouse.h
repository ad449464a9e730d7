#pragma once
// The keyboard and mouse as the engine reads them: 256 key bytes indexed by DirectInput key
// codes (0x80 while held) and a mouse record of motion since the last read, wheel and four
// buttons. The state is built from the window's events, so injected input counts.
//
// Like foreground devices, both must be acquired before they can be read, acquiring fails
// while the window does not have the focus, and losing the focus unacquires them: reads then
// fail and the reader keeps its last state until it acquires again.
#include <cstdint>

namespace platform {

constexpr int kKeyCount = 256;
constexpr int kMouseButtonCount = 4;
constexpr int kWheelDelta = 120;  // wheel units per notch

struct MouseState {
  int32_t dx;  // motion since the previous read
  int32_t dy;
  int32_t wheel;
  uint8_t buttons[kMouseButtonCount];  // 0x80 while held: left, right, middle, fourth
};
static_assert(sizeof(MouseState) == 16, "the mouse record is 16 bytes");

bool AcquireKeyboard();
void UnacquireKeyboard();
// A key pressed and released between two reads still reads as held once, so short taps
// are never lost between two frames. With presses given, each key's count of presses since
// the last read goes there too: the times it went down from up (up to 255), never the
// keyboard's auto-repeats of a key held on. False (and nothing written) when not acquired.
bool ReadKeyboardState(uint8_t keys[kKeyCount], uint8_t presses[kKeyCount] = nullptr);

bool AcquireMouse();
void UnacquireMouse();
// The buttons as the keys: held once for a click between two reads, and the presses of each.
bool ReadMouseState(MouseState* state, uint8_t presses[kMouseButtonCount] = nullptr);

bool HasInputFocus();

// Hides the cursor and reports raw relative motion (mouse look in the game), or gives the
// cursor back.
void SetRelativeMouseMode(bool on);
bool IsRelativeMouseMode();

// The cursor as mouse look reads and re-centres it, in window pixels. In relative mode the
// cursor never really moves: motion adds up on this position until it is set again, so
// "read, turn by the distance from the centre, put back at the centre" works without
// warping a pointer that is grabbed. Otherwise it follows the pointer and setting it warps.
void GetCursorPosition(int* x, int* y);
void SetCursorPosition(int x, int y);

// The feed of the state, from the window's event pump (and from tests).
void SetInputFocus(bool focused);
void SetKeyState(int dikCode, bool down);  // down on a key that was up is a press
// Held, but no press: a key found held when the window gets the focus back (it went down
// while another window had the keyboard), or the keyboard repeating a held key.
void SetKeyHeldWithoutPress(int dikCode);
void SetMouseButtonState(int button, bool down);
void AddMouseMotion(int dx, int dy);
void SetPointerPosition(int x, int y);  // where the pointer is, outside relative mode
void AddMouseWheel(int notches);
void ResetInputState();  // everything released, no focus, nothing acquired

// Code maps from the window system's numbering; 0 (or -1 for buttons) when not mapped.
int DikFromScancode(int scancode);
int MouseButtonIndexFromSdl(int sdlButton);

}  // namespace platform
