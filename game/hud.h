#pragma once
// The 2D layer over the game view: the frame rate, or with "debugprint" the debug overlay;
// and the notice over the frozen picture of a paused game.
#include <cstddef>
#include <cstdint>

#include "engine/gl/font.h"
#include "engine/gl/screen_quad.h"
#include "engine/image/texture.h"

class Hud {
public:
  void LoadHud();
  void DrawFps();
  void DrawDebugOverlay();
  void DrawRuntimeClock();
  // "Jocul Oprit!" over the game's last picture. The picture is taken from the back buffer on
  // the first paused pass and drawn again on every later one, so a paused game shows one
  // steady frame; ForgetPausePicture (every pass that is not paused) drops it.
  void DrawPauseNotice();
  void ForgetPausePicture() { pausePictureTaken = 0; }

  GlyphFont smallFont;  // every HUD text
  GlyphFont largeFont;  // the same face at size 36; also the pause notice
  ScreenQuad quad;
  Texture crosshair;
  uint32_t pausePicture = 0;           // GL texture holding the paused game's picture
  int32_t pausePictureSize[2] = {};    // the texture's power-of-two width and height
  int32_t pausePictureWindow[2] = {};  // the window size it was copied at
  uint8_t pausePictureTaken = 0;
};

extern Hud gHud;

// The run time as the overlay shows it: minutes, then seconds in two digits ("1:15").
void FormatRuntimeClock(float gameClock, char* out, size_t size);
// The camera mode: "Player", "NoClip", "Bird" or "Bird NoClip".
const char* HudModeText(int player, int noClip);
