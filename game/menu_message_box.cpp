/*
 * Draws a message panel whose width follows the message and which sits centred on the screen, with
 * the shared okButton moved onto it on each draw. ShowMessageBox formats the message, draws the
 * panel until the single global dismissed flag is set, and then tests the button. Because the flag
 * is global, one click hides every later panel for the rest of the run.
 */
#include "game/menu_message_box.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/timer.h"
#include "engine/gl/screen_metrics.h"
#include "engine/gl/screen_quad.h"

MenuButton okButton;
Texture gMessageBoxTitleTexture;
GlyphFont gMessageBoxFont;
uint8_t gMessageBoxDismissed = 0;

namespace {

void DrawPanel(const char* title, const char* message) {
  // The width is 10 units per character, so a 30-character message gives a 300-wide panel.
  const int width = static_cast<int>(strlen(message)) * 10;
  const int height = kMessageBoxHeight;
  int x = (GetScreenWidth() - width) / 2;
  int y = (GetScreenHeight() - height) / 2;
  // Centring is done in screen pixels and then divided by the scale. On a 1280-wide screen, a
  // 300-wide panel gets x 490, which becomes 392 at scale 1.25.
  x = static_cast<int>(x / GetScreenScaleX());
  y = static_cast<int>(y / GetScreenScaleY());
  // For a 300 by 130 panel, the button sits 130 units right of the panel's left edge and 86 units
  // down from its top.
  okButton.x = static_cast<int>(x + width / 2.3);
  okButton.y = static_cast<int>(y + height / 1.5);

  glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
  DrawScreenQuad(x - 5, y, width + 10, kMessageBoxHeight, gMessageBoxTitleTexture.glName);
  glColor4f(0.0f, 0.0f, 0.65f, 0.8f);
  // The top 20 units are drawn again in translucent blue as the title bar.
  DrawScreenQuad(x - 5, y, width + 10, 20, gMessageBoxTitleTexture.glName);
  glColor3f(1.0f, 1.0f, 1.0f);
  okButton.DrawMenuButton();

  // The font is the menu's; no start-up step loads it for the panel, so the first panel does.
  if (!gMessageBoxFont.glyphs) LoadTextFont(gMessageBoxFont, "base/menu/font.fnt", 12);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  PrintText(gMessageBoxFont, static_cast<float>(x + 10), static_cast<float>(y - 8), "%s", title ? title : "");
  glColor3f(0.0f, 0.0f, 0.0f);
  PrintText(gMessageBoxFont, static_cast<float>(x + width / 7), static_cast<float>(y + kMessageBoxHeight / 3), "%s",
            message);
  glColor3f(1.0f, 1.0f, 1.0f);
  glPopMatrix();
}

}  // namespace

void InitMessageBox() {
  okButton.SetupMenuButton(100, 100, 57, 33, "okay", 1);
  LoadTexture(gMessageBoxTitleTexture, "base/menu/title");
}

bool ShowMessageBox(const char* title, const char* format, ...) {
  char message[kMessageBoxTextSize] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
  }
  if (!gMessageBoxDismissed) DrawPanel(title, message);
  // The click is tested even after dismissal, against the button's last position.
  const bool clicked = okButton.IsMenuButtonClicked();
  if (clicked) gMessageBoxDismissed = 1;
  return clicked;
}
