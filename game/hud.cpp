/*
 * Draws the 2D layer over the game view. Each text gets a black copy one unit right and down
 * beneath it, and the crosshair gets the same shadow. The run clock and the camera mode come from
 * small formatting helpers. When paused, the notice first copies the back buffer into a texture it
 * keeps, redraws that texture over the window on later paused passes, and puts back the GL state
 * it changed.
 */
#include "game/hud.h"

#include <GL/gl.h>

#include <cstdio>

#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/level/level_render.h"
#include "game/camera.h"
#include "game/coin.h"
#include "game/scene.h"
#include "game/world_entities.h"

Hud gHud;

namespace {

struct Rgb {
  float r, g, b;
};

constexpr Rgb kBlack = {0.0f, 0.0f, 0.0f};
constexpr Rgb kTitleColour = {0.35f, 0.83f, 1.0f};
constexpr Rgb kLabelColour = {0.758f, 1.0f, 0.985f};
constexpr Rgb kValueColour = {0.913f, 1.0f, 0.994f};
constexpr Rgb kFigureColour = {0.758f, 0.96f, 1.0f};
constexpr Rgb kViewColour = {1.0f, 0.921f, 0.758f};
constexpr Rgb kFpsColour = {0.24f, 0.675f, 1.0f};

void SetColour(Rgb c) { glColor3f(c.r, c.g, c.b); }

// A text in black one unit right and down, then in its colour at its place.
template <typename... Args>
void PrintShadowed(const GlyphFont& font, int x, int y, Rgb colour, const char* format, Args... args) {
  SetColour(kBlack);
  PrintText(font, static_cast<float>(x + 1), static_cast<float>(y + 1), format, args...);
  SetColour(colour);
  PrintText(font, static_cast<float>(x), static_cast<float>(y), format, args...);
}

}  // namespace

// Whole seconds are the clock truncated and divided by 1000, and minutes are never wrapped into
// hours. Writing the tens and ones digits apart keeps the leading zero: 75400 gives 75 seconds, 1
// minute and 15 left, so "1:15"; 65000 gives "1:05".
void FormatRuntimeClock(float gameClock, char* out, size_t size) {
  const int t = static_cast<int>(gameClock);
  int seconds = t / 1000;
  const int minutes = seconds / 60;
  seconds -= 60 * minutes;
  const int tens = seconds / 10;
  const int ones = seconds - 10 * tens;
  snprintf(out, size, "%i:%i%i", minutes, tens, ones);
}

const char* HudModeText(int player, int noClip) {
  if (player) return noClip ? "NoClip" : "Player";
  return noClip ? "Bird NoClip" : "Bird";
}

// Both fonts come from the same file, at sizes 12 and 36; the crosshair feeds the debug overlay's
// two quads.
void Hud::LoadHud() {
  LoadTextFont(smallFont, "base/menu/font.fnt", 12);
  LoadTextFont(largeFont, "base/menu/font.fnt", 36);
  LoadTexture(crosshair, "base/hud/crosshair");
}

void Hud::DrawFps() {
  glPushMatrix();
  glColor3f(1.0f, 1.0f, 1.0f);
  SetGlCullFace(GL_BACK);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Plain white at the top left, unlike the overlay's shadowed count at (935, 0).
  PrintText(smallFont, 3.0f, 2.0f, "FPS - %d", gShownFps);
  glPopMatrix();
}

void Hud::DrawRuntimeClock() {
  char clock[32];
  FormatRuntimeClock(gGameClock, clock, sizeof clock);
  PrintShadowed(smallFont, 880, 720, kFigureColour, "Runtime: %s", clock);
}

void Hud::DrawDebugOverlay() {
  glPushMatrix();
  glColor3f(1.0f, 1.0f, 1.0f);
  SetGlCullFace(GL_BACK);
  // Blending is off for the crosshair, and its black copy one unit right and down of the white one
  // is its shadow. At 32 units square, 496 + 16 and 368 + 16 put its middle at 512, 384, the
  // centre of a 1024 by 768 layout.
  SetGlCap(GlCap::Blend, false);
  glColor3f(0.0f, 0.0f, 0.0f);
  quad.DrawScreenQuad(497, 369, 32, 32, crosshair.glName);
  glColor3f(1.0f, 1.0f, 1.0f);
  quad.DrawScreenQuad(496, 368, 32, 32, crosshair.glName);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  const Vec3 position = gCamera.GetCameraPosition();
  const Vec3 view = gCamera.GetCameraViewPoint();
  PrintShadowed(smallFont, 5, 0, kTitleColour, "%s", "Brivane Engine         ");
  PrintShadowed(smallFont, 5, 30, kLabelColour, "%s", "Camera: ");
  PrintShadowed(smallFont, 85, 30, kValueColour, "%s", HudModeText(gCamera.player, gNoClip));
  PrintShadowed(smallFont, 5, 60, kFigureColour, "xPos: %0.2f", static_cast<double>(position.x));
  PrintShadowed(smallFont, 5, 80, kFigureColour, "yPos: %0.2f", static_cast<double>(position.y));
  PrintShadowed(smallFont, 5, 100, kFigureColour, "zPos: %0.2f", static_cast<double>(position.z));
  PrintShadowed(smallFont, 5, 140, kViewColour, "xView: %0.2f", static_cast<double>(view.x));
  PrintShadowed(smallFont, 5, 160, kViewColour, "yView: %0.2f", static_cast<double>(view.y));
  PrintShadowed(smallFont, 5, 180, kViewColour, "zView: %0.2f", static_cast<double>(view.z));
  PrintShadowed(smallFont, 5, 220, kFigureColour, "Brush Faces drawn: %d", gDrawnFaceCount);
  PrintShadowed(smallFont, 5, 240, kFigureColour, "Fire Entities drawn: %d", gFireDrawnCount);
  PrintShadowed(smallFont, 5, 260, kFigureColour, "Smoke Entities drawn: %d", gSmokeDrawnCount);
  PrintShadowed(smallFont, 5, 280, kLabelColour, "%s", "PlayerLevel: ");
  PrintShadowed(smallFont, 115, 280, kValueColour, "%s", "world");
  SetColour(kValueColour);
  // The score is the one overlay text drawn without the black shadow.
  PrintText(smallFont, 5.0f, 320.0f, "Bani:  %d", gScore);
  PrintShadowed(smallFont, 935, 0, kFpsColour, "FPS - %d", gShownFps);
  DrawRuntimeClock();
  // %0.0f shows the frame-time factor rounded to a whole number, 20 units above the clock.
  PrintShadowed(smallFont, 880, 700, kFigureColour, "Deltatime: %0.0f", static_cast<double>(GetFrameTimeFactor()));
  glPopMatrix();
}

void Hud::DrawPauseNotice() {
  const int width = GetClientWidth();
  const int height = GetClientHeight();
  // The game's GL state is left as it was found: the enables, the blend function, the polygon
  // mode and the colour.
  const GlEnables enables = SaveGlEnables();
  GLint blendSource = GL_ONE, blendDestination = GL_ZERO;
  glGetIntegerv(GL_BLEND_SRC, &blendSource);
  glGetIntegerv(GL_BLEND_DST, &blendDestination);
  // GL_POLYGON_MODE yields two values, front then back, and each is put back on its own at the
  // end.
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  // The picture is shown as copied: no light or fog tints it, and it is drawn as filled polygons
  // whatever mode the game had set.
  SetGlCap(GlCap::Lighting, false);
  SetGlCap(GlCap::Fog, false);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  SetGlTexturing(true);
  // A window of zero width or height gets no picture, only the notice.
  if (width > 0 && height > 0) {
    // The texture name is made once and kept across pauses; later pauses only copy into it again.
    if (!pausePicture) glGenTextures(1, &pausePicture);
    BindGlTextureToFill(pausePicture);
    // The picture is copied again after ForgetPausePicture has cleared the flag, or when the
    // window's size differs from the size last copied.
    if (!pausePictureTaken || pausePictureWindow[0] != width || pausePictureWindow[1] != height) {
      // The back buffer still holds what the last game pass drew: the swap that showed it
      // leaves it in place here, and on drivers that flip buffers it holds a frame just
      // before. Kept in a texture, the picture stays the same on every paused pass.
      const int sizeX = NextPowerOfTwo(width), sizeY = NextPowerOfTwo(height);
      // Storage is made only when the rounded size changes, so a resize that rounds to the same
      // size reuses it. Null data leaves the texels undefined until the copy below fills the
      // lower-left width by height of them.
      if (sizeX != pausePictureSize[0] || sizeY != pausePictureSize[1]) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, sizeX, sizeY, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        // Without mipmaps, the default minifying filter would leave the texture incomplete;
        // nearest filtering also keeps the picture pixel for pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        pausePictureSize[0] = sizeX;
        pausePictureSize[1] = sizeY;
      }
      glReadBuffer(GL_BACK);
      // The window's lower-left width by height pixels go to texel (0, 0), where the coordinates
      // below read them.
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
      pausePictureWindow[0] = width;
      pausePictureWindow[1] = height;
      pausePictureTaken = 1;
    }
    // The picture, pixel for pixel over the whole window.
    const float s = static_cast<float>(width) / static_cast<float>(pausePictureSize[0]);
    const float t = static_cast<float>(height) / static_cast<float>(pausePictureSize[1]);
    SetGlCap(GlCap::Blend, false);
    SetGlCap(GlCap::AlphaTest, false);
    EnterGl2D(0, 1, 0, 1);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(s, t);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    LeaveGl2D();
    SetGlCap(GlCap::DepthTest, true);
  }

  EnableAlphaBlend();
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  glColor3f(ColorRed.x, ColorRed.y, ColorRed.z);
  // The notice is drawn whether or not a picture was, at 400, 350 in the size-36 font.
  PrintText(largeFont, 400.0f, 350.0f, "%s", "Jocul Oprit!");
  glPopMatrix();
  RestoreGlEnables(enables);
  // The blend function and both polygon modes go back as they were read, and the colour is
  // restored with its alpha.
  SetGlBlendFunc(static_cast<GLenum>(blendSource), static_cast<GLenum>(blendDestination));
  glPolygonMode(GL_FRONT, polygonMode[0]);
  glPolygonMode(GL_BACK, polygonMode[1]);
  glColor4fv(colour);
}
