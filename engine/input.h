#pragma once
// Held keys and mouse buttons, polled once per frame.

class InputManager {
public:
  bool InitInput(const void* window, const void* instance, int exclusiveMouse);
  bool UpdateInput();
  bool IsKeyDown(int code) const;
  bool ShutdownInput();
};

extern InputManager* gInput;
