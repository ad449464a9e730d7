/*
 * Fills the spawner tables from a level's entities. Each Spawn function passes ScanClass its class
 * names, its table's counter and a lambda that copies one entity's keys into slot n. ScanClass
 * walks the entities in order, matches "classname" exactly and raises the counter after each copy,
 * so a spawner appends after whatever entries its table already holds. ResetSpawnerTables starts
 * every counter again from 0. The fire and smoke spawners share SpawnEmitters, which puts each
 * class's defaults in place of zero values.
 */
#include "engine/level/spawners.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/level/entity_list.h"

SpawnerTables gSpawnerTables;

namespace {

// Calls add(i, slot) for every entity of one of the classes, in entity order, while the
// table has room, and logs the first entity that does not fit.
template <typename Add>
void ScanClass(const EntityList& entities, std::initializer_list<const char*> classNames, int& counter, Add add) {
  // The flag lives only for this call, so a table that is already full logs again on each later
  // call.
  bool full = false;
  const int count = entities.GetEntityCount();
  for (int i = 0; i < count; ++i) {
    const char* className = entities.GetEntityValue(i, "classname");
    bool wanted = false;
    for (const char* name : classNames) wanted = wanted || strcmp(className, name) == 0;
    if (!wanted) continue;
    // The check comes before add, so slots 0 to 127 fill and every matching entity after the 128th
    // is skipped.
    if (counter >= kMaxSpawnedEntities) {
      if (!full) {
        gEngineLog.WriteEngineLog("Too many \"%s\" entities: only %d are kept", className, kMaxSpawnedEntities);
        full = true;
      }
      continue;
    }
    add(i, counter);
    ++counter;
  }
}

// Missing keys read as 0, so a value of exactly 0 takes the default as well.
void SpawnEmitters(const EntityList& entities, const char* className, int& counter, Vec3* origins, Vec3* colours,
                   float* sizes, float* emitRates, float* speeds, float defaultSize, float defaultEmit,
                   float defaultSpeed) {
  // Here n is the counter's value before the increment, so it is the next free slot.
  ScanClass(entities, {className}, counter, [&](int i, int n) {
    origins[n] = entities.GetEntityVector(i, "origin");
    sizes[n] = entities.GetEntityFloat(i, "size");
    colours[n] = entities.GetEntityVector(i, "_color");
    emitRates[n] = entities.GetEntityFloat(i, "emit");
    speeds[n] = entities.GetEntityFloat(i, "speed");
    if (sizes[n] == 0.0f) sizes[n] = defaultSize;
    if (emitRates[n] == 0.0f) emitRates[n] = defaultEmit;
    if (speeds[n] == 0.0f) speeds[n] = defaultSpeed;
    // Only x is tested, so a colour such as (-1, 2, 3) becomes black while (2, -1, 3) is kept as
    // read.
    if (colours[n].x < 0.0f) colours[n] = Vec3(0.0f, 0.0f, 0.0f);
  });
}

}  // namespace

void SpawnDrakirEnemies(const EntityList& entities) {
  ScanClass(entities, {"enemy_drakir"}, gDrakirCount,
            [&](int i, int n) { gDrakirOrigins[n] = entities.GetEntityVector(i, "origin"); });
}

void SpawnStartPoints(const EntityList& entities) {
  // Both classes share one table, in entity order.
  ScanClass(entities, {"info_player_deathmatch", "info_player_start"}, gStartPointCount,
            [&](int i, int n) { gStartPoints[n] = entities.GetEntityVector(i, "origin"); });
}

void SpawnFireEmitters(const EntityList& entities) {
  SpawnEmitters(entities, "misc_fire", gFireCount, gFireOrigins, gFireColours, gFireSizes, gFireEmitRates, gFireSpeeds,
                7.0f, 175.0f, 250.0f);
}

void SpawnSmokeEmitters(const EntityList& entities) {
  SpawnEmitters(entities, "misc_smoke", gSmokeCount, gSmokeOrigins, gSmokeColours, gSmokeSizes, gSmokeEmitRates,
                gSmokeSpeeds, 16.0f, 75.0f, 85.0f);
}

void SpawnBotTestPoints(const EntityList& entities) {
  ScanClass(entities, {"bot_test"}, gBotTestCount,
            [&](int i, int n) { gBotTestOrigins[n] = entities.GetEntityVector(i, "origin"); });
  // Bot test points and waypoints each have their own counter, so one table filling up leaves the
  // other free to fill.
  ScanClass(entities, {"bot_test_waypoint"}, gWaypointCount,
            [&](int i, int n) { gWaypointOrigins[n] = entities.GetEntityVector(i, "origin"); });
}

void SpawnCoins(const EntityList& entities) {
  ScanClass(entities, {"item_coin"}, gCoinCount, [&](int i, int n) {
    gCoinOrigins[n] = entities.GetEntityVector(i, "origin");
    // Truncated toward zero; a value outside the int range is clamped instead of overflowing.
    const float amount = entities.GetEntityFloat(i, "amount");
    // NaN also fails this test, and the self-comparison sends it to 0, while -5e9 gives INT_MIN.
    // Values cast directly truncate: 3.9 gives 3 and -3.9 gives -3.
    if (!(amount > -2147483648.0f)) gCoinAmounts[n] = amount != amount ? 0 : -2147483647 - 1;
    else if (amount >= 2147483648.0f) gCoinAmounts[n] = 2147483647;
    else gCoinAmounts[n] = static_cast<int>(amount);
  });
}

void ShowFirstDrakirBehavior(const EntityList& entities) {
  const int count = entities.GetEntityCount();
  for (int i = 0; i < count; ++i) {
    // Only the first match is shown, and a level with no "enemy_drakir" shows nothing.
    if (strcmp(entities.GetEntityValue(i, "classname"), "enemy_drakir") == 0) {
      ShowErrorBox(entities.GetEntityValue(i, "behavior"), "Error");
      return;
    }
  }
}

// The record is assigned in place, so every g* reference stays bound to it.
void ResetSpawnerTables() { gSpawnerTables = SpawnerTables{}; }
