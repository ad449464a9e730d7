#pragma once
// A camera-facing, additively blended quad that cycles through a numbered series of images:
// the crafts' explosion.
#include <cstdint>
#include <string>

#include "engine/image/texture.h"
#include "engine/math/vec3.h"

class AnimatedSprite {
public:
  static constexpr int kFrameSlots = 256;  // slot 0 stays empty: at most 255 images

  AnimatedSprite() = default;
  AnimatedSprite(const AnimatedSprite&) = delete;
  AnimatedSprite& operator=(const AnimatedSprite&) = delete;

  // Loads "<directory>/<prefix>0<i>" for i = 1..count into slot i.
  void LoadSprite(const char* directory, const char* prefix, int count);
  // Advances by speed per unit of the frame-time factor and draws the current image as a
  // quad 2 x size wide around position, facing the camera. The matrix is not pushed and
  // GL_TEXTURE_2D stays enabled.
  void DrawSprite(float speed, float size);
  // Advances by speed (no frame-time factor), sets additive blending and binds the image.
  void BindSpriteFrame(float speed);

  // The slot that shows for the current frame number.
  int CurrentSlot() const;

  int32_t frameCount = 0;           // images + 1
  Vec3 position{0.0f, 0.0f, 0.0f};  // centre of the quad; set by nothing, users translate instead
  float currentFrame = 1.0f;        // running frame number
  Texture frames[kFrameSlots];

private:
  void AdvanceFrame(float step);
};

// The file name LoadSprite reads for image i: "<directory>/<prefix>0<i>"
// ("exp1_01" .. "exp1_09", then "exp1_010").
std::string SpriteFrameName(const char* directory, const char* prefix, int i);
