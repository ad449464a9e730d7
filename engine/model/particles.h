#pragma once
// A small CPU particle system drawn as camera-facing textured quads. The base owns a
// fixed-capacity array with the live particles packed at its front; the emitters give each new
// particle its random start state (through the engine's 15-bit generator) and move, age and
// draw them.
#include <cstdint>

#include "engine/math/vec3.h"

struct Particle {
  Vec3 position;
  Vec3 spare;  // carries nothing
  Vec3 velocity;
  Vec3 acceleration;
  float life;           // time left; dead at 0 or less
  float size;           // edge length of the quad
  float sizeDelta;      // per unit of time
  float spare2[2];      // carry nothing
  float color[4];       // red, green, blue, alpha
  float colorDelta[4];  // per unit of time; only green and alpha are applied
};
static_assert(sizeof(Particle) == 25 * sizeof(float), "a particle is 25 floats");

class ParticleSystem {
public:
  // A capacity of 0 or below holds no array: every call then does nothing.
  ParticleSystem(int max, float x, float y, float z);
  virtual ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  virtual void Update(float dt) = 0;
  virtual void Render() = 0;
  // Starts up to n particles in the free slots; returns how many did not fit.
  virtual int SpawnParticles(int n);
  // A fresh array of max particles, none alive.
  virtual void ResetParticles();
  // Frees the array; the system then does nothing until reset.
  virtual void ReleaseParticles();
  virtual void InitParticle(int index) = 0;

  Vec3 origin;
  Particle* particles = nullptr;
  int32_t max;
  int32_t alive = 0;
};

// Shared by both emitters: scatter, colour key and texture, motion and drawing.
class TexturedEmitter : public ParticleSystem {
public:
  TexturedEmitter(int max, float x, float y, float z, float size, unsigned int textureId, float red, float green,
                  float blue);
  void Update(float dt) override;
  void Render() override;

  float size;
  float red, green, blue;  // the colour key; (0, 0, 0) selects the emitter's own colour
  unsigned int textureId;

protected:
  // The particle's start position: the origin scattered by up to size on each axis.
  void ScatterPosition(Particle& p) const;
  // Gives the particle the colour key's RGB; false (nothing written) without a key.
  bool ApplyColorKey(Particle& p) const;
};

// Grey smoke puffs that rise, spread and fade.
class FireSmokeEmitter : public TexturedEmitter {
public:
  FireSmokeEmitter(int max, float x, float y, float z, float size, unsigned int textureId, float red, float green,
                   float blue);
  void InitParticle(int index) override;
};

// Fire flames and projectile trails.
class EffectParticleEmitter : public TexturedEmitter {
public:
  EffectParticleEmitter(int max, float x, float y, float z, float size, unsigned int textureId, float red, float green,
                        float blue);
  void InitParticle(int index) override;
};

// (Random() - Random()) / 32767: a value in [-1, 1], the first draw the minuend.
float RandomSigned();
