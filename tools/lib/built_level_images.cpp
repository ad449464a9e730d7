/*
 * Writes one generated 128 x 128 TGA below base for each name in lvl::BuiltLevelImageNames, in
 * list order. The image's position in that list, kept in seed, sets its stripe spacing, its
 * colours and whether it has an alpha channel. The first failed write ends the loop and returns
 * false.
 */
#include "tools/lib/built_level_images.h"

#include <cstdint>
#include <vector>

#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"

bool WriteBuiltLevelImages(const std::string& base) {
  constexpr int kSize = 128;
  int seed = 0;
  for (const std::string& name : lvl::BuiltLevelImageNames()) {
    const bool grate = name == "textures/brivan/grate";
    // Every third image carries an alpha channel, as much real art does whether it needs one or not.
    const int channels = grate || seed % 3 == 2 ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * channels);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * channels];
        // With seed % 3 in 0..2, x is shifted by 2, 3 or 4 and y by 3 or 2, so each image gets its
        // own stripe size; for seed 4, x >> 3 and y >> 3 give 8-pixel bands.
        const int band = ((x >> (2 + seed % 3)) + (y >> (3 - seed % 2))) & 1;
        // The cast wraps modulo 256 as seed grows: for seed 11 and band 1, 90 + 165 + 60 = 315
        // stores 59.
        p[0] = static_cast<uint8_t>(90 + 15 * seed + 60 * band);
        p[1] = static_cast<uint8_t>(160 - 9 * seed + (x ^ y) % 32);
        p[2] = static_cast<uint8_t>(60 + 13 * seed + 40 * band);
        // The grating is transparent in a 24 x 24 hole inside each 32-pixel cell, leaving 8-pixel
        // bars; the other four-channel images stay fully opaque.
        if (channels == 4) p[3] = grate && (x % 32 >= 8 && y % 32 >= 8) ? 0 : 255;
      }
    }
    if (!WriteTga(base + "/" + name + ".tga", kSize, kSize, channels, pixels.data(), false)) return false;
    ++seed;
  }
  return true;
}
