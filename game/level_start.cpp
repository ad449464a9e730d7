// The level start: load the world, report a level file that cannot be played, end the program
// on a level without a start point, and put the player on one of its start points.
#include "game/level_start.h"

#include <cstdio>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/level/spawners.h"
#include "game/camera.h"
#include "game/game_world.h"
#include "game/mission.h"
#include "game/scene.h"
#include "platform/random.h"

namespace {

// A level that cannot be played says which file and why, rather than that it has no start.
// The log always names the file; the box is left out when the loader's own box has just
// told the person what went wrong: one failure, one box.
void ReportUnplayableLevel(const char* file, const char* reason, bool alreadyShown) {
  char text[600];
  snprintf(text, sizeof text, "Cannot play the level %s: %s", file, reason);
  gEngineLog.WriteEngineLog("%s", text);
  if (!alreadyShown) ShowErrorBox(text, "Error");
}

}  // namespace

void ReadMapAhead(const char* name) { gMission.ReadLevelAhead(MissionToLoad(name)); }

bool StartMap(const char* name) {
  gGameWorld.LoadGameWorld(name);
  // No mission file: its own box has said so. No level was loaded, so there is nothing to
  // play, and the start point that is missing for that reason is no second failure.
  if (gMission.missionFileMissing) return false;
  if (gMission.levelError[0] != '\0') {
    ReportUnplayableLevel(gMission.levelFile, gMission.levelError, gMission.levelErrorShown);
    return false;
  }

  // Nothing to put the player on: the program ends, with status 0, once this pass is over.
  if (gStartPointCount <= 0) {
    RaiseFatalError(0, "No Startpoint in map! (info_player_deathmatch not found!)",
                    "Engine Debug Message:", "info_player_deathmatch missing!");
    return false;
  }

  // The table holds at most its capacity, whatever the counter says.
  const int count = gStartPointCount < kMaxSpawnedEntities ? gStartPointCount : kMaxSpawnedEntities;
  const Vec3 p = gStartPoints[platform::Random() % count];
  gStartPosition = MapToGlAxes(p);
  gCamera.PositionCamera(gStartPosition.x, gStartPosition.y, gStartPosition.z, gStartPosition.x, gStartPosition.y,
                         gStartPosition.z + 1.0f, 0.0f, 1.0f, 0.0f);
  gCamera.RotateView(360.0f, 0.0f, 1.0f, 0.0f);
  return true;
}
