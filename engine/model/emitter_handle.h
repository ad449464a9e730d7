#pragma once
// Owning handles through which the world's smoke and fire entities drive their emitters.
// A handle that holds no emitter (never created, or the allocation failed) ignores every call.
#include <memory>

#include "engine/model/particles.h"

class EmitterHandle {
public:
  // Creates the smoke emitter (a second call replaces the first).
  void CreateEmitter(int max, float x, float y, float z, float size, unsigned int textureId, float red, float green,
                     float blue);
  void RenderEmitter();
  void UpdateEmitter(float dt);
  void EmitParticles(int n);
  FireSmokeEmitter* emitter() const { return emitter_.get(); }

private:
  std::unique_ptr<FireSmokeEmitter> emitter_;
};

class EffectHandle {
public:
  // Creates the fire emitter (a second call replaces the first).
  void CreateEffect(int max, float x, float y, float z, float size, unsigned int textureId, float red, float green,
                    float blue);
  void RenderEffect();
  void UpdateEffect(float dt);
  void EmitEffectParticles(int n);
  EffectParticleEmitter* effect() const { return effect_.get(); }

private:
  std::unique_ptr<EffectParticleEmitter> effect_;
};
