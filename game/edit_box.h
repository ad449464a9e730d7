#pragma once
// A one-line text field for the menu screens: a box image with a text in it, a cursor while
// the field is active, and a click that activates or deactivates it. Its keys act only while
// gEditKeyGate is set.
#include <cstdint>
#include <string>

#include "engine/image/texture.h"

class EditBox {
public:
  static constexpr int kTypedSlots = 1026;
  static constexpr int kClickHeight = 48;  // the click area reaches below the 22-high image

  void SetupEditBox(int x, int y, int width, const char* initialText);
  void DrawEditBox();
  // True, after toggling active once a press, when the left button went down since the poll
  // before strictly inside the click area.
  bool ClickEditBox();
  void UpdateEditBox();  // per-frame keys

  Texture boxImage;      // "base/menu/edit"
  int32_t x = 0, y = 0;  // top-left corner, virtual screen
  int32_t width = 0;
  std::string text;  // the text shown
  const char* initialText = nullptr;
  uint8_t active = 0;  // has the focus: the cursor shows
  uint8_t full = 0;    // the shown text is too wide for the box; never cleared
  char typed[kTypedSlots] = {};
  int32_t index = 0;  // current slot in typed, kept within it
};

extern uint8_t gEditKeyGate;     // the edit boxes' keys act only while set
extern int32_t gEditDebugValue;  // shown under the box's text width
