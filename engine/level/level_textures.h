#pragma once
// The GL textures a level owns.
struct LevelData;  // engine/level/level_data.h

// Deletes the GL names of the textures the level's load made (shaders, details, effects,
// lightmaps, sky) and clears them; the shared fallback texture is never deleted.
void DeleteLevelTextures(LevelData& level);
