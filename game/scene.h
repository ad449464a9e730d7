#pragma once
// The scene and the per-frame game pipeline that the shell runs while a game is on.
#include <cstdint>

extern uint8_t gGameRunning;  // 0 while the menu runs, 1 from the last loading stage on; never cleared
extern float gGameClock;      // game clock in timer units, advanced by EndFrame
extern float gMenuClock;      // menu clock in timer units, advanced by every menu pass

void BeginFrame();            // clear, update the game world and the in-game keys
void RenderWorld();           // the level, the entities, the HUD
void EndFrame(float frameTime);  // frame counter, world effects, swap
