#pragma once
// The brightness factor (the settings' gamma) applied to texture and lightmap pixels.
#include <cstdint>

// Multiplies every RGB triple of the byteCount bytes by factor, keeping the hue where a
// channel saturates: the brightest channel then becomes exactly 255. Trailing bytes that do
// not make a whole triple stay as they are. A factor that is not finite counts as 1.0.
void AdjustBrightness(uint8_t* pixels, int byteCount, float factor);
