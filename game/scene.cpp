// The scene's frame pipeline. Until levels and the game world are in, a game frame clears
// the screen, advances the game clock and swaps.
#include "game/scene.h"

uint8_t gGameRunning = 0;
float gGameClock = 0.0f;
float gMenuClock = 0.0f;

void BeginFrame() {}
void RenderWorld() {}
void EndFrame(float frameTime) { gGameClock += frameTime; }
