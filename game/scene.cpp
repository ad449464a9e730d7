// The game's half of the main loop: the scene's set-up stages, and the three steps of every
// game pass (begin: clear, the gun, the keys and the camera; render: world, then the HUD;
// end: frame counter, clocks, world update and swap).
#include "game/scene.h"

#include <GL/gl.h>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/draw/gl_utils.h"
#include "engine/gl/gl_state.h"
#include "engine/level/frustum.h"
#include "engine/level/level_render.h"
#include "engine/shell.h"
#include "engine/ui/input.h"
#include "game/camera.h"
#include "game/game_world.h"
#include "game/hud.h"
#include "platform/window.h"

Texture gMenuFontTexture;
Texture gFlareTexture;
Vec3 gStartPosition(0.0f, 0.0f, 0.0f);
uint32_t gFpsTickSum = 0;
uint32_t gFpsFrameCount = 0;
int32_t gShownFps = 0;
uint8_t gSkipCameraUpdate = 1;
uint8_t gNoClip = 0;
float gDevTuning = 0.0f;

namespace {

constexpr uint32_t kFpsPeriod = 1000;
constexpr int32_t kFpsBias = 34;

// A toggle key flips its flag once for every press, however long it is then held: a flip
// while held would flip back on a press a little longer than the wait, and a tap that fell
// between two passes still counts.
template <typename Flag>
void ToggleOnPress(int key, Flag& flag) {
  if (gInput->KeyPresses(key) % 2 != 0) flag = flag ? 0 : 1;
}

void QuitOnEscape() {
  if (gInput->IsKeyDown(DIK_ESCAPE)) platform::PostQuitMessage(0);
}

// A paused pass reads no game keys, but Escape still ends the program: the player who paused
// must not find the quit key dead.
void ProcessPausedKeys() {
  if (!gInput) return;
  gInput->UpdateInput();
  QuitOnEscape();
}

}  // namespace

void ResetGameFrame() {
  ResetGameClocks();
  gStartPosition = Vec3(0.0f, 0.0f, 0.0f);
  gFpsTickSum = 0;
  gFpsFrameCount = 0;
  gShownFps = 0;
  gSkipCameraUpdate = 1;
  gNoClip = 0;
  gDevTuning = 0.0f;
}

bool InitScene() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  if (gInput) gInput->InitInput(gMainWindow, gInstance, 0);
  LoadTexture(gMenuFontTexture, "base/menu/font");
  LoadTexture(gFlareTexture, "base/textures/sfx/flare");
  LoadTexture(gSkyTexture0, "base/sky/sky0");
  LoadTexture(gSkyTexture, "base/sky/sky");
  gHud.LoadHud();
  return true;
}

bool InitGlState() {
  glShadeModel(GL_SMOOTH);
  SetGlCap(GlCap::DepthTest, true);
  SetGlTexturing(true);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  glEnable(GL_COLOR_MATERIAL);
  // w 0: a directional light shining down from +y.
  const GLfloat lightPosition[4] = {0.0f, 80.0f, 0.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
  const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  const GLfloat shininess = 10.0f;
  glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &shininess);
  SetGlCap(GlCap::CullFace, true);
  SetGlCullFace(GL_FRONT);
  return true;
}

void BeginFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glLoadIdentity();
  gGameWorld.UpdateGameWorld();
  ProcessGameKeys();
}

void ProcessGameKeys() {
  if (!gInput) return;
  gInput->UpdateInput();
  if (gDevTools) {
    if (gInput->IsKeyDown(DIK_ADD)) gDevTuning += 0.1f;
    if (gInput->IsKeyDown(DIK_SUBTRACT)) gDevTuning -= 0.1f;
  }
  QuitOnEscape();
  ToggleOnPress(DIK_F5, gCamera.player);
  ToggleOnPress(DIK_F4, gNoClip);
  ToggleOnPress(DIK_TAB, gWireframe);
  if (gSkipCameraUpdate) {
    gSkipCameraUpdate = 0;
  } else {
    gCamera.UpdateCamera();
  }
}

void RenderWorld() {
  gShowMenuCursor = 0;
  glColor3f(1.0f, 1.0f, 1.0f);
  gCamera.ApplyCameraView();
  SetGlTexturing(true);
  glEnable(GL_COLOR_MATERIAL);
  if (gWireframe) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(2.0f);
    glColor3f(0.0f, 0.68359375f, 0.8828125f);
  } else {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  SetGlCullFace(GL_FRONT);
  gFrustum.ExtractFrustum();
  gGameWorld.DrawGameWorld();
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  SetGlCullFace(GL_BACK);

  // The world's debug boxes leave fog switched on; the overlay is not part of the view.
  SetGlCap(GlCap::Fog, false);
  glPushMatrix();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  if (!gCaptureFrames) {  // recorded frames carry no HUD
    if (gDebugPrint) {
      gHud.DrawDebugOverlay();
    } else {
      gHud.DrawFps();
    }
  }
  glPopMatrix();
}

void EndFrame(uint32_t frameTime) {
  gFpsTickSum += frameTime;
  gFpsFrameCount += 1;
  if (gFpsTickSum >= kFpsPeriod) {
    gFpsTickSum = 0;
    gShownFps = static_cast<int32_t>(gFpsFrameCount) + kFpsBias;
    gFpsFrameCount = 0;
  }
  gGameClock += static_cast<float>(frameTime);
  gShaderTime = static_cast<float>(gShaderTime + static_cast<double>(frameTime) * 0.1 / 1000.0);
  if (!gWireframe) gGameWorld.UpdateWorld();
  // A paused pass draws nothing of the game: it shows the last picture with the notice.
  if (gPaused) {
    ProcessPausedKeys();
    gHud.DrawPauseNotice();
  } else {
    gHud.ForgetPausePicture();
  }
  platform::SwapBuffers(gDeviceContext);
}
