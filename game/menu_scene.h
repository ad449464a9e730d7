#pragma once
// The scene behind the main menu: two lights and a material, and three transforms turned by
// angles that advance at their own speeds. Nothing is drawn inside the transforms; what the
// menu sees of the scene is the lighting and culling state it leaves behind.
#include <cstdint>

#include "engine/image/terrain.h"

class MenuScene {
public:
  void SetupMenuSceneLights();                // once, when the menu starts
  void DrawMenuScene();                       // every menu frame, before the background picture
  void MenuSceneStep();                       // every menu frame after the buttons; nothing to do
  void AdvanceMenuScene(uint32_t frameTime);  // every menu frame; the same step whatever its length
};

extern MenuScene gMenuScene;
extern float gMenuSceneAngles[3];             // degrees
extern TerrainTextures gMenuSceneTerrain[3];  // kept for the scene's ground; never loaded or drawn
