#pragma once
// Held keys and mouse buttons for the game and the menu: the keyboard as 256 bytes indexed
// by DirectInput key codes (DIK_*, high bit while held) and the mouse as motion, wheel and
// four buttons. Polled once per frame; window messages serve text entry and hot keys instead.
// Besides what is held, a poll tells what was pressed since the poll before: a toggle flips on
// the press, once however long the key or button is then held, and loses no tap that fell
// between two polls. Poll once a pass, or the second poll finds the pass's presses taken.
#include <cstdint>

#include "platform/key_numbers.h"
#include "platform/keyboard_mouse.h"

struct KeyboardDevice {
  uint8_t keys[platform::kKeyCount] = {};
  uint8_t presses[platform::kKeyCount] = {};  // since the poll before
};

struct MouseDevice {
  platform::MouseState state{};
  uint8_t presses[platform::kMouseButtonCount] = {};
};

class InputManager {
public:
  InputManager() = default;
  ~InputManager();  // ShutdownInput
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // Creates both devices (replacing any earlier ones) and reads the mouse once; true when
  // that first read worked, which needs the window to have the focus. Without the focus the
  // devices still exist and the first poll that has it acquires them. The window and the
  // instance are the engine's handles; the platform layer needs neither.
  bool InitInput(const void* window, const void* instance, int exclusiveMouse);
  bool UpdateInput();              // always true; a device that cannot be read keeps its last state
  bool IsKeyDown(int code) const;  // false outside 0..255 and without a keyboard
  bool IsKeyUp(int code) const;
  bool IsMouseButtonDown(int button) const;  // false outside 0..3 and without a mouse
  bool IsMouseButtonUp(int button) const;
  // How many times the key or button went down (from up) between the poll before and the
  // last one; the keyboard's auto-repeats of a held key are none. 0 where the Is...Down
  // queries answer false for want of a device or a code.
  int KeyPresses(int code) const;
  int MouseButtonPresses(int button) const;
  bool WasKeyPressed(int code) const { return KeyPresses(code) > 0; }
  bool WasMouseButtonPressed(int button) const { return MouseButtonPresses(button) > 0; }
  bool AcquireInput();  // always true
  bool ShutdownInput();

  // The motion and wheel of the last poll; all zero without a mouse.
  platform::MouseState GetMouseState() const;

private:
  KeyboardDevice* keyboard_ = nullptr;
  MouseDevice* mouse_ = nullptr;
};

extern InputManager* gInput;
