#pragma once
// The scene and the per-frame game pipeline that the shell runs while a game is on.
#include <cstdint>

#include "engine/core/timer.h"  // gGameRunning and the clocks, which the engine owns
#include "engine/image/texture.h"
#include "engine/math/vec3.h"

extern Texture gMenuFontTexture;   // "base/menu/font"
extern Texture gFlareTexture;      // "base/textures/sfx/flare"
extern Vec3 gStartPosition;        // the start point chosen by StartMap, GL axes
extern uint32_t gFpsTickSum;       // timer units summed since the last FPS update
extern uint32_t gFpsFrameCount;    // frames counted since the last FPS update
extern int32_t gShownFps;          // the figure the HUD shows
extern uint8_t gSkipCameraUpdate;  // initial 1: the first game pass does not move the camera
extern uint8_t gNoClip;            // F4: the camera ignores collisions and gravity
extern float gDevTuning;           // keypad +/- with -devtools; nothing reads it

// Six extents of the game's boxes, kept with the game's shared declarations; nothing in the
// game reads them yet.
inline constexpr Vec3 GameExtent1 = Vec3(0.0f, 25.0f, 0.0f);
inline constexpr Vec3 GameExtent2 = Vec3(2.0f, 2.0f, 2.0f);
inline constexpr Vec3 GameExtent3 = Vec3(0.0f, 10.0f, 0.0f);
inline constexpr Vec3 GameExtent4 = Vec3(5.0f, 25.0f, 5.0f);
inline constexpr Vec3 GameExtent5 = Vec3(4.0f, 28.0f, 4.0f);
inline constexpr Vec3 GameExtent6 = Vec3(5.0f, 25.0f, 5.0f);

// The game-running flag, the clocks, the start point, the frame-rate count and the in-game
// flags as at start-up; the textures InitScene loaded stay.
void ResetGameFrame();

bool InitScene();    // loading stage 1
bool InitGlState();  // loading stage 2
void BeginFrame();   // clear, the gun, the in-game keys and the camera
void ProcessGameKeys();
void RenderWorld();                 // the 3D world, then the 2D overlay
void EndFrame(uint32_t frameTime);  // frame counter, clocks, world update, swap
