#include "engine/ui/input.h"

#include <cstring>

#include "engine/core/timer.h"

InputManager* gInput = nullptr;

InputManager::~InputManager() { ShutdownInput(); }

bool InputManager::InitInput(const void*, const void*, int) {
  // A second initialisation replaces the devices of the first; release those first.
  ShutdownInput();

  // Both devices exist whether or not they can be acquired yet: the window's focus arrives
  // with the event queue, often a pass after the window is shown, and a device left out here
  // would stay missing for the whole run. The first poll with the focus acquires them.
  keyboard_ = new KeyboardDevice();
  mouse_ = new MouseDevice();
  if (!platform::AcquireKeyboard()) return false;
  if (!platform::AcquireMouse()) return false;
  return platform::ReadMouseState(&mouse_->state);
}

bool InputManager::UpdateInput() {
  // The game looks around with the mouse: while it runs the pointer is grabbed and reports
  // raw motion without ever reaching the window's edge; the menu uses the pointer itself.
  const bool relative = gGameRunning != 0;
  if (relative != platform::IsRelativeMouseMode()) platform::SetRelativeMouseMode(relative);
  // A device that cannot be read keeps what it held, but nothing was pressed this poll: a
  // press already counted must not flip a toggle again on every poll in the background.
  if (mouse_ && !platform::ReadMouseState(&mouse_->state, mouse_->presses)) {
    memset(mouse_->presses, 0, sizeof mouse_->presses);
    if (platform::AcquireMouse()) platform::ReadMouseState(&mouse_->state, mouse_->presses);
  }
  if (keyboard_ && !platform::ReadKeyboardState(keyboard_->keys, keyboard_->presses)) {
    memset(keyboard_->presses, 0, sizeof keyboard_->presses);
    if (platform::AcquireKeyboard()) platform::ReadKeyboardState(keyboard_->keys, keyboard_->presses);
  }
  return true;
}

bool InputManager::IsKeyDown(int code) const {
  if (!keyboard_ || code < 0 || code >= platform::kKeyCount) return false;
  return (keyboard_->keys[code] & 0x80) != 0;
}

bool InputManager::IsKeyUp(int code) const {
  if (!keyboard_ || code < 0 || code >= platform::kKeyCount) return false;
  return (keyboard_->keys[code] & 0x80) == 0;
}

bool InputManager::IsMouseButtonDown(int button) const {
  if (!mouse_ || button < 0 || button >= platform::kMouseButtonCount) return false;
  return mouse_->state.buttons[button] > 127;
}

bool InputManager::IsMouseButtonUp(int button) const {
  if (!mouse_ || button < 0 || button >= platform::kMouseButtonCount) return false;
  return mouse_->state.buttons[button] < 128;
}

int InputManager::KeyPresses(int code) const {
  if (!keyboard_ || code < 0 || code >= platform::kKeyCount) return 0;
  return keyboard_->presses[code];
}

int InputManager::MouseButtonPresses(int button) const {
  if (!mouse_ || button < 0 || button >= platform::kMouseButtonCount) return 0;
  return mouse_->presses[button];
}

bool InputManager::AcquireInput() {
  platform::AcquireMouse();
  if (keyboard_) {
    memset(keyboard_->keys, 0, sizeof keyboard_->keys);
    memset(keyboard_->presses, 0, sizeof keyboard_->presses);
  }
  platform::AcquireKeyboard();
  return true;
}

bool InputManager::ShutdownInput() {
  if (platform::IsRelativeMouseMode()) platform::SetRelativeMouseMode(false);  // the pointer goes back
  platform::UnacquireMouse();
  if (keyboard_) memset(keyboard_->keys, 0, sizeof keyboard_->keys);
  platform::UnacquireKeyboard();
  delete keyboard_;
  keyboard_ = nullptr;
  delete mouse_;
  mouse_ = nullptr;
  return true;
}

platform::MouseState InputManager::GetMouseState() const {
  platform::MouseState state{};
  if (mouse_) state = mouse_->state;
  return state;
}
