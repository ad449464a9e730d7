// Placeholder until the mission loader lands: no mission, no map, no fog.
#include "game/mission.h"

#include "engine/world/level_map.h"

Mission gMission;

Mission::Mission() = default;

Mission::~Mission() {
  delete levelMap;
  levelMap = nullptr;
}

bool Mission::LoadMission(const char*) { return false; }
void Mission::DrawMission() {}
void Mission::UnloadMissionLevel() {}

TraceResult TraceMapByValue(Vec3, Vec3) { return TraceResult(); }
