// The GL state owner under a real context: it sends only changes (the GL calls that reach the
// driver are counted), forgets what it knew when told that GL was used behind its back, a draw that states its whole state inherits neither
// fog nor blending from the draw before it, each texture unit keeps its own environment, and
// 2D drawn over a 3D scene takes none of the scene's fog, light or depth.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/gl/font.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_quad.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/gl_suite_test.h"

namespace {

class GlStateOwner : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResyncGlState();
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    for (int unit = kGlTextureUnits - 1; unit >= 0; --unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
  }

  // Fog that turns everything it reaches wholly green.
  static void SetFullGreenFog() {
    const GLfloat fogColour[4] = {0, 1, 0, 1};
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, -10);
    glFogf(GL_FOG_END, -5);
  }

  static std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgb(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  static void DrawSquare(float r, float g, float b) {
    glColor4f(r, g, b, 1);
    glBegin(GL_QUADS);
    glVertex2f(100, 100);
    glVertex2f(300, 100);
    glVertex2f(300, 300);
    glVertex2f(100, 300);
    glEnd();
  }
};

TEST_F(GlStateOwner, SendsOnlyChanges) {
  ResetGlStats();
  SetGlCap(GlCap::Blend, true);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_ONE, GL_ONE);
  SetGlBlendFunc(GL_ONE, GL_ONE);
  BindGlTexture(0, 0);
  BindGlTexture(0, 0);
  EXPECT_EQ(gGlStats.binds, 1);
  // The blend enable, the blend function and the selection of unit 0.
  EXPECT_EQ(gGlStats.stateChanges, 3);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  // GL changed behind the owner's back: until it is told, it believes blending is on.
  glDisable(GL_BLEND);
  ResyncGlState();
  SetGlCap(GlCap::Blend, true);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "a resync makes the next set go to GL";
  EXPECT_EQ(gGlStats.stateChanges, 4);
}

// The level pass's state: the same state again sends no GL call, however often; after a resync
// the whole state goes to GL again, putting right what was changed round the owner; and a
// change sends exactly its own calls.
TEST_F(GlStateOwner, ApplyGlStateSendsOnlyWhatChanges) {
  const uint32_t level = kGlDepthTest | kGlDepthWrite | kGlCullFront | kGlTexture | kGlFog;
  // Fog, the culled side and culling, the depth test, depth writes, lighting and light 0, the
  // alpha test, blending, and each of the three units selected and its texturing set.
  constexpr long kWholeState = 9 + 3 * 2;
  ApplyGlState(level);
  ResetGlCallCounts();
  for (int i = 0; i < 100; ++i) ApplyGlState(level);
  EXPECT_EQ(ReadGlCallCounts().stateChanges, 0) << "100 calls of a state that does not change";

  // GL changed round the owner, as the cut-scene player or a test does, then a resync.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE2);
  glEnable(GL_TEXTURE_2D);
  ResyncGlState();
  ResetGlCallCounts();
  ApplyGlState(level);
  EXPECT_EQ(ReadGlCallCounts().stateChanges, kWholeState) << "after a resync the whole state is sent";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glActiveTexture(GL_TEXTURE2);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit 2";
  glActiveTexture(GL_TEXTURE0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "unit 0";
  ResetGlCallCounts();
  for (int i = 0; i < 100; ++i) ApplyGlState(level);
  EXPECT_EQ(ReadGlCallCounts().stateChanges, 0) << "and then nothing again";

  // Each row: a state, the next, and the GL calls the change takes.
  const struct {
    uint32_t from, to;
    long calls;
    const char* what;
  } cases[] = {
      {level, level & ~kGlFog, 1, "fog off"},
      {level, level | kGlLighting, 2, "lighting and light 0 on"},
      {level, (level & ~kGlCullFront) | kGlCullBack, 1, "the other side culled"},
      {level, level & ~(kGlCullFront | kGlDepthWrite), 2, "no culling, no depth writes"},
      {level, level | kGlAlphaTest, 2, "the cut-out test and its function"},
      {0, kGlBlendAdd, 2, "blending on and its function"},
      {kGlBlendAdd, kGlBlendAlpha, 1, "another blend function"},
      {kGlTexture, 0, 1, "unit 0 untextured, unit 0 already selected"},
  };
  for (const auto& c : cases) {
    ResyncGlState();
    ApplyGlState(c.from);
    ResetGlCallCounts();
    ApplyGlState(c.to);
    EXPECT_EQ(ReadGlCallCounts().stateChanges, c.calls) << c.what;
  }

  // A draw that went on with unit 2's setters: the next state selects unit 0 again, and only that.
  ApplyGlState(level);
  SetGlTextureUnit(2, false);
  ResetGlCallCounts();
  ApplyGlState(level);
  EXPECT_EQ(ReadGlCallCounts().stateChanges, 1) << "unit 0 selected again";
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
}

// Each row: what the first draw leaves on, and that the second, stating only what it needs,
// draws its plain colour over it.
TEST_F(GlStateOwner, ADrawLeavesNoFogOrBlendingToTheNext) {
  const GLfloat fogColour[4] = {0, 1, 0, 1};
  glFogfv(GL_FOG_COLOR, fogColour);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, -10);
  glFogf(GL_FOG_END, -5);  // everything fully fogged
  const struct {
    uint32_t first;
    const char* what;
  } cases[] = {
      {kGlFog, "fog"},
      {kGlBlendAdd, "additive blending"},
      {kGlBlendAlpha | kGlFog | kGlDepthTest, "fog and alpha blending"},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyGlState(c.first);
    DrawSquare(0.5f, 0.0f, 0.0f);
    ApplyGlState(0);
    DrawSquare(0.0f, 0.0f, 0.8f);
    unsigned char rgb[3];
    gl_->ReadPixel(200, 200, rgb);
    EXPECT_EQ(rgb[0], 0) << c.what;
    EXPECT_EQ(rgb[1], 0) << c.what;
    EXPECT_NEAR(rgb[2], 204, 1) << c.what;
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << c.what;
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.what;
  }
}

// A white texture under a red colour: modulated it shows red, replaced it shows white. The
// mode is the unit's own, sent once, and a mode set round the owner stays until a resync.
TEST_F(GlStateOwner, TracksTheTextureEnvironmentOfEachUnit) {
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const unsigned char texel[3] = {255, 255, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ResyncGlState();  // the texture was made round the owner
  const auto modeOf = [](int unit) {
    SelectGlTextureUnit(unit);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
  };
  const auto drawRedOverWhite = [white] {
    ApplyGlState(kGlTexture);
    BindGlTexture(0, white);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(100, 100);
    glTexCoord2f(1, 0);
    glVertex2f(300, 100);
    glTexCoord2f(1, 1);
    glVertex2f(300, 300);
    glTexCoord2f(0, 1);
    glVertex2f(100, 300);
    glEnd();
    unsigned char rgb[3];
    gl_->ReadPixel(200, 200, rgb);
    return rgb[1];  // 0 under red, 255 where the texture replaces the colour
  };

  SetGlTexEnv(0, GL_MODULATE);
  SetGlTexEnv(1, GL_MODULATE);
  SelectGlTextureUnit(0);
  ResetGlStats();
  SetGlTexEnv(0, GL_REPLACE);
  SetGlTexEnv(0, GL_REPLACE);
  EXPECT_EQ(gGlStats.stateChanges, 1) << "the mode, once; unit 0 was already selected";
  EXPECT_EQ(drawRedOverWhite(), 255) << "replace";
  SetGlTexEnv(1, GL_COMBINE);
  EXPECT_EQ(modeOf(1), GL_COMBINE);
  EXPECT_EQ(modeOf(0), GL_REPLACE) << "another unit's mode leaves this one's alone";
  SelectGlTextureUnit(0);
  SetGlTexEnvMode(GL_MODULATE);  // the active unit's
  EXPECT_EQ(modeOf(0), GL_MODULATE);
  EXPECT_EQ(modeOf(1), GL_COMBINE);
  EXPECT_EQ(drawRedOverWhite(), 0) << "modulate";

  // Set round the owner: it still believes modulate and sends nothing, until it is resynced.
  SelectGlTextureUnit(0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  SetGlTexEnv(0, GL_MODULATE);
  EXPECT_EQ(drawRedOverWhite(), 255) << "GL kept what was set round the owner";
  ResyncGlState();
  SetGlTexEnv(0, GL_MODULATE);
  EXPECT_EQ(drawRedOverWhite(), 0) << "after a resync the mode goes to GL";

  ForgetGlTexture(white);
  glDeleteTextures(1, &white);
}

// The same 2D (a plain screen quad and a line of text) drawn once on a cleared screen and once
// right after a 3D draw that left fog, lighting, additive blending and the depth test on over
// a surface nearer than anything drawn in 2D: the pixels are the same, and the 3D state is
// given back afterwards.
TEST_F(GlStateOwner, TwoDAfterA3DDrawTakesNoneOfItsState) {
  GlyphFont font;
  InitGlyphFont(font, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
  ASSERT_NE(font.glyphs, nullptr);
  SetFullGreenFog();
  const auto draw2D = [&font] {
    SetGlCap(GlCap::Blend, false);  // what a screen quad's caller chooses
    SetGlTexturing(false);
    glColor3f(1, 0.5f, 0);
    DrawScreenQuad(100, 100, 200, 100, 0);
    glColor3f(0.2f, 0.4f, 1);
    PrintGlyphText(font, 400, 500, "%s", "Brivan 2D");
  };
  glClearColor(0.25f, 0.25f, 0.25f, 1);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ApplyGlState(0);
  draw2D();
  const std::vector<unsigned char> alone = ReadFrame();

  // A surface 1.5 units before the eye filling the view, fogged green, lit, added.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(90.0, 1024.0 / 768.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ApplyGlState(kGlFog | kGlLighting | kGlBlendAdd | kGlDepthTest | kGlDepthWrite);
  glColor3f(1, 0, 0);
  glBegin(GL_QUADS);
  glVertex3f(-10, -10, -1.5f);
  glVertex3f(10, -10, -1.5f);
  glVertex3f(10, 10, -1.5f);
  glVertex3f(-10, 10, -1.5f);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  unsigned char rgb[3];
  gl_->ReadPixel(512, 384, rgb);
  ASSERT_GT(rgb[1], 200) << "the 3D draw was fogged";
  glClear(GL_COLOR_BUFFER_BIT);  // its colours go; its depth stays
  draw2D();
  const std::vector<unsigned char> afterScene = ReadFrame();

  size_t differing = 0;
  for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] != afterScene[i];
  EXPECT_EQ(differing, 0u);
  gl_->ReadPixel(200, 767 - 150, rgb);
  EXPECT_EQ(rgb[0], 255) << "the quad is there, orange";
  EXPECT_NEAR(rgb[1], 128, 1);
  EXPECT_EQ(rgb[2], 0);
  int lit = 0;
  for (size_t i = 0; i < afterScene.size(); i += 3) lit += afterScene[i + 2] > 128;
  EXPECT_GT(lit, 100) << "the text is there";
  EXPECT_TRUE(glIsEnabled(GL_FOG)) << "the scene's state is given back";
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  CleanGlyphFont(font);
  glClearColor(0, 0, 0, 1);
}

}  // namespace
