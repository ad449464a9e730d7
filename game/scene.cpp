// The scene's frame pipeline. Until levels and the game world are in, a game frame clears
// the screen, advances the game clock and swaps: the loop runs as it will with the full game.
#include "game/scene.h"

#include <GL/gl.h>

#include "engine/shell.h"

uint8_t gGameRunning = 0;
float gGameClock = 0.0f;
float gMenuClock = 0.0f;
Texture gMenuFontTexture;
Texture gFlareTexture;
Vec3 gStartPosition(0.0f, 0.0f, 0.0f);
uint32_t gFpsTickSum = 0;
uint32_t gFpsFrameCount = 0;
int32_t gShownFps = 0;
uint8_t gSkipCameraUpdate = 1;
uint8_t gNoClip = 0;
float gDevTuning = 0.0f;

bool InitScene() { return true; }
bool InitGlState() { return true; }
void ProcessGameKeys() {}

void BeginFrame() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderWorld() {}

void EndFrame(uint32_t frameTime) {
  gGameClock += static_cast<float>(frameTime);
  platform::SwapBuffers(gDeviceContext);
}
