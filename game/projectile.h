#pragma once
// The player's shots and the crafts' missiles: a particle trail that flies toward a traced
// point, then an impact image laid on the surface hit, which stays a while and fades.
#include <cstdint>

#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "engine/model/md3_model.h"

class EffectParticleEmitter;

class EnemyBase {
public:
  EnemyBase();
  virtual ~EnemyBase();
  EnemyBase(const EnemyBase&) = delete;
  EnemyBase& operator=(const EnemyBase&) = delete;

  virtual void SpawnProjectile(Vec3 position) = 0;
  virtual bool TestProjectileHit() = 0;  // true: the object has destroyed itself
  virtual void SetProjectileVector(Vec3 position) = 0;
  virtual EnemyBase* AppendProjectile(EnemyBase* other) = 0;
  virtual bool UpdateProjectile() = 0;  // true: the object has destroyed itself

  // The six leading values; the crafts' launchers set them, nothing reads the first four or angle.
  int32_t firstValue = 0;
  int32_t secondValue = 0;
  float thirdValue = 0.0f;
  int32_t fourthValue = 0;
  float speed = 0.0f;
  float angle = 0.0f;
  float blastTimer = 0.0f;  // grows after arrival; fading starts past 12000
  float alpha = 0.0f;       // opacity of the impact image
  Vec3 direction;
  TraceResult trace;
  Vec3 impactQuad[4];
  Vec3 position;
  Vec3 secondVector;
  Vec3 spawnPosition;
  Md3Model model;
};

class Projectile : public EnemyBase {
public:
  Projectile() = default;
  ~Projectile() override;

  void SpawnProjectile(Vec3 position) override;
  bool TestProjectileHit() override;
  void SetProjectileVector(Vec3 position) override;
  EnemyBase* AppendProjectile(EnemyBase* other) override;
  bool UpdateProjectile() override;
  void RemoveProjectile();  // leaves gProjectiles, unlinks from the chain and deletes the object

  EffectParticleEmitter* trail = nullptr;  // owned; freed with the projectile
  uint8_t arrived = 0;
  uint8_t blastDone = 0;
  Projectile* next = nullptr;
  Projectile* previous = nullptr;
};
