#pragma once
// Held keys and mouse buttons for the game and the menu: the keyboard as 256 bytes indexed
// by DirectInput key codes (DIK_*, high bit while held) and the mouse as motion, wheel and
// four buttons. Polled once per frame; window messages serve text entry and hot keys instead.
#include <cstdint>

#include "platform/key_numbers.h"
#include "platform/keyboard_mouse.h"

struct KeyboardDevice {
  uint8_t keys[platform::kKeyCount] = {};
};

struct MouseDevice {
  platform::MouseState state{};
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
  bool AcquireInput();  // always true
  bool ShutdownInput();

  // The motion and wheel of the last poll; all zero without a mouse.
  platform::MouseState GetMouseState() const;

private:
  KeyboardDevice* keyboard_ = nullptr;
  MouseDevice* mouse_ = nullptr;
};

extern InputManager* gInput;
