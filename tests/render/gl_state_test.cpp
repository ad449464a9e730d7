// The GL state owner under a real context: it sends only changes, forgets what it knew when
// told that GL was used behind its back, and a draw that states its whole state inherits
// neither fog nor blending from the draw before it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "engine/gl_state.h"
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

}  // namespace
