/*
 * Loads the menu cursor's texture and draws it at the mouse while the shell shows it and no game
 * runs.
 */
#include "engine/ui/menu_cursor.h"

#include "engine/core/shell_state.h"
#include "engine/core/timer.h"
#include "engine/gl/screen_quad.h"

Texture gMenuCursorTexture;

void LoadMenuCursor() { LoadTexture(gMenuCursorTexture, "base/menu/cursor2"); }

void DrawMenuCursor() {
  if (gShowMenuCursor && !gGameRunning) DrawScreenQuad(gMouseX, gMouseY, 18, 28, gMenuCursorTexture.glName);
}
