#pragma once
// The drakir: an enemy craft that flies toward negative z, may sway sideways, fires missiles
// (projectiles with a copy of the shared missile model) and shows an explosion once destroyed.
#include <cstdint>
#include <vector>

#include "engine/math/vec3.h"
#include "engine/model/md3_model.h"
#include "game/animated_sprite.h"

class Projectile;

// What a launcher writes into a fresh missile: the six leading values and the model to copy.
struct MissileSetup {
  float interval;  // game-clock units between two launches
  int32_t firstValue;
  int32_t secondValue;
  float thirdValue;
  int32_t fourthValue;
  float speed;
  float angle;  // the turn of the craft's own model
  const Md3Model* model;
};

class Drakir {
public:
  Drakir() = default;
  ~Drakir();  // removes every missile still in the list
  Drakir(const Drakir&) = delete;
  Drakir& operator=(const Drakir&) = delete;

  void LoadDrakir();
  void UpdateDrakir();
  void DrawDrakir();
  void FireDrakir();
  void DrawDrakirExplosion();
  void LaunchMissile(Vec3 position, int noInit);

  float lastLaunch = 0.0f;  // game clock of the last launch
  int32_t mode = 0;         // 1: sways sideways
  bool destroyed = false;   // then only the explosion shows
  float speed = 80.0f;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Md3Model model;
  AnimatedSprite explosion;
  std::vector<Projectile*> missiles;  // live missiles; each one removes itself when finished
};

extern Md3Model gDrakirMissileModel;  // shared by every drakir; loaded by the first LoadDrakir
extern float gDrakirPhase;            // game clock / 471.23892 of the last update
extern float gDrakirSway;             // its sine

// Model assignment for the missiles: every array is copied, so destroying a copy never
// touches the source's arrays, and the copy's links point at its own parts.
void CopyModel(Md3Model& to, const Md3Model& from);
// A part on its own: its links still point wherever the source's did.
void CopyMd3Part(Md3Part& to, const Md3Part& from);

// Shared by the crafts' launchers: at most one launch per setup.interval of game clock.
// The new missile joins the chain of the list's first missile and the list; unless noInit,
// it gets its values and model copy and is spawned at position. Returns the missile, or null
// when the interval has not passed.
Projectile* LaunchCraftProjectile(std::vector<Projectile*>& missiles, float& lastLaunch, Vec3 position, int noInit,
                                  const MissileSetup& setup);
// Moves and draws every missile; one that reports itself finished has already removed
// itself and leaves the list (the next one waits for the next pass).
void UpdateCraftProjectiles(std::vector<Projectile*>& missiles);
// Removes (unlinks and deletes) every missile of the list and empties it.
void RemoveCraftProjectiles(std::vector<Projectile*>& missiles);
