// Placeholder until the game world lands.
#include "game/game_world.h"

#include "game/projectile.h"

GameWorld gGameWorld;
std::vector<Projectile*> gProjectiles;
SoundEffect gShootSound;
SoundEffect gGoldSound;
Texture gBulletTexture;
Md3Model gCoinsModel;
float gLastShotTime = 0.0f;

bool GameWorld::LoadGameWorld(const char*) { return false; }
void GameWorld::DrawGameWorld() {}
void GameWorld::UpdateGameWorld() {}
void GameWorld::UpdateWorld() {}
