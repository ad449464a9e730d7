// 2D screen quads, blend modes and surface shaders on a real GL context, checked by the
// pixels they leave and the state they hand back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_quad.h"
#include "engine/level/shader_scripts.h"
#include "support/gl_test_context.h"

namespace {

class ScreenQuadGl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Gl().ok()) << Gl().error();
    gScreenWidth = 1024;
    gScreenHeight = 768;
    glViewport(0, 0, 1024, 768);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override {
    gScreenWidth = 1024;
    gScreenHeight = 768;
  }
  // Whether the pixel at column x, row y counted from the top of an h-row viewport is lit.
  static bool Lit(int x, int yFromTop, int h = 768) {
    unsigned char rgb[3];
    Gl().ReadPixel(x, h - 1 - yFromTop, rgb);
    return rgb[0] > 128;
  }
  // Lit pixels of row yFromTop and column x: [first, last] spans, -1 when none.
  static std::pair<int, int> RowSpan(int yFromTop, int width = 1024, int h = 768) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
      if (Lit(x, yFromTop, h)) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  static std::pair<int, int> ColumnSpan(int x, int h = 768) {
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
      if (Lit(x, y, h)) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
};

TEST_F(ScreenQuadGl, FullScreenQuadIsShiftedOnePixelRightAndUp) {
  DrawScreenQuad(0, 0, 1024, 768, 0);
  EXPECT_EQ(RowSpan(100), std::make_pair(1, 1023));
  EXPECT_EQ(ColumnSpan(500), std::make_pair(0, 766)) << "the bottom row stays clear";
}

TEST_F(ScreenQuadGl, ScaledQuadAt800x600) {
  gScreenWidth = 800;
  gScreenHeight = 600;
  glViewport(0, 0, 800, 600);
  // X = 400, Y = 300, Wd = Ht = 78: edges x 401..478 and y 299..377 from the top.
  DrawScreenQuad(512, 384, 100, 100, 0);
  EXPECT_EQ(RowSpan(330, 800, 600), std::make_pair(401, 477));
  EXPECT_EQ(ColumnSpan(440, 600), std::make_pair(299, 376));
}

TEST_F(ScreenQuadGl, VariantGrowsUpFromItsBottomLeftCorner) {
  DrawScreenQuadVariant(100, 200, 50, 22, 0);
  // Edges x 100..149 and y 179..200 from the top.
  EXPECT_EQ(RowSpan(190), std::make_pair(100, 148));
  EXPECT_EQ(ColumnSpan(120), std::make_pair(179, 199));
}

TEST_F(ScreenQuadGl, ZeroSizes) {
  DrawScreenQuad(300, 300, 100, 0, 0);  // zero height: nothing
  EXPECT_EQ(ColumnSpan(350), std::make_pair(-1, -1));
  DrawScreenQuad(300, 300, 0, 100, 0);  // zero width: edges swap, from X to X + 1
  EXPECT_EQ(RowSpan(350), std::make_pair(300, 300));
}

TEST_F(ScreenQuadGl, TextureRowZeroLiesOnTheBottomEdge) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char rows[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};  // row 0 red, row 1 blue
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  DrawScreenQuad(100, 100, 200, 200, texture);
  glDisable(GL_TEXTURE_2D);
  unsigned char top[3], bottom[3];
  Gl().ReadPixel(200, 767 - 120, top);
  Gl().ReadPixel(200, 767 - 280, bottom);
  EXPECT_EQ(bottom[0], 255);
  EXPECT_EQ(bottom[2], 0);
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[2], 255);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture) << "the quad's texture stays bound";
  glDeleteTextures(1, &texture);
}

TEST_F(ScreenQuadGl, PlainQuadTakesTheCurrentColour) {
  glColor3f(ColorCyan.x, ColorCyan.y, ColorCyan.z);
  DrawScreenQuad(10, 10, 50, 50, 0);
  unsigned char rgb[3];
  Gl().ReadPixel(30, 767 - 30, rgb);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_NEAR(rgb[1], 218, 1);
  EXPECT_NEAR(rgb[2], 253, 1);
}

TEST_F(ScreenQuadGl, HandsBackTheGlState) {
  for (int variant = 0; variant < 2; ++variant) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 0, 1, 0);
    glMatrixMode(GL_TEXTURE);  // a caller in another matrix mode
    glDisable(GL_DEPTH_TEST);
    ResyncGlState();  // set round the state owner
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    if (variant == 0) DrawScreenQuad(0, 0, 10, 10, 0);
    else DrawScreenQuadVariant(0, 0, 10, 10, 0);
    GLfloat projectionAfter[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(projection[i], projectionAfter[i]);
      EXPECT_EQ(modelview[i], modelviewAfter[i]);
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is switched on, even if it was off";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

TEST_F(ScreenQuadGl, BlendModes) {
  GLint src = 0, dst = 0;
  EnableAlphaBlend();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  ResyncGlState();  // blending went off round the GL state owner
  EnableAdditiveBlend();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE);
  // Additive: two half-grey quads add up to nearly white.
  glColor3f(0.5f, 0.5f, 0.5f);
  DrawScreenQuad(0, 0, 100, 100, 0);
  DrawScreenQuad(0, 0, 100, 100, 0);
  glDisable(GL_BLEND);
  unsigned char rgb[3];
  Gl().ReadPixel(50, 767 - 50, rgb);
  EXPECT_GE(rgb[0], 253);
}

TEST_F(ScreenQuadGl, SurfaceShaderBlendsAndRotatesTheTextureMatrix) {
  SurfaceShader shader;
  shader.blendOn = 1;
  shader.blendSrc = GL_ONE;
  shader.blendDst = GL_ONE;
  shader.rotateOn = 1;
  shader.rotateSpeed = 90.0f;
  shader.textureId = 0;
  gTimeFactor = 1000.0f;
  gFrameTime = 1000.0f;  // frame-time factor 1000: 90 degrees this frame
  GLint depthBefore = 0;
  glMatrixMode(GL_TEXTURE);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depthBefore);
  shader.ApplySurfaceShader();
  EXPECT_FLOAT_EQ(shader.rotateAngle, 90.0f);
  GLint src = 0, dst = 0, mode = 0, depth = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glMatrixMode(GL_TEXTURE);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, depthBefore + 1) << "the rotated matrix stays pushed for the caller";
  // 90 degrees about the texture's centre: (s, t) -> (1 - t, s), so (1, 0) goes to (1, 1).
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  const float s = m[0] * 1 + m[4] * 0 + m[12];
  const float t = m[1] * 1 + m[5] * 0 + m[13];
  EXPECT_NEAR(s, 1.0f, 1e-5);
  EXPECT_NEAR(t, 1.0f, 1e-5);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_BLEND);
  gFrameTime = 0.0f;
}

}  // namespace
