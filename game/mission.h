#pragma once
// A mission: a level map plus the small settings file (".cnt") beside it in base/missions.
#include <cstdint>

#include "engine/vec3.h"
#include "engine/world/trace.h"

class LevelMap;

class Mission {
public:
  Mission();
  ~Mission();
  Mission(const Mission&) = delete;
  Mission& operator=(const Mission&) = delete;

  // False only when the menu-less form finds no mission file.
  bool LoadMission(const char* name);
  void DrawMission();          // fog set-up and the level seen from the camera
  void UnloadMissionLevel();

  LevelMap* levelMap = nullptr;  // owned
  int32_t enemycount = 0;
  char level[64] = {};
  char music[64] = {};
  Vec3 fogColour;
  float fogDensity = 0.0f;       // GL density is this / 1000
  uint8_t fog = 0;               // nonzero: the level is drawn in fog
};

extern Mission gMission;

// The mission's fog flag: transparent effects switch fog off while they draw when it is set.
inline bool MissionFogOn() { return gMission.fog != 0; }

// TraceRay on the mission's map, by value; a zero result without a map.
TraceResult TraceMapByValue(Vec3 start, Vec3 end);
