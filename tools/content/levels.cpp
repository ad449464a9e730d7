// The demo missions: "base/missions/test.lvl" and "base/missions/hall.lvl", with the material
// images, detail image, sky box and shader script their surfaces name.
#include <filesystem>
#include <string>

#include "tools/content/content_step.h"
#include "tools/lib/demo_levels.h"

namespace {

bool BuildLevels(const std::string& base) {
  std::error_code error;
  std::filesystem::create_directories(base + "/missions", error);
  if (error) return false;
  return lvl::SaveLvl(base + "/missions/test.lvl", demo::BuildTestMissionLevel()) &&
         lvl::SaveLvl(base + "/missions/hall.lvl", demo::BuildHallMissionLevel()) && demo::WriteMaterialImages(base);
}

ContentStep step("levels", 50, BuildLevels);

}  // namespace
