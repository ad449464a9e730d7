// Lightmap brightening in single precision.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/level/level_map.h"

namespace {

struct BrightenCase {
  uint8_t in[3];
  uint8_t out[3];
};

TEST(Lightmaps, BrightenByThreeAndAHalf) {
  const BrightenCase cases[] = {
      {{60, 60, 60}, {210, 210, 210}},
      {{10, 20, 30}, {35, 70, 105}},
      {{100, 50, 0}, {255, 127, 0}},
      {{200, 100, 50}, {255, 127, 63}},
      {{255, 255, 255}, {255, 255, 255}},
      {{0, 0, 0}, {0, 0, 0}},
      // Single precision: 73 x 3.5 / 255 is just above 1, and the rescale lands below 255.
      {{73, 73, 73}, {254, 254, 254}},
  };
  for (const BrightenCase& c : cases) {
    uint8_t texel[3] = {c.in[0], c.in[1], c.in[2]};
    BrightenLightmap(texel, 3, 3.5f);
    EXPECT_EQ(texel[0], c.out[0]) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
    EXPECT_EQ(texel[1], c.out[1]);
    EXPECT_EQ(texel[2], c.out[2]);
  }
}

TEST(Lightmaps, TrailingBytesAreLeftAlone) {
  uint8_t bytes[5] = {60, 60, 60, 60, 60};
  BrightenLightmap(bytes, 5, 3.5f);
  EXPECT_EQ(bytes[0], 210);
  EXPECT_EQ(bytes[2], 210);
  EXPECT_EQ(bytes[3], 60);
  EXPECT_EQ(bytes[4], 60);
  BrightenLightmap(bytes, 2, 3.5f);  // less than one texel
  EXPECT_EQ(bytes[0], 210);
  BrightenLightmap(nullptr, 300, 3.5f);
}

TEST(Lightmaps, WholeLightmapEveryValue) {
  // Grey texels that overflow come back as 254 or 255 (single-precision rounding), never wrap.
  std::vector<uint8_t> texels(256 * 3);
  for (int v = 0; v < 256; ++v) texels[v * 3] = texels[v * 3 + 1] = texels[v * 3 + 2] = static_cast<uint8_t>(v);
  BrightenLightmap(texels.data(), static_cast<int>(texels.size()), 3.5f);
  for (int v = 73; v < 256; ++v) EXPECT_GE(texels[v * 3], 254) << v;
  for (int v = 1; v < 73; ++v) EXPECT_GT(texels[v * 3], texels[(v - 1) * 3]) << v;
}

}  // namespace
