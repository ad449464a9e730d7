#pragma once
// Keyboard text entry: turns the window's key-down messages (Windows virtual-key codes) into
// a typed string, a typed number or one chosen key. A string holds the characters the keys
// type on a US layout, Shift included ('.' for the '.' key, '_' for Shift and '-'); a number
// and a chosen key are read by their key codes. The window procedure feeds every key-down
// message, the main loop ticks it once per pass and the console reads its string.
#include <cstdint>

enum TextEntryMode { kTextEntryNone = 0, kTextEntryKey = 1, kTextEntryNumber = 2, kTextEntryString = 3 };

class TextEntry {
public:
  static constexpr int kTextSize = 1000;  // 999 characters and the terminator

  TextEntry();

  bool BeginTextEntry(int mode);
  void TickTextEntry();
  // One key-down message of the key code, with Shift held or not; always true.
  bool HandleTextEntryKey(int code, bool shift = false);
  const char* GetTextEntryText() const;
  void StopTextEntry();
  void ClearTextEntryText();
  bool IsTextEntryDone() const;
  bool TakeTextEntryString(char* destination, int destinationSize);
  // For a prompt that keeps taking lines: once Enter has finished a string entry, copies the
  // line out (cut to fit) and starts the next line at once, empty, so that no key typed after
  // the Enter is lost. False, and nothing changes, while no finished line is there.
  bool TakeTextEntryLine(char* destination, int destinationSize);
  bool TakeTextEntryNumber(int* destination);
  bool TakeTextEntryKey(uint8_t* destination);
  int GetTextEntryLength() const;
  int GetTextEntryNumber();
  uint8_t GetTextEntryKey();
  int GetTextEntryMode() const;

private:
  bool TakeKeyPress(int code);

  int mode_ = kTextEntryNone;
  uint8_t ticking_ = 0;
  uint8_t keyDown_[256];
  uint8_t keyTaken_[256];
  uint8_t done_ = 1;
  char text_[kTextSize];
  int number_ = 0;
  int lengthOrSign_ = 0;
  int passCounter_ = 20;
};

extern TextEntry gTextEntry;
