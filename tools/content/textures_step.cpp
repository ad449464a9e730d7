// Demo textures: the black and the fallback texture the engine loads at start-up, a few
// images in each format the engine reads, the shader scripts that name them and the texture
// archive "base/textures.pk3". Everything is computed, so every build writes the same bytes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/content_step.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/pk3_writer.h"

namespace {

using Pixels = std::vector<uint8_t>;

// Deterministic value noise in 0..1.
float Hash(int x, int y) {
  // Multiplies each coordinate by a large odd constant and mixes with xor-shifts; the low 16 bits
  // over 65535 give 0..1, the same value for the same (x, y) on every run.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Bilinear blend of the hashes at the four lattice corners around (x, y); floor keeps negative
// coordinates in the right cell. For x = 1.25, y = 0 the result is 0.75 * Hash(1,0) + 0.25 *
// Hash(2,0).
float SmoothNoise(float x, float y) {
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const float fx = x - ix;
  const float fy = y - iy;
  const float top = Hash(ix, iy) * (1 - fx) + Hash(ix + 1, iy) * fx;
  const float bottom = Hash(ix, iy + 1) * (1 - fx) + Hash(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Clamps to 0..255, then truncates: -3 gives 0, 12.9 gives 12, 300 gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

Pixels Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Pixels p;
  for (int i = 0; i < width * height; ++i) p.insert(p.end(), {r, g, b});
  return p;
}

// Picks a when the sum of the cell column and the cell row is even; with cell 8, pixel (9, 0) is
// in cell (1, 0) and gets b.
Pixels Checker(int size, int cell, const uint8_t a[3], const uint8_t b[3]) {
  Pixels p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const uint8_t* c = ((x / cell + y / cell) & 1) ? b : a;
      p.insert(p.end(), {c[0], c[1], c[2]});
    }
  return p;
}

Pixels Stone(int size) {
  Pixels p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // A coarse 16-pixel lattice weighted 0.6 plus a fine 4-pixel one weighted 0.4 keep n within
      // 0..1, so v runs from 90 to 200, and green and blue are scaled down for a warm tint.
      const float n = SmoothNoise(x / 16.0f, y / 16.0f) * 0.6f + SmoothNoise(x / 4.0f, y / 4.0f) * 0.4f;
      const float v = 90 + n * 110;
      p.insert(p.end(), {Byte(v), Byte(v * 0.95f), Byte(v * 0.85f)});
    }
  return p;
}

Pixels Water(int size) {
  Pixels p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float wave = std::sin(x * 0.19f + std::sin(y * 0.13f) * 2.0f) * 0.5f + 0.5f;
      p.insert(p.end(), {Byte(20 + wave * 30), Byte(70 + wave * 60), Byte(140 + wave * 90)});
    }
  return p;
}

Pixels Brick(int size) {
  Pixels p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int row = y / 16;
      // Odd 16-pixel courses are shifted by 16, half a 32-pixel brick, so the joints stagger.
      const int shifted = x + (row & 1) * 16;
      const bool mortar = y % 16 < 2 || shifted % 32 < 2;
      // One shade per brick: pixel (20, 20) is in course 1, shifted to 36, not mortar, and takes
      // Hash(1, 1).
      const float n = Hash(shifted / 32, row) * 40;
      if (mortar) p.insert(p.end(), {180, 175, 165});
      else p.insert(p.end(), {Byte(150 + n), Byte(60 + n / 2), Byte(40 + n / 3)});
    }
  return p;
}

// RGBA: a pane that grows more opaque towards the top.
Pixels Glass(int size) {
  Pixels p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // A 3-pixel opaque grey frame; inside, alpha is 64 + y * 128 / size, so for size 64, row 32
      // gets 128.
      const bool frame = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
      p.insert(p.end(), {Byte(frame ? 60 : 150), Byte(frame ? 60 : 200), Byte(frame ? 60 : 230),
                         Byte(frame ? 255 : 64 + y * 128 / size)});
    }
  return p;
}

// X1R5G5B5 tiles.
std::vector<uint16_t> Tiles16(int size) {
  std::vector<uint16_t> p;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool edge = x % 16 == 0 || y % 16 == 0;
      // Five bits per channel, red in bits 10-14, green in 5-9 and blue in 0-4, with the top bit
      // zero; an inner texel is 24 << 10 | 20 << 5 | 12 = 25228.
      const unsigned r = edge ? 8 : 24, g = edge ? 8 : 20, b = edge ? 10 : 12;
      p.push_back(static_cast<uint16_t>(r << 10 | g << 5 | b));
    }
  return p;
}

// Written both as a loose file and into the archive. The crate block names textures/pk3/crate in
// lower case without an extension, while the archive stores Crate.TGA, so that name resolves only
// through a lookup that ignores case and finds the extension.
const char kDemoShaders[] =
    "// Demo surfaces of the content builder\n"
    "textures/demo/water\n"
    "{\n"
    "\tsurfaceparm WATER\n"
    "\tmap textures/demo/water\n"
    "\tblendfunc blend\n"
    "\ttcMod rotate 10\n"
    "}\n"
    "textures/demo/glow\n"
    "{\n"
    "\tmap textures/demo/checker\n"
    "\tblendfunc add\n"
    "}\n"
    "textures/demo/crate\n"
    "{\n"
    "\tclampmap textures/pk3/crate\n"
    "}\n"
    "textures/demo/marble\n"
    "{\n"
    "\tmap textures/pk3/marble\n"
    "\tdetail textures/demo/stone\n"
    "}\n";

bool WriteText(const std::string& path, const std::string& text) {
  // Copies the characters as bytes, with no terminating zero.
  return WriteBytesToFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Computes every image first, then writes the loose files; the archive is only attempted after all
// of them have been written.
bool BuildTextures(const std::string& base) {
  const std::string textures = base + "/textures";
  const uint8_t magenta[3] = {255, 0, 255};
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t light[3] = {200, 200, 200};
  const uint8_t dark[3] = {110, 110, 120};

  const Pixels blackImage = Solid(8, 8, 0, 0, 0);
  const Pixels notFound = Checker(64, 8, magenta, black);
  const Pixels checker = Checker(128, 16, light, dark);
  const Pixels stone = Stone(256);
  const Pixels water = Water(128);
  const Pixels brick = Brick(128);
  const Pixels glass = Glass(64);
  const std::vector<uint16_t> tiles = Tiles16(64);
  // Same checker pattern with 32-pixel cells and the colours swapped; these two go only into the
  // archive.
  const Pixels crate = Checker(64, 32, dark, light);
  const Pixels marble = Stone(128);

  bool ok = WriteTga(textures + "/black.tga", 8, 8, 3, blackImage.data(), false) &&
            WriteTga(textures + "/notfound.tga", 64, 64, 3, notFound.data(), false) &&
            WriteTga(textures + "/demo/checker.tga", 128, 128, 3, checker.data(), true) &&
            WriteTga(textures + "/demo/glass.tga", 64, 64, 4, glass.data(), true) &&
            WriteBytesToFile(textures + "/demo/tiles.tga", EncodeTga16(64, 64, tiles.data())) &&
            WriteJpeg(textures + "/demo/stone.jpg", 256, 256, stone.data(), 90) &&
            WriteJpeg(textures + "/demo/water.jpg", 128, 128, water.data(), 90) &&
            WriteBmp(textures + "/demo/brick.bmp", 128, 128, brick.data()) &&
            WriteText(base + "/shaders/demo.shader", kDemoShaders);
  if (!ok) return false;

  // The archive names its members in mixed case, as archives made on Windows do.
  Pk3Writer pk3;
  // Open, then the members, then Close.
  return pk3.Open(base + "/textures.pk3") &&
         pk3.AddMember("textures/pk3/Crate.TGA", EncodeTga(64, 64, 3, crate.data(), false)) &&
         pk3.AddMember("textures/pk3/marble.jpg", EncodeJpeg(128, 128, marble.data(), 90), true) &&
         pk3.AddMember("scripts/demo.shader", std::string(kDemoShaders)) && pk3.Close();
}

// Rank 30, the lowest rank among the registered steps, so it runs first.
ContentStep step("textures", 30, BuildTextures);

}  // namespace
