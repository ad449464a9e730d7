#include "game/animated_sprite.h"

#include <GL/gl.h>

#include <cstdio>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "game/mission.h"

std::string SpriteFrameName(const char* directory, const char* prefix, int i) {
  char name[512];
  snprintf(name, sizeof(name), "%s/%s0%d", directory ? directory : "", prefix ? prefix : "", i);
  return name;
}

void AnimatedSprite::LoadSprite(const char* directory, const char* prefix, int count) {
  // Slot 0 is never loaded, so the table holds at most kFrameSlots - 1 images.
  if (count < 0) count = 0;
  if (count > kFrameSlots - 1) count = kFrameSlots - 1;
  frameCount = count + 1;
  for (int i = 1; i <= count; ++i) LoadTexture(frames[i], SpriteFrameName(directory, prefix, i).c_str());
}

void AnimatedSprite::AdvanceFrame(float step) {
  currentFrame += step;
  if (static_cast<float>(frameCount) < currentFrame) currentFrame = 1.0f;
}

int AnimatedSprite::CurrentSlot() const {
  // Truncated like the frame number; a frame number that ran below 1 or up to the last
  // slot + 1 still names a slot of the table.
  if (!(currentFrame >= 0.0f)) return 0;
  int slot = static_cast<int>(currentFrame);
  // The wrap comes only past image count + 1, so a frame number of exactly that (9.0 with
  // 8 images) has not wrapped: it still shows the last image, not the empty slot after it.
  if (frameCount > 1 && slot > frameCount - 1) slot = frameCount - 1;
  return slot < kFrameSlots ? slot : kFrameSlots - 1;
}

void AnimatedSprite::DrawSprite(float speed, float size) {
  const bool fog = MissionFogOn();
  if (fog) SetGlCap(GlCap::Fog, false);
  AdvanceFrame(speed / 1000.0f * GetFrameTimeFactor());

  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const Vec3 right(m[0], m[4], m[8]);
  const Vec3 up(m[1], m[5], m[9]);

  SetGlTexturing(true);
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  if (fog) SetGlCap(GlCap::Fog, false);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_ONE, GL_ONE);
  BindGlTexture2D(frames[CurrentSlot()].glName);

  const Vec3 a = position - (right + up) * size;
  const Vec3 b = position + (right - up) * size;
  const Vec3 c = position + (right + up) * size;
  const Vec3 d = position - (right - up) * size;
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(a.x, a.y, a.z);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(b.x, b.y, b.z);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(c.x, c.y, c.z);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(d.x, d.y, d.z);
  glEnd();

  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  SetGlCap(GlCap::Blend, false);
  if (fog) SetGlCap(GlCap::Fog, true);
}

void AnimatedSprite::BindSpriteFrame(float speed) {
  AdvanceFrame(speed / 1000.0f);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_ONE, GL_ONE);
  BindGlTexture2D(frames[CurrentSlot()].glName);
}
