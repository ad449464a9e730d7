#pragma once
// What a running level consists of: the mission and its map, the world entities, the
// projectiles, the shot and coin sounds, the bullet texture and the coins model.
#include <vector>

#include "engine/image/texture.h"
#include "engine/media/sound.h"
#include "engine/model/md3_model.h"

class Projectile;

// The mission a level start loads for the name asked: without the menu, always "test".
const char* MissionToLoad(const char* name);

class GameWorld {
public:
  bool LoadGameWorld(const char* name);  // the coins model load's result
  void DrawGameWorld();
  void UpdateGameWorld();  // the player's gun
  void UpdateWorld();      // effects, gorks and coins
};

extern GameWorld gGameWorld;
extern std::vector<Projectile*> gProjectiles;  // live shots, oldest first; each frees itself
extern SoundEffect gShootSound;
extern SoundEffect gGoldSound;
extern Texture gBulletTexture;
extern Md3Model gCoinsModel;
extern float gLastShotTime;  // gGameClock at the last shot

// Removes every live projectile (each deletes itself) and empties gProjectiles; at program
// exit, and for tests.
void ClearProjectiles();
