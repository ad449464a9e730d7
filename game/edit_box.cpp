/*
 * Draws and drives a one-line text field on the menu. SetupEditBox places it and loads its image;
 * DrawEditBox draws the box, the text, a cursor when active and two debug numbers. ClickEditBox
 * toggles the field on a click inside it, and UpdateEditBox marks it full and moves the typing
 * index on gated key states. The drawn text comes from text, while the keys change only typed and
 * index.
 */
#include "game/edit_box.h"

#include <GL/gl.h>

#include "engine/gl/font.h"
#include "engine/gl/screen_quad.h"
#include "engine/shell.h"
#include "engine/ui/input.h"
#include "game/main_menu.h"

uint8_t gEditKeyGate = 0;
int32_t gEditDebugValue = 0;

namespace {

constexpr int kCharWidth = 10;  // the text width the box assumes per character

bool KeyDown(int code) { return gInput != nullptr && gInput->IsKeyDown(code); }

}  // namespace

void EditBox::SetupEditBox(int newX, int newY, int newWidth, const char* newInitialText) {
  x = newX;
  y = newY;
  width = newWidth;
  initialText = newInitialText;
  text = newInitialText ? newInitialText : "";
  full = 0;
  index = 0;
  LoadTexture(boxImage, "base/menu/edit");
}

void EditBox::DrawEditBox() {
  const int textWidth = static_cast<int>(text.size()) * kCharWidth;
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  DrawScreenQuadVariant(x, y, width, 22, boxImage.glName);
  glColor3f(0.0f, 0.0f, 0.0f);
  PrintText(gMenuFont, static_cast<float>(x + 4), static_cast<float>(y + 19), "%s", text.c_str());
  // The cursor uses the assumed 10 units per character, not the font's own measure.
  if (active) PrintText(gMenuFont, static_cast<float>(x + textWidth), static_cast<float>(y + 19), "|");
  glColor3f(1.0f, 1.0f, 1.0f);
  PrintText(gMenuFont, 400.0f, 560.0f, "%d", textWidth);
  PrintText(gMenuFont, 400.0f, 580.0f, "%d", gEditDebugValue);
  glPopMatrix();
}

bool EditBox::ClickEditBox() {
  // A click toggles the field once on its press, however long the button is then held.
  const int presses = gInput != nullptr ? gInput->MouseButtonPresses(0) : 0;
  if (gMouseX > x && gMouseX < x + width && gMouseY > y && gMouseY < y + kClickHeight && presses > 0) {
    // An odd count of presses flips the field and an even one leaves it; either way the click
    // counts as taken.
    if (presses % 2 != 0) active = active ? 0 : 1;
    return true;
  }
  return false;
}

void EditBox::UpdateEditBox() {
  // Full once the assumed width passes width - 15: width 200 holds 18 characters (180 ≤ 185), and
  // 19 make it full. Nothing here clears full, so afterwards only Return still acts. The product
  // is taken in long long so a long text cannot overflow it.
  if (static_cast<long long>(text.size()) * kCharWidth > static_cast<long long>(width) - 15) full = 1;
  const bool gate = gEditKeyGate != 0;
  if (KeyDown(DIK_RETURN) && gate) active = 0;
  // Backspace clears the current slot and, when there is one, the slot before, stepping the index
  // back.
  if (KeyDown(DIK_BACK) && active && gate && !full) {
    typed[index] = 0;
    if (index >= 1) {
      --index;
      typed[index] = 0;
    }
    return;
  }
  if (KeyDown(DIK_LSHIFT) && active && gate && !full) return;
  // The last slot stays the end of the typed text: the index never runs past it.
  if (active && gate && !full && index < kTypedSlots - 1) ++index;
}
