// The player's shot: a particle trail flying to the traced point, then an impact image laid
// on the surface it hit, which stays a while and fades before the shot removes itself.
#include "game/projectile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/media/sound.h"
#include "engine/model/particles.h"
#include "game/game_world.h"
#include "game/mission.h"
#include "game/world_entities.h"

namespace {

constexpr int kTrailParticles = 350;
constexpr float kTrailSize = 6.5f;
constexpr float kImpactHalfSize = 10.0f;
constexpr float kArrivalDistance = 25.0f;
constexpr float kBlastGrowth = 0.45f;     // blast timer per unit of the frame-time factor
constexpr float kBlastLength = 12000.0f;  // the impact image starts to fade past this
constexpr float kFadeRate = 0.00085f;     // alpha per unit of the frame-time factor
constexpr float kTrailTimeScale = 0.0025f;
constexpr float kSpeedDivisor = 1500.0f;
constexpr int kShotVolume = 90;

}  // namespace

EnemyBase::EnemyBase() : direction(0, 0, 0), position(0, 0, 0), secondVector(0, 0, 0), spawnPosition(0, 0, 0) {
  for (Vec3& corner : impactQuad) corner = Vec3(0, 0, 0);
}

EnemyBase::~EnemyBase() = default;

Projectile::~Projectile() {
  delete trail;
  trail = nullptr;
}

// The four corners of a square of half-size 10 around the trace end, in the plane of the
// surface normal.
static void BuildImpactQuad(const Vec3& e, const Vec3& n, Vec3 (&quad)[4]) {
  const Vec3 a(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z));
  Vec3 h(0, 0, 1);
  if (a.x > a.y && a.x > a.z) {
    h = Vec3(1, 0, 0);
  } else if (a.y > a.x && a.y > a.z) {
    h = Vec3(0, 1, 0);
  }
  Vec3 u = CrossVec3(h, n);
  if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f) u = h.x == 1.0f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 v = CrossVec3(n, u);
  u = NormalizeVec3(u);
  v = NormalizeVec3(v);
  const float s = kImpactHalfSize;
  quad[0] = e + (Vec3(0, 0, 0) - u - v) * s;
  quad[1] = e + (Vec3(0, 0, 0) - u + v) * s;
  quad[2] = e + (u + v) * s;
  quad[3] = e + (u - v) * s;
}

void Projectile::SpawnProjectile(Vec3 p) {
  position = p;
  spawnPosition = p;
  delete trail;  // a second spawn starts a fresh trail
  trail = new EffectParticleEmitter(kTrailParticles, 0.0f, 0.0f, 0.0f, kTrailSize, gParticleTexture.glName, 0.0f, 0.0f,
                                    0.0f);
  BuildImpactQuad(trace.end, trace.normal, impactQuad);
  gShootSound.RestartSoundEffect();
  SetChannelVolume(gShootSound.channel, kShotVolume);
  arrived = 0;
  blastDone = 0;
  blastTimer = 0.0f;
  alpha = 1.0f;
}

bool Projectile::TestProjectileHit() {
  if (alpha == 0.0f && arrived) {
    RemoveProjectile();
    return true;
  }
  const int gorks = WorldGorkCount();
  for (int i = 0; i < gorks; ++i) {
    if (gBoxRegistry.IsPointInBox(position.x, position.y, position.z, gGorks[i].boxIndex) && !arrived) {
      gGorks[i].HurtGork();
      RemoveProjectile();
      return true;
    }
  }
  if (GetDistance3D(trace.end, position) < kArrivalDistance) arrived = 1;
  return false;
}

void Projectile::SetProjectileVector(Vec3 p) { position = p; }

EnemyBase* Projectile::AppendProjectile(EnemyBase* other) {
  Projectile* last = this;
  while (last->next != nullptr) last = last->next;
  // Only projectiles are chained; every caller hands one over.
  Projectile* tail = static_cast<Projectile*>(other);
  last->next = tail;
  tail->previous = last;
  return other;
}

bool Projectile::UpdateProjectile() {
  if (TestProjectileHit()) return true;  // this object is gone: touch nothing of it

  const float factor = GetFrameTimeFactor();
  if (arrived && !blastDone) {
    blastTimer += factor * kBlastGrowth;
    if (blastTimer > kBlastLength) blastDone = 1;
  }
  if (blastDone && alpha > 0.0f) {
    alpha -= factor * kFadeRate;
    if (alpha < 0.0f) alpha = 0.0f;
  }

  if (arrived) {
    SetGlCullFace(GL_FRONT);
    SetGlCap(GlCap::Light0, false);
    SetGlCap(GlCap::Lighting, false);
    // Fog only in a fogged mission: under GL's default fog the image would add nothing.
    if (MissionFogOn()) SetGlCap(GlCap::Fog, true);
    glPushMatrix();
    SetGlTexturing(true);
    BindGlTexture2D(gBulletTexture.glName);
    SetGlCap(GlCap::Blend, true);
    SetGlDepthMask(false);
    static const float kCornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_TRIANGLE_FAN);
    for (int c = 0; c < 4; ++c) {
      glColor4f(1.0f, 1.0f, 1.0f, alpha);
      glTexCoord2f(kCornerUv[c][0], kCornerUv[c][1]);
      glVertex3f(impactQuad[c].x, impactQuad[c].y, impactQuad[c].z);
    }
    glEnd();
    SetGlDepthMask(true);
    SetGlCap(GlCap::Blend, false);
    glPopMatrix();
    SetGlCap(GlCap::Light0, true);
    SetGlCap(GlCap::Lighting, true);
    SetGlCap(GlCap::DepthTest, true);
    SetGlCap(GlCap::Fog, false);
    return false;
  }

  if (trail != nullptr) {
    trail->Update(factor * kTrailTimeScale);
    trail->SpawnParticles(kTrailParticles);
  }
  position += direction * (factor * speed / kSpeedDivisor);
  SetGlCullFace(GL_BACK);
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  glPushMatrix();
  // The trail's particles live relative to the projectile, so the whole trail moves with it.
  glTranslatef(position.x, position.y, position.z);
  if (trail != nullptr) trail->Render();
  glPopMatrix();
  SetGlCullFace(GL_FRONT);
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  return false;
}

void Projectile::RemoveProjectile() {
  // The live list never holds a pointer to a deleted shot: this one leaves it first.
  const auto listed = std::find(gProjectiles.begin(), gProjectiles.end(), this);
  if (listed != gProjectiles.end()) gProjectiles.erase(listed);
  if (previous != nullptr) previous->next = next;
  if (next != nullptr) next->previous = previous;
  delete this;
}
