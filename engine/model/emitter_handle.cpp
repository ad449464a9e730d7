/*
 * Forwards the world's smoke and fire calls to a FireSmokeEmitter or an EffectParticleEmitter,
 * each owned by its handle through a unique_ptr. Creation uses nothrow new, so a failed allocation
 * leaves the handle empty instead of throwing. reset destroys any emitter created before. Every
 * other call checks for an emitter first.
 */
#include "engine/model/emitter_handle.h"

#include <new>

void EmitterHandle::CreateEmitter(int max, float x, float y, float z, float size, unsigned int textureId, float red,
                                  float green, float blue) {
  emitter_.reset(new (std::nothrow) FireSmokeEmitter(max, x, y, z, size, textureId, red, green, blue));
}

void EmitterHandle::RenderEmitter() {
  if (emitter_) emitter_->Render();
}

void EmitterHandle::UpdateEmitter(float dt) {
  if (emitter_) emitter_->Update(dt);
}

void EmitterHandle::EmitParticles(int n) {
  if (emitter_) emitter_->SpawnParticles(n);
}

void EffectHandle::CreateEffect(int max, float x, float y, float z, float size, unsigned int textureId, float red,
                                float green, float blue) {
  effect_.reset(new (std::nothrow) EffectParticleEmitter(max, x, y, z, size, textureId, red, green, blue));
}

void EffectHandle::RenderEffect() {
  if (effect_) effect_->Render();
}

void EffectHandle::UpdateEffect(float dt) {
  if (effect_) effect_->Update(dt);
}

void EffectHandle::EmitEffectParticles(int n) {
  if (effect_) effect_->SpawnParticles(n);
}
