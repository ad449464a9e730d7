#include "engine/gl/screen_quad.h"

#include <GL/gl.h>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"

namespace {

// The configured resolution; without one the screen is drawn 1:1, as the scale factors do.
int ScreenWidth() { return GetScreenWidth() > 0 ? GetScreenWidth() : 1024; }
int ScreenHeight() { return GetScreenHeight() > 0 ? GetScreenHeight() : 768; }

// Draws a quad of Wd x Ht pixels whose first corner lies at (X, H - Y) of a W x H screen,
// with integer vertices, in 2D over the scene.
void DrawPixelQuad(int X, int Y, int Wd, int Ht, unsigned int texture) {
  EnterGl2D(0, ScreenWidth(), 0, ScreenHeight());
  BindGlTexture2D(texture);
  glTranslatef(static_cast<float>(X), static_cast<float>(ScreenHeight() - Y), 0.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(0, 0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(Wd - 1, 0);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2i(Wd - 1, Ht - 1);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2i(0, Ht - 1);
  glEnd();
  LeaveGl2D();
  SetGlCap(GlCap::DepthTest, true);
}

}  // namespace

void DrawScreenQuad(int x, int y, int w, int h, unsigned int texture) {
  // Virtual units to pixels, truncated toward zero.
  int X = static_cast<int>(x * GetScreenScaleX());
  int Y = static_cast<int>(y * GetScreenScaleY());
  const int Wd = static_cast<int>(w * GetScreenScaleX());
  int Ht = static_cast<int>(h * GetScreenScaleY());
  Y = Y + Ht - 1;
  Ht = Ht + 1;
  X = X + 1;
  DrawPixelQuad(X, Y, Wd, Ht, texture);
}

void DrawScreenQuadVariant(int x, int y, int w, int h, unsigned int texture) {
  const int X = static_cast<int>(x * GetScreenScaleX());
  const int Y = static_cast<int>(y * GetScreenScaleY());
  const int Wd = static_cast<int>(w * GetScreenScaleX());
  const int Ht = static_cast<int>(h * GetScreenScaleY());
  DrawPixelQuad(X, Y, Wd, Ht, texture);
}
