// Placeholder until the projectiles land.
#include "game/projectile.h"

EnemyBase::EnemyBase() = default;
EnemyBase::~EnemyBase() = default;

Projectile::~Projectile() = default;
void Projectile::SpawnProjectile(Vec3 p) { position = p; spawnPosition = p; }
bool Projectile::TestProjectileHit() { return false; }
void Projectile::SetProjectileVector(Vec3 p) { position = p; }
EnemyBase* Projectile::AppendProjectile(EnemyBase* other) { return other; }
bool Projectile::UpdateProjectile() { return false; }
void Projectile::RemoveProjectile() { delete this; }
