/*
 * Loads the menu cursor's texture and draws it, 18 by 28, at the mouse while the menu cursor shows
 * outside a game.
 */
#include "engine/menu_cursor.h"

#include "engine/screen_quad.h"
#include "engine/shell_state.h"
#include "engine/timer.h"

Texture gMenuCursorTexture;

void LoadMenuCursor() { LoadTexture(gMenuCursorTexture, "base/menu/cursor2"); }

void DrawMenuCursor() {
  if (gShowMenuCursor && !gGameRunning) DrawScreenQuad(gMouseX, gMouseY, 18, 28, gMenuCursorTexture.glName);
}
