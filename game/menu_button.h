#pragma once
// The menu's widget: an image with an optional pulsing mouse-over image, a tint and a label.
#include <cstdint>

#include "engine/gl/screen_quad.h"
#include "engine/image/texture.h"
#include "engine/math/vec3.h"

class MenuButton {
public:
  void SetupMenuButton(int x, int y, int width, int height, const char* imageName, uint8_t hasMouseOver);
  void DrawMenuButton();
  bool IsMenuButtonHovered() const;
  bool IsMenuButtonClicked() const;  // true on every frame the left button is held inside
  // How many times the left button went down on it since the poll before: what a toggle
  // flips on, once a click.
  int MenuButtonPresses() const;

  Texture image;
  Texture mouseOverImage;
  ScreenQuad quad;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  uint8_t hasMouseOver = 0;
  char label[259] = {};
  Vec3 colour;
  Vec3 hoverColour;
  uint8_t hasColour = 0;
  int32_t centred = 0;
};

// How far above the button's top its label is printed; the lower on the screen, the further.
int MenuButtonLabelOffset(int y);
