// The frame's view: the camera looks from 20 units above its position towards 20 units above
// its view point, read back from a real GL context.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera.h"
#include "tests/support/gl_test_context.h"

namespace {

// A square of half size h facing +z at p, in the current colour.
void Square(float x, float y, float z, float h) {
  glBegin(GL_QUADS);
  glVertex3f(x - h, y - h, z);
  glVertex3f(x + h, y - h, z);
  glVertex3f(x + h, y + h, z);
  glVertex3f(x - h, y + h, z);
  glEnd();
}

// Transforms p by the current modelview matrix.
void EyeSpace(const float p[3], float out[3]) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

TEST(CameraView, LooksFromTwentyUnitsAboveThePosition) {
  GlTestContext gl;
  ASSERT_TRUE(gl.ok()) << gl.error();
  glViewport(0, 0, gl.width(), gl.height());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(70.0, static_cast<double>(gl.width()) / gl.height(), 1.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (GLenum cap : {GL_BLEND, GL_TEXTURE_2D, GL_FOG, GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE}) glDisable(cap);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera camera;
  camera.PositionCamera(100, 30, 50, 100, 30, -150, 0, 1, 0);
  camera.ApplyCameraView();

  // The eye is 20 above the position; the view point 20 higher lies straight ahead.
  const float eye[3] = {100, 50, 50}, ahead[3] = {100, 50, -150};
  float e[3], a[3];
  EyeSpace(eye, e);
  EyeSpace(ahead, a);
  EXPECT_NEAR(e[0], 0, 1e-4f);
  EXPECT_NEAR(e[1], 0, 1e-4f);
  EXPECT_NEAR(e[2], 0, 1e-4f);
  EXPECT_NEAR(a[0], 0, 1e-3f);
  EXPECT_NEAR(a[1], 0, 1e-3f);
  EXPECT_NEAR(a[2], -200, 1e-3f);

  // A red square at the raised view point covers the centre of the screen; a green one at the
  // view point itself lies below it.
  glColor3f(1, 0, 0);
  Square(100, 50, -150, 6);
  glColor3f(0, 1, 0);
  Square(100, 30, -150, 6);
  glFinish();
  unsigned char centre[3], below[3];
  gl.ReadPixel(gl.width() / 2, gl.height() / 2, centre);
  // 20 units down at 200 units away, with a 70 degree field over 768 pixels.
  const int drop = static_cast<int>(20.0 / 200.0 / std::tan(35.0 * 3.14159265 / 180.0) * gl.height() / 2);
  gl.ReadPixel(gl.width() / 2, gl.height() / 2 - drop, below);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(below[0], 0);
  EXPECT_EQ(below[1], 255);
}

}  // namespace
