#pragma once
// The entity spawners: while a level loads they scan its entities for the classes the game
// knows and copy their keys into global tables of 128 entries, one counter per class.
// Origins stay in map axes (the game converts them with MapToGlAxes). Each spawner appends to
// its table; the level loader empties the tables before it runs them, so a new load never
// keeps an earlier level's entries. A table that is full takes no more entries; the first
// entity it cannot take is logged once per load.
#include "engine/vec3.h"

class EntityList;

constexpr int kMaxSpawnedEntities = 128;

extern Vec3 gCoinOrigins[kMaxSpawnedEntities];
extern int gCoinAmounts[kMaxSpawnedEntities];
extern int gCoinCount;

extern Vec3 gBotTestOrigins[kMaxSpawnedEntities];
extern int gBotTestCount;
extern Vec3 gWaypointOrigins[kMaxSpawnedEntities];
extern int gWaypointCount;

extern Vec3 gFireOrigins[kMaxSpawnedEntities];
extern Vec3 gFireColours[kMaxSpawnedEntities];
extern float gFireSizes[kMaxSpawnedEntities];
extern float gFireEmitRates[kMaxSpawnedEntities];
extern float gFireSpeeds[kMaxSpawnedEntities];
extern int gFireCount;

extern Vec3 gSmokeOrigins[kMaxSpawnedEntities];
extern Vec3 gSmokeColours[kMaxSpawnedEntities];
extern float gSmokeSizes[kMaxSpawnedEntities];
extern float gSmokeEmitRates[kMaxSpawnedEntities];
extern float gSmokeSpeeds[kMaxSpawnedEntities];
extern int gSmokeCount;

extern Vec3 gStartPoints[kMaxSpawnedEntities];
extern int gStartPointCount;

extern Vec3 gDrakirOrigins[kMaxSpawnedEntities];
extern int gDrakirCount;

// Each scans the entities of the level being loaded; the loader runs them in this order.
void SpawnDrakirEnemies(const EntityList& entities);
void SpawnStartPoints(const EntityList& entities);
void SpawnFireEmitters(const EntityList& entities);
void SpawnSmokeEmitters(const EntityList& entities);
void SpawnBotTestPoints(const EntityList& entities);
void SpawnCoins(const EntityList& entities);

// Shows the "behavior" text of the first "enemy_drakir" entity in a message box (a debug aid).
void ShowFirstDrakirBehavior(const EntityList& entities);

// Empties every table and sets every counter back to 0 (the level loader does it before
// spawning).
void ResetSpawnerTables();
