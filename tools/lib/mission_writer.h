#pragma once
// Mission files (".cnt"): one "key: value" line per setting, in the order the game reads them
// (level, music, enemycount, fog, fogdensity, fogcolor), and the shot's impact image.
#include <cstdint>
#include <string>
#include <vector>

struct MissionFileSettings {
  bool withLevel = true;  // false: no "level" line (the form the menu reads)
  std::string level = "test";
  std::string music = "none";
  int enemycount = 0;
  int fog = 0;
  float fogDensity = 0.0f;
  float fogColour[3] = {0.0f, 0.0f, 0.0f};
};

std::string MissionFileText(const MissionFileSettings& settings);
bool WriteMissionFile(const std::string& path, const MissionFileSettings& settings);

// The demo's missions: "test", which the game loads without the menu, names its level;
// "hall" is picked from the menu, which reads no level line, and plays in fog.
MissionFileSettings DemoTestMission();
MissionFileSettings DemoHallMission();

// The impact image of a shot: a dark round scorch with a soft edge, RGBA, size x size,
// bottom row first.
std::vector<uint8_t> BulletImagePixels(int size);
bool WriteBulletImage(const std::string& path, int size);
