#pragma once
// Shared by the game-world tests: a working folder with a base/ tree, files written into it,
// and a clean mission and shot list between tests.
#include <cstring>

#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "game/game_world.h"
#include "game/mission.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

// A fresh working folder with base/missions, base/textures and base/settings.
class GameWorldFolder : public TempFolder {
public:
  GameWorldFolder() : TempFolder(true, {"base/missions", "base/textures", "base/settings"}) {}
};

// gMission as a fresh program has it, but with recognisable values in every field that a
// mission file can set, so that a test sees which reads took place.
inline void ResetMission() {
  delete gMission.levelMap;
  gMission.levelMap = nullptr;
  gMission.enemycount = -7;
  std::strcpy(gMission.level, "old-level");
  std::strcpy(gMission.music, "old-music");
  gMission.fogColour = Vec3(-1, -1, -1);
  gMission.fogDensity = -1.0f;
  gMission.fog = 0;
}
