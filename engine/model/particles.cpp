/*
 * Keeps a fixed-capacity array of particles whose live ones sit packed at the front, and two
 * emitters that give each new particle a random start and then move, fade and draw them as
 * textured quads facing the camera. SpawnParticles fills free slots through the virtual
 * InitParticle, Update ages and removes particles by swapping the last live one into a dead slot,
 * and Render draws the live ones each frame. Every method does nothing while the array is absent,
 * that is, after ReleaseParticles, with a capacity of 0 or below, or when allocation failed.
 */
#include "engine/model/particles.h"

#include <GL/gl.h>

#include <new>

#include "engine/gl/engine_view.h"
#include "engine/gl/gl_state.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

// Smoke: base velocity, velocity spread and acceleration; fire: the same three.
const Vec3 kSmokeVelocity(5.0f, 25.0f, 5.0f);
const Vec3 kSmokeSpread(4.0f, 28.0f, 4.0f);
const Vec3 kSmokeAcceleration(5.0f, 25.0f, 5.0f);
const Vec3 kEffectVelocity(0.0f, 25.0f, 0.0f);
const Vec3 kEffectSpread(2.0f, 2.0f, 2.0f);
const Vec3 kEffectAcceleration(0.0f, 10.0f, 0.0f);

}  // namespace

float RandomSigned() {
  const int minuend = platform::Random();
  const int subtrahend = platform::Random();
  // Two draws, 30000 and 10000 for example, give 20000 / 32767, about 0.61; equal draws give 0.
  return static_cast<float>((minuend - subtrahend) / 32767.0);
}

ParticleSystem::ParticleSystem(int max_, float x, float y, float z) : origin(x, y, z), max(max_) {}

ParticleSystem::~ParticleSystem() { delete[] particles; }

int ParticleSystem::SpawnParticles(int n) {
  // Without an array nothing starts, so the whole positive request is reported as not fitting.
  if (particles == nullptr) return n > 0 ? n : 0;
  // With max 10, 8 alive and n 5, slots 8 and 9 are started and 3 is returned.
  while (n > 0 && alive < max) {
    const int index = alive;
    alive += 1;
    InitParticle(index);
    n -= 1;
  }
  return n;
}

void ParticleSystem::ResetParticles() {
  delete[] particles;
  particles = nullptr;
  alive = 0;
  if (max <= 0) return;
  // A failed allocation leaves particles null, and every later call is then skipped.
  particles = new (std::nothrow) Particle[max];
}

void ParticleSystem::ReleaseParticles() {
  delete[] particles;
  particles = nullptr;
  alive = 0;
}

TexturedEmitter::TexturedEmitter(int max_, float x, float y, float z, float size_, unsigned int textureId_, float red_,
                                 float green_, float blue_)
    : ParticleSystem(max_, x, y, z), size(size_), red(red_), green(green_), blue(blue_), textureId(textureId_) {
  // Every emitter restarts the engine's generator from the clock, as it is created.
  platform::SeedRandom(platform::TimeGetTime());
  // ParticleSystem::ResetParticles runs here, so the array exists before any spawn.
  ResetParticles();
}

void TexturedEmitter::ScatterPosition(Particle& p) const {
  // One draw per axis, x first.
  p.position.x = origin.x + RandomSigned() * size;
  p.position.y = origin.y + RandomSigned() * size;
  p.position.z = origin.z + RandomSigned() * size;
}

bool TexturedEmitter::ApplyColorKey(Particle& p) const {
  // A key of (0, 0, 0) counts as no key and leaves the colour to the emitter.
  if (red == 0.0f && green == 0.0f && blue == 0.0f) return false;
  p.color[0] = red;
  p.color[1] = green;
  p.color[2] = blue;
  return true;
}

void TexturedEmitter::Update(float dt) {
  if (particles == nullptr) return;
  int i = 0;
  while (i < alive) {
    Particle& p = particles[i];
    // Position moves with the velocity from before this step, and only then is the velocity
    // accelerated.
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
    p.position.z += p.velocity.z * dt;
    p.velocity.x += p.acceleration.x * dt;
    p.velocity.y += p.acceleration.y * dt;
    p.velocity.z += p.acceleration.z * dt;
    p.life -= dt;
    p.size += p.sizeDelta * dt;
    p.color[3] += p.colorDelta[3] * dt;
    p.color[1] += p.colorDelta[1] * dt;
    // A particle with life 0.3 stepped by dt 0.5 reaches -0.2 and is removed.
    if (p.life <= 0.0f) {
      // The last live particle fills the hole and is updated in this same pass.
      alive -= 1;
      if (i != alive) particles[i] = particles[alive];
    } else {
      i += 1;
    }
  }
}

void TexturedEmitter::Render() {
  if (particles == nullptr) return;
  glPushMatrix();
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // These are the first two rows of the column-major modelview matrix, which give the camera's
  // right and up axes in world space, so every quad faces the viewer.
  const float rx = m[0], ry = m[4], rz = m[8];  // right
  const float ux = m[1], uy = m[5], uz = m[9];  // up
  // A fogged world is drawn in fog; the particles are drawn without it.
  const bool fog = IsWorldFogged();
  if (fog) SetGlCap(GlCap::Fog, false);

  // Depth writes are off while the translucent quads blend, and they are turned back on
  // afterwards.
  SetGlDepthMask(false);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
  SetGlTexturing(true);
  BindGlTexture2D(textureId);
  SetGlTexEnvMode(GL_MODULATE);

  glBegin(GL_QUADS);
  for (int i = 0; i < alive; ++i) {
    const Particle& p = particles[i];
    const float h = p.size / 2.0f;
    // With size 12, h is 6, and the corners are position ± (right+up)·6 and ± (right−up)·6.
    const float sx = (rx + ux) * h, sy = (ry + uy) * h, sz = (rz + uz) * h;  // (right + up) h
    const float dx = (rx - ux) * h, dy = (ry - uy) * h, dz = (rz - uz) * h;  // (right - up) h
    glColor4fv(p.color);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(p.position.x - sx, p.position.y - sy, p.position.z - sz);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(p.position.x + dx, p.position.y + dy, p.position.z + dz);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(p.position.x + sx, p.position.y + sy, p.position.z + sz);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(p.position.x - dx, p.position.y - dy, p.position.z - dz);
  }
  glEnd();

  glPopMatrix();
  SetGlCap(GlCap::Blend, false);
  SetGlDepthMask(true);
  if (fog) SetGlCap(GlCap::Fog, true);
  // The current colour goes back to opaque white so the last particle's tint does not carry into
  // later draws.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

FireSmokeEmitter::FireSmokeEmitter(int max_, float x, float y, float z, float size_, unsigned int textureId_,
                                   float red_, float green_, float blue_)
    : TexturedEmitter(max_, x, y, z, size_, textureId_, red_, green_, blue_) {}

void FireSmokeEmitter::InitParticle(int index) {
  // An index outside the array is ignored, so SpawnParticles may pass alive − 1 unchecked.
  if (particles == nullptr || index < 0 || index >= max) return;
  Particle& p = particles[index];
  // The draws happen in exactly this order.
  ScatterPosition(p);
  // The size lies in [8.75, 15.75], and upward speed in [−3, 53].
  p.size = static_cast<float>(RandomSigned() * 3.5 + 12.25);
  const int spinX = platform::Random() % 10;
  p.velocity.x = static_cast<float>(spinX) + kSmokeVelocity.x + RandomSigned() * kSmokeSpread.x;
  p.velocity.y = kSmokeVelocity.y - RandomSigned() * kSmokeSpread.y;
  const int spinZ = platform::Random() % 10;
  p.velocity.z = static_cast<float>(spinZ) + kSmokeVelocity.z + RandomSigned() * kSmokeSpread.z;
  p.acceleration = kSmokeAcceleration;
  if (!ApplyColorKey(p)) p.color[0] = p.color[1] = p.color[2] = 0.1f;
  p.color[3] = 0.75f;
  // The life lies in [0.025, 1.025] and stays above 0, so the divisions below never divide by
  // zero.
  p.life = static_cast<float>(RandomSigned() / 2.0 + 0.525);
  // Grey 0.1 with life 0.5 gives a fade of −0.0667 per unit time; only the green channel is ever
  // faded.
  const float fade = static_cast<float>(-(p.color[1] / 3.0) / p.life);
  p.colorDelta[0] = p.colorDelta[1] = p.colorDelta[2] = fade;
  // Alpha starts at 0.75 and falls by 1 per lifetime, so it reaches 0 at three quarters of the
  // life.
  p.colorDelta[3] = static_cast<float>(-1.0 / p.life);
  // The size shrinks linearly to 0 exactly when the life runs out.
  p.sizeDelta = -p.size / p.life;
}

EffectParticleEmitter::EffectParticleEmitter(int max_, float x, float y, float z, float size_, unsigned int textureId_,
                                             float red_, float green_, float blue_)
    : TexturedEmitter(max_, x, y, z, size_, textureId_, red_, green_, blue_) {}

void EffectParticleEmitter::InitParticle(int index) {
  if (particles == nullptr || index < 0 || index >= max) return;
  Particle& p = particles[index];
  ScatterPosition(p);
  // The size lies in [4.25, 8.25], and the life below lies in [0.225, 1.225].
  p.size = static_cast<float>(RandomSigned() * 2.0 + 6.25);
  p.velocity.x = kEffectVelocity.x + RandomSigned() * kEffectSpread.x;
  p.velocity.y = kEffectVelocity.y + RandomSigned() * kEffectSpread.y;
  p.velocity.z = kEffectVelocity.z + RandomSigned() * kEffectSpread.z;
  p.acceleration = kEffectAcceleration;
  if (!ApplyColorKey(p)) {
    p.color[0] = 1.0f;
    p.color[1] = static_cast<float>(RandomSigned() * 0.5 + 0.5);
    p.color[2] = 0.01f;
  }
  p.color[3] = 1.0f;
  p.life = static_cast<float>(RandomSigned() / 2.0 + 0.725);
  p.colorDelta[0] = 0.0f;
  // Green halves over the life, and alpha goes from 1 to 0 exactly at death.
  p.colorDelta[1] = static_cast<float>(-(p.color[1] / 2.0) / p.life);
  p.colorDelta[2] = 0.0f;
  p.colorDelta[3] = static_cast<float>(-1.0 / p.life);
  p.sizeDelta = -p.size / p.life;
}
