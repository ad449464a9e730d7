#pragma once
// The pixel format of the engine window and the brightness factor applied to texture pixels.
#include <cstdint>

#include "platform/window.h"

// What the engine asks of its window: 32-bit RGBA colour, a 24-bit depth buffer, double
// buffering; no alpha, accumulation, stencil or auxiliary buffers.
const platform::PixelFormat& GetEnginePixelFormat();

// Sets the engine's pixel format on the window's drawing surface; true when it was set.
bool SetupPixelFormat(platform::DeviceContext dc);

// Multiplies every RGB triple of the byteCount bytes by factor, keeping the hue where a
// channel saturates: the brightest channel then becomes exactly 255. Trailing bytes that do
// not make a whole triple stay as they are. A factor that is not finite counts as 1.0.
void AdjustBrightness(uint8_t* pixels, int byteCount, float factor);
