/*
 * Turns a MissionFileSettings into the text of a mission file and writes it, and draws the shot's
 * impact image as RGBA pixels for WriteTga. MissionFileText alone sets the line order.
 * WriteMissionFile and the two demo presets feed it, so a new setting needs a field, a line here
 * and a value in both presets.
 */
#include "tools/lib/mission_writer.h"

#include <cmath>
#include <cstdio>

#include "tools/lib/image_writers.h"

std::string MissionFileText(const MissionFileSettings& s) {
  std::string text;
  char line[256];
  if (s.withLevel) text += "level: " + s.level + "\n";
  text += "music: " + s.music + "\n";
  // %f gives six decimals, so a density of 3.0 is written "fogdensity: 3.000000"; snprintf cuts
  // the text at 255 characters instead of overrunning the buffer.
  snprintf(line, sizeof line, "enemycount: %d\nfog: %d\nfogdensity: %f\nfogcolor: %f %f %f\n", s.enemycount, s.fog,
           s.fogDensity, s.fogColour[0], s.fogColour[1], s.fogColour[2]);
  text += line;
  return text;
}

bool WriteMissionFile(const std::string& path, const MissionFileSettings& settings) {
  const std::string text = MissionFileText(settings);
  return WriteBytesToFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

MissionFileSettings DemoTestMission() {
  MissionFileSettings test;
  test.withLevel = true;
  test.level = "test";
  test.music = "none";
  test.enemycount = 1;
  test.fog = 0;
  test.fogDensity = 1.0f;
  test.fogColour[0] = test.fogColour[1] = test.fogColour[2] = 0.5f;
  return test;
}

MissionFileSettings DemoHallMission() {
  MissionFileSettings hall;
  hall.withLevel = false;
  hall.music = "none";
  hall.enemycount = 0;
  hall.fog = 1;
  hall.fogDensity = 3.0f;
  hall.fogColour[0] = 0.45f;
  hall.fogColour[1] = 0.5f;
  hall.fogColour[2] = 0.6f;
  return hall;
}

std::vector<uint8_t> BulletImagePixels(int size) {
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(size) * size * 4);
  const float centre = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // At size 32 the centre is 15.5 and corner (0, 0) has d ≈ 1.37, so the corners get no alpha
      // while the grey keeps rising to about 74.
      const float d = std::hypot(x - centre, y - centre) / (size / 2.0f);  // 0 centre, 1 edge
      const float core = d < 1.0f ? 1.0f - d : 0.0f;
      const uint8_t shade = static_cast<uint8_t>(20 + 40 * d);
      pixels.push_back(shade);
      pixels.push_back(shade);
      pixels.push_back(static_cast<uint8_t>(shade * 0.9f));
      // Alpha is 255 * sqrt(1 - d) inside the circle and 0 outside it, and blue is 90% of the
      // grey.
      pixels.push_back(static_cast<uint8_t>(std::lround(255.0f * std::sqrt(core))));
    }
  }
  return pixels;
}

bool WriteBulletImage(const std::string& path, int size) {
  const std::vector<uint8_t> pixels = BulletImagePixels(size);
  return WriteTga(path, size, size, 4, pixels.data(), false);
}
