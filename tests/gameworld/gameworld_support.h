#pragma once
// Shared by the game-world tests: a working folder with a base/ tree, files written into it,
// and a clean mission and shot list between tests.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/world/level_map.h"
#include "engine/world/spawners.h"
#include "game/game_world.h"
#include "game/mission.h"

class GameWorldFolder {
public:
  GameWorldFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brivan-gameworld-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    for (const char* sub : {"/base/missions", "/base/textures", "/base/settings"})
      std::filesystem::create_directories(path_ + sub);
    std::filesystem::current_path(path_);
  }
  ~GameWorldFolder() {
    std::error_code error;
    if (!previous_.empty()) std::filesystem::current_path(previous_, error);
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  GameWorldFolder(const GameWorldFolder&) = delete;
  GameWorldFolder& operator=(const GameWorldFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::string previous_;
};

inline bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
