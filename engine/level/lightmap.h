#pragma once
// A level's lightmaps: brightened in place and uploaded as mipmapped GL textures.
#include <cstdint>

// Brightens byteCount / 3 RGB texels in place by factor, in single precision, keeping the hue
// of a texel that would overflow. Trailing bytes beyond whole texels are left alone.
void BrightenLightmap(uint8_t* texels, int byteCount, float factor);
// Brightens the texels (width x height x 3 bytes, changed in place) by 3.5 and makes a
// mipmapped GL texture of them; its name goes to glName.
void UploadLightmap(uint32_t& glName, uint8_t* texels, int width, int height);
