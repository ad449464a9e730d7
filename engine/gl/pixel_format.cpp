/*
 * Holds the engine's single pixel format and applies it to a drawing surface, returning whether
 * the platform accepted it.
 */
#include "engine/gl/pixel_format.h"

namespace {
const platform::PixelFormat kEnginePixelFormat = {
    /*colorBits=*/32, /*alphaBits=*/0, /*depthBits=*/24, /*stencilBits=*/0, /*doubleBuffer=*/true};
}

const platform::PixelFormat& GetEnginePixelFormat() { return kEnginePixelFormat; }

bool SetupPixelFormat(platform::DeviceContext dc) { return platform::SetPixelFormat(dc, kEnginePixelFormat); }
