// Placeholder until the gorks land.
#include "game/gork.h"

const Vec3 gGorkBoxMin(-15.0f, -24.0f, -15.0f);
const Vec3 gGorkBoxMax(15.0f, 32.0f, 15.0f);

void GorkEnemy::InitGork(const char*, float x, float y, float z) { position = target = Vec3(x, y, z); }
void GorkEnemy::DrawGork() {}
void GorkEnemy::ThinkGork() {}
void GorkEnemy::HurtGork() {}
void GorkEnemy::KillGork() { dead = 1; }
