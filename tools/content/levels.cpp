// The demo missions: "base/missions/test.lvl" (two rooms, a pillar, a pool, a Bezier bump and
// the game's entities) and "base/missions/hall.lvl" (a hall of pillars), with the images their
// shaders name. Images that another step has already written are left as they are.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/content_step.h"
#include "tools/lib/lvl_writer.h"

namespace {

// An uncompressed 24-bit TGA image (BGR, bottom row first as TGA stores it).
bool WritePatternTga(const std::string& path, int size, uint8_t r, uint8_t g, uint8_t b, int checker) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  std::vector<uint8_t> file(18, 0);
  file[2] = 2;
  file[12] = static_cast<uint8_t>(size & 0xFF);
  file[13] = static_cast<uint8_t>(size >> 8);
  file[14] = static_cast<uint8_t>(size & 0xFF);
  file[15] = static_cast<uint8_t>(size >> 8);
  file[16] = 24;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool dark = checker > 0 && ((x / checker) + (y / checker)) % 2 == 1;
      const int shade = dark ? 3 : 4;
      file.push_back(static_cast<uint8_t>(b * shade / 4));
      file.push_back(static_cast<uint8_t>(g * shade / 4));
      file.push_back(static_cast<uint8_t>(r * shade / 4));
    }
  }
  return lvl::SaveFile(path, file);
}

bool BuildLevels(const std::string& base) {
  std::error_code error;
  std::filesystem::create_directories(base + "/missions", error);
  if (error) return false;
  if (!lvl::SaveLvl(base + "/missions/test.lvl", lvl::BuildTestLevel())) return false;
  if (!lvl::SaveLvl(base + "/missions/hall.lvl", lvl::BuildLargeLevel(2000))) return false;

  struct Image {
    const char* name;
    uint8_t r, g, b;
    int checker;
  };
  const Image images[] = {
      {"textures/brivan/wall", 170, 150, 120, 16}, {"textures/brivan/floor", 120, 120, 130, 32},
      {"textures/brivan/ceiling", 200, 200, 190, 0}, {"textures/brivan/stone", 140, 130, 120, 8},
      {"textures/brivan/water", 40, 90, 200, 0},   {"textures/brivan/arch", 180, 120, 80, 16},
      {"textures/brivan/glow", 255, 220, 120, 0},  {"env/default_Bk", 90, 130, 200, 0},
      {"env/default_Ft", 90, 130, 200, 0},         {"env/default_Bm", 60, 60, 70, 0},
      {"env/default_Tp", 120, 160, 230, 0},        {"env/default_Lt", 90, 130, 200, 0},
      {"env/default_Rt", 90, 130, 200, 0},
  };
  for (const Image& image : images) {
    if (!WritePatternTga(base + "/" + image.name + ".tga", 64, image.r, image.g, image.b, image.checker)) return false;
  }
  return true;
}

ContentStep step("levels", 50, BuildLevels);

}  // namespace
