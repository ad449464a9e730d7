/*
 * Holds the keyboard and mouse state in one global record: event handlers set held keys and
 * buttons, count presses and add motion, and readers take it through acquire and read calls. A
 * read reports a key as down when it is held or was pressed since the last read, then clears
 * presses and motion. Acquiring needs the focus, and losing the focus drops both acquisitions and
 * all held state.
 */
#include "platform/keyboard_mouse.h"

#include <cstring>

namespace platform {

// The window system's half, in input_events.cpp.
void WarpPointer(int x, int y);
void UseRelativePointer(bool on);

namespace {

struct InputState {
  bool focused = false;
  bool keyboardAcquired = false;
  bool mouseAcquired = false;
  // Presses count the times a key or button went down from up since the last read; the
  // keyboard's auto-repeats of a held key are no presses.
  uint8_t keysHeld[kKeyCount] = {};
  uint8_t keysPressed[kKeyCount] = {};
  uint8_t buttonsHeld[kMouseButtonCount] = {};
  uint8_t buttonsPressed[kMouseButtonCount] = {};
  int32_t dx = 0, dy = 0, wheel = 0;
  bool relative = false;
  int cursorX = 0, cursorY = 0;
};

InputState gState;

// Presses and motion are cleared along with held state, so nothing that happened before the focus
// was lost is reported after acquiring again.
void ClearHeld() {
  memset(gState.keysHeld, 0, sizeof gState.keysHeld);
  memset(gState.keysPressed, 0, sizeof gState.keysPressed);
  memset(gState.buttonsHeld, 0, sizeof gState.buttonsHeld);
  memset(gState.buttonsPressed, 0, sizeof gState.buttonsPressed);
  gState.dx = gState.dy = gState.wheel = 0;
}

// Adds in 64 bits and clamps, so motion piling up between reads sticks at INT32_MAX or INT32_MIN
// instead of wrapping around.
int32_t SaturatingAdd(int32_t a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

// Counts stop at 255, so a flood of presses between reads cannot wrap back to zero.
void CountPress(uint8_t& presses) {
  if (presses < UINT8_MAX) ++presses;
}

}  // namespace

bool AcquireKeyboard() {
  if (!gState.focused) return false;
  gState.keyboardAcquired = true;
  return true;
}

void UnacquireKeyboard() { gState.keyboardAcquired = false; }

bool ReadKeyboardState(uint8_t keys[kKeyCount], uint8_t presses[kKeyCount]) {
  if (!gState.keyboardAcquired || !keys) return false;
  // A key pressed and released since the last read still reads as down (0x80), so a tap shorter
  // than a frame is not lost.
  for (int i = 0; i < kKeyCount; ++i) keys[i] = (gState.keysHeld[i] || gState.keysPressed[i]) ? 0x80 : 0;
  if (presses) memcpy(presses, gState.keysPressed, sizeof gState.keysPressed);
  memset(gState.keysPressed, 0, sizeof gState.keysPressed);
  return true;
}

bool AcquireMouse() {
  if (!gState.focused) return false;
  if (!gState.mouseAcquired) gState.dx = gState.dy = gState.wheel = 0;  // motion counts from acquiring on
  gState.mouseAcquired = true;
  return true;
}

void UnacquireMouse() { gState.mouseAcquired = false; }

bool ReadMouseState(MouseState* state, uint8_t presses[kMouseButtonCount]) {
  if (!gState.mouseAcquired || !state) return false;
  state->dx = gState.dx;
  state->dy = gState.dy;
  state->wheel = gState.wheel;
  for (int i = 0; i < kMouseButtonCount; ++i)
    state->buttons[i] = (gState.buttonsHeld[i] || gState.buttonsPressed[i]) ? 0x80 : 0;
  if (presses) memcpy(presses, gState.buttonsPressed, sizeof gState.buttonsPressed);
  gState.dx = gState.dy = gState.wheel = 0;
  memset(gState.buttonsPressed, 0, sizeof gState.buttonsPressed);
  return true;
}

bool HasInputFocus() { return gState.focused; }

void SetInputFocus(bool focused) {
  if (gState.focused && !focused) {
    // Releases that happen elsewhere never reach us: forget what was held. The readers
    // keep their last state until they acquire again.
    gState.keyboardAcquired = false;
    gState.mouseAcquired = false;
    ClearHeld();
  }
  gState.focused = focused;
}

void SetKeyState(int dikCode, bool down) {
  if (dikCode <= 0 || dikCode >= kKeyCount) return;
  // Only a change from up to down counts, so a second down without an up in between adds no press.
  if (down && !gState.keysHeld[dikCode]) CountPress(gState.keysPressed[dikCode]);
  gState.keysHeld[dikCode] = down ? 1 : 0;
}

void SetKeyHeldWithoutPress(int dikCode) {
  if (dikCode <= 0 || dikCode >= kKeyCount) return;
  gState.keysHeld[dikCode] = 1;
}

void SetMouseButtonState(int button, bool down) {
  if (button < 0 || button >= kMouseButtonCount) return;
  if (down && !gState.buttonsHeld[button]) CountPress(gState.buttonsPressed[button]);
  gState.buttonsHeld[button] = down ? 1 : 0;
}

void AddMouseMotion(int dx, int dy) {
  gState.dx = SaturatingAdd(gState.dx, dx);
  gState.dy = SaturatingAdd(gState.dy, dy);
  // In relative mode pointer positions from events are ignored, so the cursor is moved by the
  // motion alone.
  if (gState.relative) {
    gState.cursorX = SaturatingAdd(gState.cursorX, dx);
    gState.cursorY = SaturatingAdd(gState.cursorY, dy);
  }
}

void SetPointerPosition(int x, int y) {
  if (gState.relative) return;
  gState.cursorX = x;
  gState.cursorY = y;
}

bool IsRelativeMouseMode() { return gState.relative; }

void GetCursorPosition(int* x, int* y) {
  if (x) *x = gState.cursorX;
  if (y) *y = gState.cursorY;
}

void SetCursorPosition(int x, int y) {
  gState.cursorX = x;
  gState.cursorY = y;
  // In relative mode the system pointer is not warped; only the tracked cursor moves.
  if (!gState.relative) WarpPointer(x, y);
}

void SetRelativeMouseMode(bool on) {
  gState.relative = on;
  UseRelativePointer(on);
}

void AddMouseWheel(int notches) {
  // Each notch is scaled by kWheelDelta in 64 bits and clamped to the int32 range before the
  // saturating add, so a huge notch count cannot overflow.
  const int64_t units = static_cast<int64_t>(notches) * kWheelDelta;
  gState.wheel = SaturatingAdd(gState.wheel, static_cast<int>(units > INT32_MAX   ? INT32_MAX
                                                              : units < INT32_MIN ? INT32_MIN
                                                                                  : units));
}

// Replaces the whole record, focus, acquisitions and relative mode included; the system pointer's
// mode is not changed here.
void ResetInputState() { gState = InputState(); }

}  // namespace platform
