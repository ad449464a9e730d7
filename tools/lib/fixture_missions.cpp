/*
 * Writes a fixture set below base: the test and hall levels, the hall mission file, and one
 * 64-pixel TGA per texture and sky face name. Each step returns false on its first failure,
 * leaving earlier files on disk.
 */
#include "tools/lib/fixture_missions.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace lvl {
namespace {

// A 24-bit TGA image of one colour, checkered with a darker shade when checker > 0.
bool WritePatternTga(const std::string& path, int size, uint8_t r, uint8_t g, uint8_t b, int checker) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Odd checker cells are darkened to three quarters: with checker 16, pixel (20, 3) is in
      // cell 1 + 0 = 1, so red 170 becomes 127; checker 0 leaves every pixel at full colour.
      const int shade = checker > 0 && ((x / checker) + (y / checker)) % 2 == 1 ? 3 : 4;
      // The product is computed as int, so it cannot wrap, and the result stays at most 255.
      pixels.push_back(static_cast<uint8_t>(r * shade / 4));
      pixels.push_back(static_cast<uint8_t>(g * shade / 4));
      pixels.push_back(static_cast<uint8_t>(b * shade / 4));
    }
  }
  return WriteTga(path, size, size, 3, pixels.data(), false);
}

}  // namespace

bool WriteFixtureMissions(const std::string& base) {
  std::error_code error;
  std::filesystem::create_directories(base + "/missions", error);
  // A directory error ends the run before any file is written.
  if (error) return false;
  if (!SaveLvl(base + "/missions/test.lvl", BuildTestLevel())) return false;
  if (!SaveLvl(base + "/missions/hall.lvl", BuildLargeLevel(2000))) return false;
  if (!WriteMissionFile(base + "/missions/hall.cnt", DemoHallMission())) return false;

  struct Image {
    const char* name;
    uint8_t r, g, b;
    int checker;
  };
  // Seven flat or checkered textures and the six sky faces, each named without extension.
  const Image images[] = {
      {"textures/brivan/wall", 170, 150, 120, 16},   {"textures/brivan/floor", 120, 120, 130, 32},
      {"textures/brivan/ceiling", 200, 200, 190, 0}, {"textures/brivan/stone", 140, 130, 120, 8},
      {"textures/brivan/water", 40, 90, 200, 0},     {"textures/brivan/arch", 180, 120, 80, 16},
      {"textures/brivan/glow", 255, 220, 120, 0},    {"env/default_Bk", 90, 130, 200, 0},
      {"env/default_Ft", 90, 130, 200, 0},           {"env/default_Bm", 60, 60, 70, 0},
      {"env/default_Tp", 120, 160, 230, 0},          {"env/default_Lt", 90, 130, 200, 0},
      {"env/default_Rt", 90, 130, 200, 0},
  };
  for (const Image& image : images) {
    // Saved as base/<name>.tga, 64 by 64.
    if (!WritePatternTga(base + "/" + image.name + ".tga", 64, image.r, image.g, image.b, image.checker)) return false;
  }
  return true;
}

}  // namespace lvl
