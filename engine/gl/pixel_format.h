#pragma once
// The pixel format of the engine window.
#include "platform/window.h"

// What the engine asks of its window: 32-bit RGBA colour, a 24-bit depth buffer, double
// buffering; no alpha, accumulation, stencil or auxiliary buffers.
const platform::PixelFormat& GetEnginePixelFormat();

// Sets the engine's pixel format on the window's drawing surface; true when it was set.
bool SetupPixelFormat(platform::DeviceContext dc);
