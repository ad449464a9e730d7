#pragma once
// A mission: a level map plus the small settings file (".cnt") beside it in base/missions.
#include <cstdint>
#include <memory>

#include "engine/gl/engine_view.h"
#include "engine/level/trace.h"
#include "engine/math/vec3.h"

class LevelMap;

class Mission {
public:
  Mission();
  ~Mission();
  Mission(const Mission&) = delete;
  Mission& operator=(const Mission&) = delete;

  // False only when the menu-less form finds no mission file (or its name does not fit a
  // path). A new level map replaces, and frees, the one loaded before.
  bool LoadMission(const char* name);
  // Starts reading the level file that LoadMission(name) will load, on a thread of its own:
  // the file's reading, checking and patch tessellation need no GL, so they go on while the
  // loading screen draws. LoadMission finishes that read when it comes to the same file (and
  // reports what the file held exactly as when it reads it itself); another file's read is
  // dropped. Nothing is shown or logged before LoadMission.
  void ReadLevelAhead(const char* name);
  void DrawMission();  // fog set-up and the level seen from the camera
  void UnloadMissionLevel();

  LevelMap* levelMap = nullptr;  // owned
  int32_t enemycount = 0;
  char level[64] = {};  // a single word of at most 63 characters
  char music[64] = {};
  Vec3 fogColour;
  float fogDensity = 0.0f;  // GL density is this / 1000
  // Nonzero: the level is drawn in fog. The flag is the engine's own (its view record), so the
  // effects the engine draws see the mission's fog the moment it is set.
  uint8_t& fog = gEngineView.fog;
  // The level file the last LoadMission asked for, and why it cannot be played ("" when it
  // loaded, or when no level was asked for: the menu-less form without its mission file).
  char levelFile[256] = {};
  char levelError[256] = {};
  // The level loader has shown levelError in its own box already.
  bool levelErrorShown = false;
  // The last LoadMission (menu-less form) found no mission file and showed its box: there is
  // no level to play.
  bool missionFileMissing = false;

  struct LevelReadAhead;  // mission.cpp
  std::unique_ptr<LevelReadAhead> levelReadAhead;
};

extern Mission gMission;

// The mission's fog flag: transparent effects switch fog off while they draw when it is set.
inline bool MissionFogOn() { return gMission.fog != 0; }

// Whether a level name, read below base/missions as mission files and the console's load give
// it, stays inside base/: both come from outside (content from anyone, a typed line), so a
// name that starts at the root ("/x", "C:x") or whose ".." climbs above base/ is never opened.
// One that leads into another folder of base/ ("../maps/x") is fine.
bool LevelNameStaysInsideBase(const char* name);

// TraceRay on the mission's map, by value. Without a map the sweep hits nothing: fraction 1
// and the wanted end.
TraceResult TraceMapByValue(Vec3 start, Vec3 end);
