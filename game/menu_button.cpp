// Placeholder until the menu widgets land.
#include "game/menu_button.h"

void MenuButton::SetupMenuButton(int bx, int by, int w, int h, const char*, uint8_t mouseOver) {
  x = bx;
  y = by;
  width = w;
  height = h;
  hasMouseOver = mouseOver;
}
void MenuButton::DrawMenuButton() {}
bool MenuButton::IsMenuButtonHovered() const { return false; }
bool MenuButton::IsMenuButtonClicked() const { return false; }
