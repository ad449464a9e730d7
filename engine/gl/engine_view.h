#pragma once
// What the engine knows of the scene the game shows: where it is seen from and whether the
// world is drawn in fog. The game writes it (the camera every time it moves or turns, the
// mission's fog flag is this record's); the engine reads it where it draws or plays something
// relative to the viewer: the listener of 3D sounds, camera-facing text, flares and particles.
#include <cstdint>

#include "engine/math/vec3.h"

struct EngineView {
  // The camera's own starting values, so that the record and the camera agree before it moves.
  Vec3 position = Vec3(0.0f, 0.0f, 0.0f);   // the eye's foot point, GL axes
  Vec3 viewPoint = Vec3(0.0f, 1.0f, 0.5f);  // the point looked at, GL axes
  uint8_t fog = 0;                          // nonzero: the world is drawn in fog
};

extern EngineView gEngineView;

// Transparent effects switch fog off while they draw when the world is fogged.
inline bool IsWorldFogged() { return gEngineView.fog != 0; }
