// The scene's frame pipeline. Until levels and the game world are in, a game frame clears
// the screen, advances the game clock and swaps: the loop runs as it will with the full game.
#include "game/scene.h"

#include <GL/gl.h>

#include "engine/shell.h"

uint8_t gGameRunning = 0;
float gGameClock = 0.0f;
float gMenuClock = 0.0f;

void BeginFrame() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderWorld() {}

void EndFrame(float frameTime) {
  gGameClock += frameTime;
  platform::SwapBuffers(gDeviceContext);
}
