// The game world's content: the shot's impact image and the mission files beside the demo
// levels ("test" for the start without the menu, "hall" in fog for the menu).
#include <string>

#include "tools/content/content_step.h"
#include "tools/lib/demo_levels.h"
#include "tools/lib/mission_writer.h"

namespace {

bool BuildGameWorld(const std::string& base) {
  return WriteBulletImage(base + "/textures/bullet.tga", 64) &&
         WriteMissionFile(base + "/missions/test.cnt", DemoTestMission()) &&
         WriteMissionFile(base + "/missions/hall.cnt", demo::HallMissionSettings());
}

ContentStep step("game world", 70, BuildGameWorld);

}  // namespace
