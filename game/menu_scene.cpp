/*
 * Sets up two lights for the menu's backdrop and steps three angles. DrawMenuScene switches
 * lighting, lights and culling on and off, then pushes and pops transforms with nothing between
 * them. It leaves lighting off and back faces culled. AdvanceMenuScene moves each angle by a fixed
 * amount per call.
 */
#include "game/menu_scene.h"

#include <GL/gl.h>

#include "engine/gl/gl_state.h"

MenuScene gMenuScene;
float gMenuSceneAngles[3] = {0.0f, 0.0f, 0.0f};
TerrainTextures gMenuSceneTerrain[3];

namespace {

// Degrees per menu frame of the three turning transforms.
constexpr float kAngleSteps[3] = {0.057f, 0.0825f, 0.09f};

const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kSunPosition[4] = {0.0f, 80.0f, 0.0f, 0.0f};  // directional, from +y
const GLfloat kFillPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr GLfloat kShininess = 2.5f;

void SetFrontMaterial() {
  glMaterialfv(GL_FRONT, GL_SPECULAR, kWhite);
  glMaterialf(GL_FRONT, GL_SHININESS, kShininess);
}

}  // namespace

void MenuScene::SetupMenuSceneLights() {
  SetGlCap(GlCap::CullFace, true);
  SetGlCullFace(GL_FRONT);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  // With colour material on, the current glColor sets the front material's colours.
  glEnable(GL_COLOR_MATERIAL);
  glLightfv(GL_LIGHT0, GL_POSITION, kSunPosition);
  SetFrontMaterial();
  glLightfv(GL_LIGHT1, GL_POSITION, kFillPosition);
  // Light 1 adds white ambient light.
  glLightfv(GL_LIGHT1, GL_AMBIENT, kWhite);
  SetFrontMaterial();
  glEnable(GL_LIGHT1);
}

void MenuScene::DrawMenuScene() {
  SetGlCap(GlCap::Lighting, true);
  glEnable(GL_COLOR_MATERIAL);
  SetGlCullFace(GL_FRONT);

  glPushMatrix();
  SetGlCap(GlCap::Light0, false);
  glEnable(GL_LIGHT1);
  glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
  glRotatef(75.0f, 1.0f, 0.0f, 0.0f);
  glTranslatef(-10.0f, 25.0f, -15.0f);
  glPopMatrix();

  SetGlTexturing(true);
  // The lights swap: light 1 goes off and the sun light comes back on.
  glDisable(GL_LIGHT1);
  SetGlCap(GlCap::Light0, true);

  glPushMatrix();
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(gMenuSceneAngles[0], 0.0f, 1.0f, 0.0f);
  glPopMatrix();

  glPushMatrix();
  glTranslatef(-100.0f, -180.0f, -30.0f);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(gMenuSceneAngles[1], 0.0f, 1.0f, 0.0f);
  glPopMatrix();

  glPushMatrix();
  glTranslatef(110.0f, -220.0f, 60.0f);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(gMenuSceneAngles[2], 0.0f, 1.0f, 0.0f);
  glPopMatrix();

  SetGlTexturing(true);
  glMatrixMode(GL_MODELVIEW);
  // Lighting ends off and back faces are culled again, so the menu's later 2D draws are unlit.
  SetGlCap(GlCap::Lighting, false);
  SetGlCullFace(GL_BACK);
}

void MenuScene::MenuSceneStep() {}

// The frame time is ignored, so speed depends on frame rate. At 60 frames per second the first
// angle turns 3.42 degrees a second.
void MenuScene::AdvanceMenuScene(uint32_t) {
  for (int i = 0; i < 3; ++i) {
    gMenuSceneAngles[i] += kAngleSteps[i];
    // Past 360 an angle resets to 0 instead of wrapping. For example, 359.98 plus 0.057 becomes 0,
    // not 0.037.
    if (gMenuSceneAngles[i] > 360.0f) gMenuSceneAngles[i] = 0.0f;
  }
}
