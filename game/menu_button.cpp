/*
 * Loads, draws and hit-tests the menu's buttons. SetupMenuButton loads the base image and, if
 * asked, a second image with the suffix "_mo", both from base/menu/. DrawMenuButton chooses what
 * to draw from the hover test, which compares the shared mouse position against the button's
 * rectangle. The click tests ask the input manager about the left button, and only while the
 * button is hovered. Each label is printed twice: a black copy one unit right and down, then the
 * real text on top.
 */
#include "game/menu_button.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "engine/gl/font.h"
#include "engine/shell.h"
#include "engine/ui/input.h"
#include "game/main_menu.h"
#include "game/scene.h"

namespace {

// One pulse of the mouse-over image takes 2 pi x this many menu-clock units.
constexpr float kPulsePeriodScale = 471.23892f;
// The label's colour while the pointer is over the button; otherwise the label is white.
const Vec3 kHoverLabelColour(0.0f, 0.77734375f, 0.9921875f);

}  // namespace

int MenuButtonLabelOffset(int y) {
  // Bands of the screen, each band's lower edge belonging to it: the labels stay put on
  // buttons that sit exactly on a band's edge or below the screen.
  if (y < 450) return 12;
  // For example, a button at y 500 gets its label printed 16 units above its top.
  if (y < 550) return 16;
  if (y < 670) return 20;
  return 22;
}

void MenuButton::SetupMenuButton(int bx, int by, int w, int h, const char* imageName, uint8_t mouseOver) {
  x = bx;
  y = by;
  width = w;
  height = h;
  hasMouseOver = mouseOver;
  // A null name loads "base/menu/" itself rather than failing in snprintf.
  if (!imageName) imageName = "";
  char path[300];
  snprintf(path, sizeof path, "base/menu/%s", imageName);
  LoadTexture(image, path);
  if (hasMouseOver) {
    snprintf(path, sizeof path, "base/menu/%s_mo", imageName);
    LoadTexture(mouseOverImage, path);
  }
  // Centring is read at the end of setup, so centred must already be 1 before this call. A
  // 200-wide button lands at x 412, centred on 512.
  if (centred == 1) x = 512 - width / 2;
}

bool MenuButton::IsMenuButtonHovered() const {
  // The comparisons are strict, so a pointer lying exactly on an edge counts as outside.
  return x < gMouseX && gMouseX < x + width && y < gMouseY && gMouseY < y + height;
}

bool MenuButton::IsMenuButtonClicked() const { return IsMenuButtonHovered() && gInput && gInput->IsMouseButtonDown(0); }

int MenuButton::MenuButtonPresses() const {
  return IsMenuButtonHovered() && gInput ? gInput->MouseButtonPresses(0) : 0;
}

void MenuButton::DrawMenuButton() {
  // The alpha runs from 0.25 to 2.25, and one cycle takes about 2961 clock units.
  const float pulse = std::sin(gMenuClock / kPulsePeriodScale) + 1.25f;
  const bool hovered = IsMenuButtonHovered();
  if (!hasMouseOver) {
    quad.DrawScreenQuad(x, y, width, height, image.glName);
  } else if (hovered) {
    if (hasColour) glColor3f(hoverColour.x, hoverColour.y, hoverColour.z);
    quad.DrawScreenQuad(x, y, width, height, image.glName);
    if (hasColour) {
      glColor4f(colour.x, colour.y, colour.z, pulse);
    } else {
      glColor4f(1.0f, 1.0f, 1.0f, pulse);
    }
    quad.DrawScreenQuad(x, y, width, height, mouseOverImage.glName);
    // The colour goes back to white so the tint does not reach later draws.
    if (hasColour) glColor3f(1.0f, 1.0f, 1.0f);
  } else {
    if (hasColour) glColor3f(colour.x, colour.y, colour.z);
    quad.DrawScreenQuad(x, y, width, height, image.glName);
    if (hasColour) glColor3f(1.0f, 1.0f, 1.0f);
  }

  const int offset = MenuButtonLabelOffset(y);
  glColor3f(0.0f, 0.0f, 0.0f);
  PrintText(gMenuFont, static_cast<float>(x + 5), static_cast<float>(y - offset + 1), "%s", label);
  if (hovered) {
    glColor3f(kHoverLabelColour.x, kHoverLabelColour.y, kHoverLabelColour.z);
  } else {
    glColor3f(1.0f, 1.0f, 1.0f);
  }
  PrintText(gMenuFont, static_cast<float>(x + 4), static_cast<float>(y - offset), "%s", label);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
