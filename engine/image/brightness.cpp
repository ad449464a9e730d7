#include "engine/image/brightness.h"

#include <cmath>
#include <initializer_list>

namespace {

// A channel value scaled and truncated toward zero, kept within a byte.
uint8_t ToByte(float value) {
  if (!(value > 0.0f)) return 0;  // also catches NaN
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

}  // namespace

void AdjustBrightness(uint8_t* pixels, int byteCount, float factor) {
  if (!pixels || byteCount < 3) return;
  if (!std::isfinite(factor)) factor = 1.0f;
  // A negative factor has no brightness meaning; the clamp below turns it into black.
  const int triples = byteCount / 3;
  for (int i = 0; i < triples; ++i) {
    uint8_t* p = pixels + i * 3;
    const float cr = p[0] * factor / 255.0f;
    const float cg = p[1] * factor / 255.0f;
    const float cb = p[2] * factor / 255.0f;
    float scale = 1.0f;
    for (const float channel : {cr, cg, cb}) {
      if (channel > 1.0f && 1.0f / channel < scale) scale = 1.0f / channel;
    }
    const float k = scale * 255.0f;
    p[0] = ToByte(cr * k);
    p[1] = ToByte(cg * k);
    p[2] = ToByte(cb * k);
  }
}
