#pragma once
// What the level renderer (LevelMap::RenderLevel and its passes) shares with the rest of the
// program. The draw itself is declared with LevelMap.
#include <cstdint>

// Faces counted by the last RenderLevel: the opaque faces drawn plus every face of every
// visible leaf in the fog and water passes (the HUD shows it).
extern int gDrawnFaceCount;
// The one rotation angle, in degrees, that every water face's texture turns by.
extern float gWaterTextureAngle;
// Wireframe drawing (the in-game Tab key): no sky box, and opaque faces untextured.
extern uint8_t gWireframe;

// The face count, the water angle and the wireframe switch as at start-up.
void ResetLevelRender();

// The sky box is centred on the world origin and this wide, high and deep.
constexpr float kSkyBoxSize = 70000.0f;
