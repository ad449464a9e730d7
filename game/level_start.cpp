// The level start: load the world, refuse a level without a start point, and put the player
// on one of its start points.
#include "game/level_start.h"

#include <cstdlib>

#include "engine/engine_log.h"
#include "engine/utils.h"
#include "engine/world/spawners.h"
#include "game/camera.h"
#include "game/game_world.h"
#include "game/scene.h"
#include "platform/random.h"

bool StartMap(const char* name) {
  gGameWorld.LoadGameWorld(name);

  if (gStartPointCount <= 0) {
    DebugMessage("No Startpoint in map! (info_player_deathmatch not found!)");
    gEngineLog.WriteEngineLog("info_player_deathmatch missing!");
    gEngineLog.CloseEngineLog();
    exit(0);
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
