#pragma once
// The menu's mouse cursor: an 18 x 28 image at the mouse position in the virtual screen, shown
// while the menu runs and the shell asks for it. The console draws it at the start of its own
// draw: over the menu, under the console's panel.
#include "engine/image/texture.h"

extern Texture gMenuCursorTexture;

void LoadMenuCursor();
// Draws the cursor with the blend function the caller has set.
void DrawMenuCursor();
