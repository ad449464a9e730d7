#pragma once
// Keyboard text entry from the window's key-down messages (virtual-key codes).
#include <cstdint>

class TextEntry {
public:
  bool BeginTextEntry(int mode);
  void TickTextEntry();
  bool HandleTextEntryKey(int code);  // always true
  const char* GetTextEntryText() const;
  void StopTextEntry();
  void ClearTextEntryText();
};

extern TextEntry gTextEntry;
