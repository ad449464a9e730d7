#pragma once
// The menu's message panel with its "okay" button: a translucent panel with a title bar, a
// title and a message, centred on the screen. A screen that wants a message shown calls
// ShowMessageBox on every frame; once its button is clicked the panel is gone for the run.
#include <cstdint>

#include "engine/gl/font.h"
#include "engine/image/texture.h"
#include "game/menu_button.h"

extern MenuButton okButton;
extern Texture gMessageBoxTitleTexture;
extern GlyphFont gMessageBoxFont;     // the menu's face at 12, loaded before its first text
extern uint8_t gMessageBoxDismissed;  // set by the first click on the button, never cleared

constexpr int kMessageBoxHeight = 130;
constexpr int kMessageBoxTextSize = 1024;  // a longer message is cut

// Creates the panel's button and loads its image; the shell calls it once at start-up.
void InitMessageBox();

// Draws the panel (until it has been dismissed) and tests its button; true on a frame in
// which the button is clicked.
bool ShowMessageBox(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
