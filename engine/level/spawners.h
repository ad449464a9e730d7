#pragma once
// The entity spawners: while a level loads they scan its entities for the classes the game
// knows and copy their keys into tables of 128 entries, one counter per class.
// Origins stay in map axes (the game converts them with MapToGlAxes). Each spawner appends to
// its table; the level loader empties the tables before it runs them, so a new load never
// keeps an earlier level's entries. A table that is full takes no more entries; the first
// entity it cannot take is logged once per load.
#include "engine/math/vec3.h"

class EntityList;

constexpr int kMaxSpawnedEntities = 128;

// Every table with its counter, in one record whose field initialisers are a new program's
// (empty) tables.
struct SpawnerTables {
  Vec3 coinOrigins[kMaxSpawnedEntities] = {};
  int coinAmounts[kMaxSpawnedEntities] = {};
  int coinCount = 0;

  Vec3 botTestOrigins[kMaxSpawnedEntities] = {};
  int botTestCount = 0;
  Vec3 waypointOrigins[kMaxSpawnedEntities] = {};
  int waypointCount = 0;

  Vec3 fireOrigins[kMaxSpawnedEntities] = {};
  Vec3 fireColours[kMaxSpawnedEntities] = {};
  float fireSizes[kMaxSpawnedEntities] = {};
  float fireEmitRates[kMaxSpawnedEntities] = {};
  float fireSpeeds[kMaxSpawnedEntities] = {};
  int fireCount = 0;

  Vec3 smokeOrigins[kMaxSpawnedEntities] = {};
  Vec3 smokeColours[kMaxSpawnedEntities] = {};
  float smokeSizes[kMaxSpawnedEntities] = {};
  float smokeEmitRates[kMaxSpawnedEntities] = {};
  float smokeSpeeds[kMaxSpawnedEntities] = {};
  int smokeCount = 0;

  Vec3 startPoints[kMaxSpawnedEntities] = {};
  int startPointCount = 0;

  Vec3 drakirOrigins[kMaxSpawnedEntities] = {};
  int drakirCount = 0;
};

extern SpawnerTables gSpawnerTables;

// The tables under their own g* names: references bound to the record's fields, bound before
// any file's dynamic initialisers run (a constant initialisation), whatever the order of the
// files.
using SpawnedVec3Table = Vec3[kMaxSpawnedEntities];
using SpawnedIntTable = int[kMaxSpawnedEntities];
using SpawnedFloatTable = float[kMaxSpawnedEntities];

inline SpawnedVec3Table& gCoinOrigins = gSpawnerTables.coinOrigins;
inline SpawnedIntTable& gCoinAmounts = gSpawnerTables.coinAmounts;
inline int& gCoinCount = gSpawnerTables.coinCount;

inline SpawnedVec3Table& gBotTestOrigins = gSpawnerTables.botTestOrigins;
inline int& gBotTestCount = gSpawnerTables.botTestCount;
inline SpawnedVec3Table& gWaypointOrigins = gSpawnerTables.waypointOrigins;
inline int& gWaypointCount = gSpawnerTables.waypointCount;

inline SpawnedVec3Table& gFireOrigins = gSpawnerTables.fireOrigins;
inline SpawnedVec3Table& gFireColours = gSpawnerTables.fireColours;
inline SpawnedFloatTable& gFireSizes = gSpawnerTables.fireSizes;
inline SpawnedFloatTable& gFireEmitRates = gSpawnerTables.fireEmitRates;
inline SpawnedFloatTable& gFireSpeeds = gSpawnerTables.fireSpeeds;
inline int& gFireCount = gSpawnerTables.fireCount;

inline SpawnedVec3Table& gSmokeOrigins = gSpawnerTables.smokeOrigins;
inline SpawnedVec3Table& gSmokeColours = gSpawnerTables.smokeColours;
inline SpawnedFloatTable& gSmokeSizes = gSpawnerTables.smokeSizes;
inline SpawnedFloatTable& gSmokeEmitRates = gSpawnerTables.smokeEmitRates;
inline SpawnedFloatTable& gSmokeSpeeds = gSpawnerTables.smokeSpeeds;
inline int& gSmokeCount = gSpawnerTables.smokeCount;

inline SpawnedVec3Table& gStartPoints = gSpawnerTables.startPoints;
inline int& gStartPointCount = gSpawnerTables.startPointCount;

inline SpawnedVec3Table& gDrakirOrigins = gSpawnerTables.drakirOrigins;
inline int& gDrakirCount = gSpawnerTables.drakirCount;

// Each scans the entities of the level being loaded; the loader runs them in this order.
void SpawnDrakirEnemies(const EntityList& entities);
void SpawnStartPoints(const EntityList& entities);
void SpawnFireEmitters(const EntityList& entities);
void SpawnSmokeEmitters(const EntityList& entities);
void SpawnBotTestPoints(const EntityList& entities);
void SpawnCoins(const EntityList& entities);

// Shows the "behavior" text of the first "enemy_drakir" entity in a message box (a debug aid).
void ShowFirstDrakirBehavior(const EntityList& entities);

// Puts a fresh record in place: every table emptied (its entries zeroed, as a new program has
// them) and every counter back to 0. The level loader does it before spawning.
void ResetSpawnerTables();
