// The images of the level's effects: the fire particle, the glow on every fire and the smoke
// puff. All computed, so every build writes the same bytes; an image another step has already
// written is left as it is.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/content_step.h"
#include "tools/lib/image_writers.h"

namespace {

// 0 at the rim, 1 at the centre, smooth in between.
float Falloff(int x, int y, int size) {
  const float half = size * 0.5f;
  const float dx = (x + 0.5f - half) / half;
  const float dy = (y + 0.5f - half) / half;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d >= 1.0f) return 0.0f;
  const float t = 1.0f - d;
  return t * t * (3.0f - 2.0f * t);
}

uint8_t Byte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// White with a round soft alpha: the particle's colour comes from the emitter.
std::vector<uint8_t> ParticleImage(int size) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float f = Falloff(x, y, size);
      pixels.insert(pixels.end(), {255, 255, 255, Byte(f)});
    }
  }
  return pixels;
}

// A warm glow on black, drawn additively: black adds nothing.
std::vector<uint8_t> FlareImage(int size) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float f = Falloff(x, y, size);
      const float core = f * f;
      pixels.insert(pixels.end(), {Byte(f * 1.0f), Byte(f * 0.7f + core * 0.2f), Byte(core * 0.4f)});
    }
  }
  return pixels;
}

// A grey puff whose alpha is broken up by a fixed ripple, so the smoke does not look round.
std::vector<uint8_t> SmokeImage(int size) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float f = Falloff(x, y, size);
      const float ripple = 0.75f + 0.25f * std::sin(x * 0.55f) * std::cos(y * 0.45f + x * 0.2f);
      const uint8_t grey = Byte(0.55f + 0.25f * ripple);
      pixels.insert(pixels.end(), {grey, grey, grey, Byte(f * ripple)});
    }
  }
  return pixels;
}

bool WriteIfMissing(const std::string& path, int size, int channels, const std::vector<uint8_t>& pixels) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return true;
  return WriteTga(path, size, size, channels, pixels.data(), false);
}

bool BuildEntityImages(const std::string& base) {
  const std::string textures = base + "/textures";
  return WriteIfMissing(textures + "/sfx/particle.tga", 32, 4, ParticleImage(32)) &&
         WriteIfMissing(textures + "/flare2.tga", 64, 3, FlareImage(64)) &&
         WriteIfMissing(textures + "/smoke.tga", 64, 4, SmokeImage(64));
}

ContentStep step("game entities", 75, BuildEntityImages);

}  // namespace
