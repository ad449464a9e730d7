#pragma once
// The 2D layer over the game view: the frame rate, or with "debugprint" the debug overlay.
#include "engine/font.h"
#include "engine/screen_quad.h"
#include "engine/world/texture.h"

class Hud {
public:
  void LoadHud();
  void DrawFps();
  void DrawDebugOverlay();
  void DrawRuntimeClock();

  GlyphFont smallFont;   // every HUD text
  GlyphFont largeFont;   // the same face at size 36; also the pause notice
  ScreenQuad quad;
  Texture crosshair;
};

extern Hud gHud;
