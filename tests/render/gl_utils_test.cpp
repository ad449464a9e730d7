// GL utilities under a real context: pixels read back before any swap, and the GL state
// that each call leaves behind, as its callers rely on it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/timer.h"
#include "engine/draw/gl_utils.h"
#include "engine/gl/engine_view.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/level/frustum.h"
#include "tests/support/gl_suite_test.h"

namespace {

// Each test starts from a pixel-exact orthographic view with both buffers cleared, the listed caps
// off, a white colour and no texture bound. The fixture then resyncs the state owner, because it
// made all these changes directly in GL.
class GlUtils : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    // A pixel-exact view: one unit is one pixel, z in -100 .. 100.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With z from -100 to 100, window depth is (1 - z/100) / 2, so a larger z is nearer the
    // viewer: z = 50 gives depth 0.25 and z = 0 gives 0.5.
    glOrtho(0, 1024, 0, 768, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    // A clear depth of 1 lets any fragment pass a GL_LESS test until something nearer has been
    // drawn.
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Tests switch caps on directly in GL, so the next test must not start with them still on.
    for (GLenum cap : {GL_BLEND, GL_TEXTURE_2D, GL_FOG, GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_CULL_FACE})
      glDisable(cap);
    glCullFace(GL_BACK);
    glLineWidth(1.0f);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    ResyncGlState();  // the fixture set GL up round the state owner
  }

  // Every test must leave GL's error flag clear. A bad argument to any call under test shows up
  // here.
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  // Rows count from the bottom of the frame, so tests that measure y from the top pass 767 - y.
  static void Pixel(int x, int y, unsigned char rgb[3]) { gl_->ReadPixel(x, y, rgb); }
  static void ExpectPixel(int x, int y, int r, int g, int b, const char* what) {
    unsigned char rgb[3];
    Pixel(x, y, rgb);
    EXPECT_EQ(rgb[0], r) << what << " at " << x << "," << y;
    EXPECT_EQ(rgb[1], g) << what << " at " << x << "," << y;
    EXPECT_EQ(rgb[2], b) << what << " at " << x << "," << y;
  }

  struct Caps {
    bool blend, texture2d, fog, lighting, light0;
  };
  // glIsEnabled returns a GLboolean, so each cap is compared with GL_TRUE to give a bool.
  static Caps ReadCaps() {
    return {glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, glIsEnabled(GL_FOG) == GL_TRUE,
            glIsEnabled(GL_LIGHTING) == GL_TRUE, glIsEnabled(GL_LIGHT0) == GL_TRUE};
  }
  static void ExpectCaps(Caps expected, const char* what) {
    const Caps c = ReadCaps();
    EXPECT_EQ(c.blend, expected.blend) << what << ": blend";
    EXPECT_EQ(c.texture2d, expected.texture2d) << what << ": 2D texturing";
    EXPECT_EQ(c.fog, expected.fog) << what << ": fog";
    EXPECT_EQ(c.lighting, expected.lighting) << what << ": lighting";
    EXPECT_EQ(c.light0, expected.light0) << what << ": light 0";
  }
  static GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
  }
  static float GetFloat(GLenum name) {
    // Sized for four values, so a name that returns more than one value does not write past the
    // array. Only the first is returned.
    GLfloat v[4] = {0, 0, 0, 0};
    glGetFloatv(name, v);
    return v[0];
  }
  // Checks the current colour that a call leaves behind, since later drawing inherits it.
  static void ExpectColour(float r, float g, float b, float a, const char* what) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], r) << what;
    EXPECT_FLOAT_EQ(c[1], g) << what;
    EXPECT_FLOAT_EQ(c[2], b) << what;
    EXPECT_FLOAT_EQ(c[3], a) << what;
  }
};

TEST_F(GlUtils, DrawBoxDrawsItsEdgesAndSwitchesStateOn) {
  glEnable(GL_BLEND);  // must be off while it draws, or the colour would blend
  glBlendFunc(GL_ZERO, GL_ZERO);
  // With fog set in the view, DrawBox is expected to leave GL fog on afterwards.
  gEngineView.fog = 1;
  // The half-unit offsets put each one-pixel line on pixel centres, so the edge at x = 100.5 lands
  // on pixel column 100.
  DrawBox(100.5f, 100.5f, 0, 200.5f, 200.5f, 10, 1, 0, 0);
  ExpectPixel(100, 150, 255, 0, 0, "left edge");
  ExpectPixel(150, 200, 255, 0, 0, "top edge");
  ExpectPixel(150, 150, 0, 0, 0, "inside");
  // Blend, texturing, fog, lighting and light 0 are all expected on after the call, whatever they
  // were before.
  ExpectCaps({true, true, true, true, true}, "after DrawBox in a fogged mission");
  // In a clear mission fog stays off: GL's default fog would blacken what is drawn next.
  gEngineView.fog = 0;
  DrawBox(100.5f, 100.5f, 0, 200.5f, 200.5f, 10, 1, 0, 0);
  ExpectCaps({true, true, false, true, true}, "after DrawBox in a clear mission");
  // The cull mode, the line width of 2 and the white colour are all part of the state that DrawBox
  // leaves behind.
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_FLOAT_EQ(GetFloat(GL_LINE_WIDTH), 2.0f);
  ExpectColour(1, 1, 1, 1, "after DrawBox");
}

TEST_F(GlUtils, DrawDebugSegmentDrawsLineAndEndBalls) {
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_FOG);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // All five caps were switched on first, so the checks after the call show that it switches each
  // of them off itself.
  DrawDebugSegment(300.5f, 300.5f, 0, 500.5f, 300.5f, 0);
  ExpectPixel(400, 300, 0, 0, 255, "line");
  ExpectPixel(300, 300, 255, 0, 0, "ball at the start");
  ExpectPixel(500, 300, 0, 255, 0, "ball at the end");
  ExpectPixel(400, 320, 0, 0, 0, "beside the line");
  ExpectCaps({false, false, false, false, false}, "after DrawDebugSegment");
  // DrawDebugSegment leaves front-face culling and a line width of 5, unlike the back culling and
  // width 2 that DrawBox leaves.
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
  EXPECT_FLOAT_EQ(GetFloat(GL_LINE_WIDTH), 5.0f);
  ExpectColour(1, 1, 1, 1, "after DrawDebugSegment");
}

TEST_F(GlUtils, DrawBillboardFacesTheCameraWithItsTexture) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // 2 x 2 texels: red, green (bottom row), blue, white (top row).
  const unsigned char texels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_TEXTURE_2D);
  // A size of 50 at the screen centre covers x 462 .. 562 and y 334 .. 434 in this view, if 50 is
  // a half extent, as the probe at 570 assumes. Each probe lies in one quadrant.
  DrawBillboard(512, 384, 0, 50, tex);
  ExpectPixel(480, 360, 255, 0, 0, "texel (0,0) at the lower left");
  ExpectPixel(540, 360, 0, 255, 0, "texel (1,0) at the lower right");
  ExpectPixel(480, 410, 0, 0, 255, "texel (0,1) at the upper left");
  ExpectPixel(540, 410, 255, 255, 255, "texel (1,1) at the upper right");
  ExpectPixel(570, 384, 0, 0, 0, "outside the half extent");
  // The billboard's texture stays bound after the call.
  EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), tex);
  // A rotated view turns the quad with it: it still covers its centre and the same area.
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  // The modelview turns the scene 45 degrees about the billboard's centre, so the centre stays at
  // (512, 384) while the view rolls.
  glTranslatef(512, 384, 0);
  glRotatef(45, 0, 0, 1);
  glTranslatef(-512, -384, 0);
  DrawBillboard(512, 384, 0, 50, tex);
  // The lower-right quadrant is still green, so the quad is turned back against the view's roll
  // and stays aligned with the screen.
  ExpectPixel(540, 360, 0, 255, 0, "screen-aligned lower right after a roll of the view");
  glDeleteTextures(1, &tex);
}

TEST_F(GlUtils, SolidSphereIsRound) {
  glColor3f(1, 1, 0);
  glTranslatef(200, 200, 0);
  // The sphere is drawn about the current origin, which the translation moves to (200, 200).
  DrawSolidSphere(40.0);
  ExpectPixel(200, 200, 255, 255, 0, "centre");
  ExpectPixel(200 + 37, 200, 255, 255, 0, "near the rim");
  // The point (34, 34) from the centre is about 48 away, outside a radius of 40 but inside the
  // bounding square.
  ExpectPixel(200 + 34, 200 + 34, 0, 0, 0, "outside the circle, inside its square");
}

TEST_F(GlUtils, BoxOcclusionSeesDepth) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // An occluder near the viewer (z = 50 is depth 0.25) over the left half of the screen.
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  // Depth 0.25 at z = 50. Test boxes at z -10 .. 10 have depths 0.45 .. 0.55, so GL_LESS rejects
  // them behind the occluder.
  glVertex3f(0, 0, 50);
  glVertex3f(512, 0, 50);
  glVertex3f(512, 768, 50);
  glVertex3f(0, 768, 50);
  glEnd();
  // The call returns true when any part of the box would pass the depth test, as the partly hidden
  // case shows.
  EXPECT_FALSE(TestBoxOcclusion(100, 100, -10, 200, 200, 10)) << "behind the occluder";
  EXPECT_TRUE(TestBoxOcclusion(600, 100, -10, 700, 200, 10)) << "in the open";
  EXPECT_TRUE(TestBoxOcclusion(400, 100, -10, 700, 200, 10)) << "partly hidden";
  // The test draw must write neither colour nor depth: the open area stays black and the occluder
  // stays white.
  ExpectPixel(600, 150, 0, 0, 0, "the test box leaves no colour");
  ExpectPixel(100, 150, 255, 255, 255, "nor does it write depth over the occluder");
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  // Both write masks are expected back on after the call.
  EXPECT_EQ(depthMask, GL_TRUE);
  GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colourMask[i], GL_TRUE);
  ExpectCaps({true, true, false, true, true}, "after TestBoxOcclusion (as DrawBox leaves it)");
}

TEST_F(GlUtils, EmptyTextureIsZeroAndRefusesBadSizes) {
  // 77 marks slots the call must not touch. The last argument chooses the only slot it fills, 1
  // here.
  GLuint names[3] = {77, 77, 77};
  CreateEmptyTexture(names, 16, 4, GL_RGBA, 1);
  ASSERT_NE(names[1], 0u);
  EXPECT_EQ(names[0], 77u);
  EXPECT_EQ(names[2], 77u);
  // The new texture is left bound, with linear filtering, and a size of 16 gives a 16 x 16
  // texture.
  EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), names[1]);
  GLint w = 0, minFilter = 0, magFilter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  // Filled with 0xAB first, so reading back zeros shows that the texels really were cleared.
  std::vector<unsigned char> texels(16 * 16 * 4, 0xAB);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  for (unsigned char t : texels) ASSERT_EQ(t, 0);
  // One channel but an RGBA format: the buffer is large enough for what GL reads.
  CreateEmptyTexture(names, 8, 1, GL_RGBA, 2);
  EXPECT_NE(names[2], 0u);
  // A size of zero, a negative size or a very large size stores 0 in the chosen slot instead of a
  // texture name.
  for (int badSize : {0, -4, 100000}) {
    names[0] = 77;
    CreateEmptyTexture(names, badSize, 3, GL_RGB, 0);
    EXPECT_EQ(names[0], 0u) << badSize;
  }
  names[0] = 77;
  // Zero channels is refused in the same way.
  CreateEmptyTexture(names, 8, 0, GL_RGB, 0);
  EXPECT_EQ(names[0], 0u) << "zero channels";
  GLuint made[2] = {names[1], names[2]};
  glDeleteTextures(2, made);
}

TEST_F(GlUtils, NormalisationCubeMapHoldsUnitDirections) {
  GLuint cube = 0;
  glGenTextures(1, &cube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  // It fills the cube map bound here, six faces of 32 x 32.
  ASSERT_TRUE(BuildNormalisationCubeMap());
  const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                           GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  std::vector<unsigned char> texels(32 * 32 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int f = 0; f < 6; ++f) {
    GLint w = 0;
    glGetTexLevelParameteriv(faces[f], 0, GL_TEXTURE_WIDTH, &w);
    ASSERT_EQ(w, 32);
    glGetTexImage(faces[f], 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 32; ++i) {
        // a and b are the texel centre's offsets from the face centre, from -15.5 to 15.5, with
        // the face itself at distance 16.
        const float a = i + 0.5f - 16, b = j + 0.5f - 16;
        // One direction per face, in the GL face order listed above, with each face's axes signed
        // as the cube map sampling rules lay them out.
        const float dirs[6][3] = {{16, -b, -a}, {-16, -b, a}, {a, 16, b}, {a, -16, -b}, {a, -b, 16}, {-a, -b, -16}};
        const float* d = dirs[f];
        const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
        for (int c = 0; c < 3; ++c) {
          // A signed component times 255, truncated and masked to a byte, so negative values wrap:
          // -0.5 gives -127, which is stored as 129. One step of error is allowed for rounding.
          const int expected = static_cast<int>(static_cast<float>(d[c] / length) * 255.0f) & 0xFF;
          const int got = texels[(j * 32 + i) * 3 + c];
          ASSERT_LE(std::abs(got - expected), 1) << "face " << f << " texel " << i << "," << j << " component " << c;
        }
      }
    }
  }
  glDeleteTextures(1, &cube);
}

TEST_F(GlUtils, FadeScreenDarkensStepByStep) {
  // One frame of 200 timer units at normal speed raises the level by 0.2.
  gTimeFactor = 1000;
  gFrameTime = 200;
  struct Step {
    int steps;
    bool done;
    int grey;
  };
  // The fade level carries over from call to call. The greys 51, 51, 102, 153 and 204 are levels
  // 0.2, 0.2, 0.4, 0.6 and 0.8 times 255, and the second call, with 0 steps, does not raise it.
  const Step steps[] = {{5, false, 51}, {0, true, 51}, {1, true, 102}, {2, false, 153}, {-1, false, 204}};
  for (const Step& s : steps) {
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(FadeScreen(s.steps), s.done) << s.steps;
    // Without the black texture loaded the quad is plain, in the fade colour.
    unsigned char rgb[3];
    Pixel(512, 384, rgb);
    EXPECT_NEAR(rgb[0], s.grey, 1) << s.steps;
    // A corner pixel shows that the quad covers the whole screen, not just its centre.
    Pixel(3, 3, rgb);
    EXPECT_NEAR(rgb[0], s.grey, 1) << "the whole screen, " << s.steps;
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "as the screen quad leaves it";
  // The last level, 0.8, stays as the current colour in all four channels.
  ExpectColour(0.8f, 0.8f, 0.8f, 0.8f, "the fade colour stays");
}

TEST_F(GlUtils, RectOutlineFramesTheRectangle) {
  // A frame 6 thick around (100, 100, 200 x 50), y from the top of the virtual screen.
  DrawRectOutline(100, 100, 200, 50, 6, 1, 0, 0);
  struct Probe {
    int x, yFromTop;
    bool red;
    const char* what;
  };
  const Probe probes[] = {
      {200, 96, true, "top edge"},       {97, 125, true, "left edge"}, {297, 125, true, "right edge"},
      {200, 147, true, "bottom edge"},   {200, 125, false, "inside"},  {200, 160, false, "below"},
      {310, 125, false, "to the right"}, {200, 85, false, "above"},
  };
  for (const Probe& p : probes) {
    unsigned char rgb[3];
    // 767 - y converts a row counted from the top into GL's bottom-origin row.
    Pixel(p.x, 767 - p.yFromTop, rgb);
    EXPECT_EQ(rgb[0], p.red ? 255 : 0) << p.what;
  }
  ExpectColour(1, 1, 1, 1, "after DrawRectOutline");
}

// A 1 x 1 opaque texture of one colour, with nearest filtering, so every texel sampled is exactly
// that colour.
GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const unsigned char rgb[4] = {r, g, b, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgb);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return name;
}

TEST_F(GlUtils, FlareSpriteGrowsWithDistanceAndAddsLight) {
  const GLuint tex = MakeSolidTexture(100, 0, 0);
  glEnable(GL_TEXTURE_2D);
  glClearColor(50.0f / 255, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 0);
  // A fog that reaches everything would turn the flare green, so the red result shows that fog was
  // off while the flare was drawn.
  glFogf(GL_FOG_END, 1);  // everything would be fully fogged
  float fogColour[4] = {0, 1, 0, 1};
  glFogfv(GL_FOG_COLOR, fogColour);
  gEngineView.fog = 1;  // the world is fogged
  // 500 away with divisor 10: a half extent of 50.
  gEngineView.position = Vec3(512, 384, 500);
  DrawFlareSprite(512, 384, 0, 10, tex);
  // 100 from the texture plus 50 from the clear colour gives 150, the GL_ONE, GL_ONE additive
  // blend that is checked below.
  ExpectPixel(512 + 40, 384 - 40, 150, 0, 0, "added to what is behind, unfogged");
  ExpectPixel(512 + 60, 384, 50, 0, 0, "outside the half extent");
  // Fog is switched on again afterwards because gEngineView.fog is set.
  EXPECT_TRUE(glIsEnabled(GL_FOG)) << "fog back on";
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(depthMask, GL_TRUE);
  EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), tex);
  glDisable(GL_FOG);
  gEngineView.fog = 0;
  // Without fog it stays off; with the camera on the point the quad has no size.
  glClear(GL_COLOR_BUFFER_BIT);
  // Zero distance gives a half extent of zero, so nothing is drawn and the clear colour shows.
  gEngineView.position = Vec3(512, 384, 0);
  DrawFlareSprite(512, 384, 0, 10, tex);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  ExpectPixel(512, 384, 50, 0, 0, "a flare of zero size");
  gEngineView.position = Vec3(0, 0, 0);
  glDeleteTextures(1, &tex);
}

TEST_F(GlUtils, SkyLayersCoverTheScreenAndRestoreTheView) {
  // The lower layer is red at 200 and the upper one is blue at 200. Half of each gives the
  // expected 100, 0, 100.
  gSkyTexture0.glName = MakeSolidTexture(200, 0, 0);
  gSkyTexture.glName = MakeSolidTexture(0, 0, 200);
  gShaderTime = 0.37f;
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  // With a stored depth of 0, nothing can pass GL_LESS, so the sky showing at all means its
  // drawing does not depend on the depth test.
  glClearDepth(0.0);  // nothing could pass a depth test
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  GLfloat projectionBefore[16], modelviewBefore[16];
  // A modelview that is not the identity, so the checks below show the matrices are put back
  // rather than reset.
  glTranslatef(3, 4, 5);
  glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
  DrawSkyLayers();
  ExpectPixel(512, 384, 100, 0, 100, "upper layer at half over the lower one");
  ExpectPixel(2, 765, 100, 0, 100, "a corner");
  GLfloat projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(projection[i], projectionBefore[i]);
    EXPECT_EQ(modelview[i], modelviewBefore[i]);
  }
  EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  // A stack depth of 1 means every matrix pushed during the call was popped again.
  EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), 1);
  EXPECT_EQ(GetInt(GL_PROJECTION_STACK_DEPTH), 1);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
  // The alpha of 0.5, used for the upper layer, is left in the current colour.
  ExpectColour(1, 1, 1, 0.5f, "after DrawSkyLayers");
  GLuint made[2] = {gSkyTexture0.glName, gSkyTexture.glName};
  glDeleteTextures(2, made);
  gSkyTexture0.glName = gSkyTexture.glName = 0;
}

TEST_F(GlUtils, RegistryDrawsEveryCommittedBoxInGreen) {
  auto registry = std::make_unique<BoxRegistry>();
  // A position followed by the box's minimum and maximum offsets, so its left edge lies at x =
  // 250.5, on pixel column 250.
  registry->AddBox(300.5f, 300.5f, 0, -50, -50, -5, 50, 50, 5);
  registry->CommitBox();
  registry->AddBox(700.5f, 300.5f, 0, -50, -50, -5, 50, 50, 5);  // written but not committed
  registry->DrawBoxes();
  unsigned char rgb[3];
  Pixel(250, 300, rgb);
  // The registry's green is checked with one step of tolerance per channel.
  EXPECT_NEAR(rgb[0], 3, 1);
  EXPECT_NEAR(rgb[1], 254, 1);
  EXPECT_NEAR(rgb[2], 38, 1);
  ExpectPixel(650, 300, 0, 0, 0, "an uncommitted box is not drawn");
  // The draw pops whatever it pushed on the modelview stack.
  EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), 1);
}

TEST_F(GlUtils, DebugLinesDrawInYellow) {
  DebugLineList lines;
  lines.AddDebugLine(100.5f, 600.5f, 0, 300.5f, 600.5f, 0);
  glEnable(GL_TEXTURE_2D);
  // Texturing was switched on first, so the plain yellow shows that the call switches it off, and
  // it stays off afterwards.
  lines.DrawDebugLines();
  ExpectPixel(200, 600, 255, 255, 0, "the line");
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GlUtils, FrustumReadsTheGlMatrices) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -1, 1, -4, 4);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 0, 0);
  Frustum f;
  // It reads GL's current matrices. These are the same ortho box and translation of 1 built by
  // hand in the frustum tests, so the same exact planes come back.
  f.ExtractFrustum();
  EXPECT_EQ(f.planes[Frustum::kRight][0], -1.0f);
  EXPECT_EQ(f.planes[Frustum::kRight][3], 1.0f);
  EXPECT_EQ(f.planes[Frustum::kLeft][3], 3.0f);
  EXPECT_EQ(f.planes[Frustum::kNear][2], -1.0f);
  // The near plane keeps eye z below 4, giving (0, 0, -1, 4).
  EXPECT_EQ(f.planes[Frustum::kNear][3], 4.0f);
}

}  // namespace

namespace {

TEST(SoftwareRenderer, NamedByTheRendererString) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
      {nullptr, false},
  };
  // The decision rests on the renderer string alone. An empty string and a null pointer both count
  // as hardware.
  for (const auto& c : cases)
    EXPECT_EQ(IsSoftwareRendererName(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
}

}  // namespace
