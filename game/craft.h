#pragma once
// The older flying craft: a model with a particle trail, sideways velocity with friction, a
// roll angle and its own missiles.
#include <cstdint>
#include <vector>

#include "engine/math/vec3.h"
#include "engine/model/md3_model.h"
#include "game/animated_sprite.h"

class EffectParticleEmitter;
class Projectile;

class Craft {
public:
  Craft();   // creates the trail emitter
  ~Craft();  // frees the trail and removes every missile still in the list
  Craft(const Craft&) = delete;
  Craft& operator=(const Craft&) = delete;

  // Loads the explosion; the model folder is named but no model is loaded from it.
  void LoadCraft(const char* name);
  void UpdateCraft();
  void DrawCraft();
  void DrawCraftTrail();
  void LaunchCraftMissile(Vec3 position, int noInit);
  void PlaceCraftExplosion();  // only translates: a destroyed craft shows nothing

  Vec3 spareA{0.0f, 0.0f, 0.0f};  // not read by the class
  Vec3 spareB{0.0f, 0.0f, 0.0f};
  EffectParticleEmitter* trail = nullptr;  // owned; made by the constructor
  std::vector<Projectile*> missiles;
  bool destroyed = false;
  float roll = 0.0f;  // degrees about the view axis
  uint8_t flag = 1;
  float lastLaunch = 0.0f;  // game clock of the last launch
  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 pointA{0.0f, 0.0f, 0.0f};  // three points that move with the craft
  Vec3 pointB{0.0f, 0.0f, 0.0f};
  Vec3 pointC{0.0f, 0.0f, 0.0f};    // carries the trail
  Vec3 velocity{0.0f, 0.0f, 0.0f};  // x and z used
  AnimatedSprite explosion;
  Md3Model model;
  char modelFolder[256] = {};  // "base/models/crafts/<name>"
};

extern Md3Model gCraftMissileModel;    // never loaded
extern uint8_t gCraftMissileLaunched;  // set by every initialised launch

// The trail: particles at most and per update, size, and the z offset it is drawn at.
constexpr int kCraftTrailParticles = 650;
constexpr float kCraftTrailSize = 6.5f;
