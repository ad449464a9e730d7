/*
 * Generates tileable RGB material images procedurally. Each Make* function hands a per-texel
 * shading lambda to Paint, which samples texel centres in 0..1 and packs clamped bytes row by row
 * into size x size x 3 values. The shaders build on a hashed lattice value, smoothed value noise
 * whose lattice wraps at an integer period so the image repeats, and octave sums of that noise.
 * BrickCell splits u, v into a grid, with odd rows shifted, for blocks, plates, tiles and scales.
 * MakeGorkFace paints the skin first and then overwrites its eye and mouth texels in place.
 */
#include "tools/lib/material_images.h"

#include <algorithm>
#include <cmath>

namespace materials {
namespace {

constexpr float kPi = 3.14159265f;

// A lattice value in 0..1 for integer coordinates and a seed.
float LatticeValue(int x, int y, int seed) {
  // Integer hash of the lattice point. uint32_t arithmetic wraps modulo 2^32, so negative
  // coordinates are hashed like any others. Only the low 16 bits are kept, and dividing by 65535
  // puts the result in 0..1 inclusive.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// C++ % keeps the sign of the dividend, so the period is added before the second %. For example,
// Wrap(-1, 4) = ((-1 % 4) + 4) % 4 = 3.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Value noise with a lattice of period cells across the image: x, y in 0..1 repeat.
float TileNoise(float x, float y, int period, int seed) {
  // The image spans period cells. Corners are wrapped, so at x = 1 the index ix = period wraps to
  // 0 and matches x = 0, which is what makes the image tile. Smoothstep (3t^2 - 2t^3) flattens the
  // slope at cell edges; for example, t = 0.25 becomes 0.15625.
  const float fx = x * period, fy = y * period;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
  const int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  const float top = LatticeValue(x0, y0, seed) * (1 - tx) + LatticeValue(x1, y0, seed) * tx;
  const float bottom = LatticeValue(x0, y1, seed) * (1 - tx) + LatticeValue(x1, y1, seed) * tx;
  return top * (1 - ty) + bottom * ty;
}

// Octaves of tileable noise, each twice as fine and half as strong; 0..1.
float Fractal(float x, float y, int period, int octaves, int seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    // Octave o uses period << o, which keeps the period an integer so that every octave still
    // tiles. Its seed + o * 31 gives each octave its own lattice. Dividing by the summed weights
    // keeps the result in 0..1; with 3 octaves the weight is 1 + 0.5 + 0.25 = 1.75.
    sum += TileNoise(x, y, period << o, seed + o * 31) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
  }
  return sum / weight;
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// The value is clamped before truncation, so brightening factors such as 1.25 saturate at 255
// instead of wrapping.
uint8_t Byte(float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

struct Colour {
  float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }
Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }

// Fills an image from a shader of texture coordinates u, v in 0..1 (v upward).
template <typename Shade>
Rgb Paint(int size, Shade shade) {
  // Row y = 0 comes first. Sampling at (x + 0.5) / size keeps u and v strictly inside 0..1.
  Rgb out;
  out.reserve(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Colour c = shade((x + 0.5f) / size, (y + 0.5f) / size);
      out.push_back(Byte(c.r));
      out.push_back(Byte(c.g));
      out.push_back(Byte(c.b));
    }
  }
  return out;
}

// Distance (in cell units) to the nearest edge of a cell of a brick grid, and the cell's id.
struct Cell {
  float edge;
  int column, row;
};

// The edge distance is divided by columns or rows, which turns it into a fraction of the whole
// image, so thresholds mean the same width in any grid. For example, with 2 columns and u = 0.3 in
// row 0: fx = 0.6, column = 0, ex = min(0.6, 0.4) / 2 = 0.2. The column is wrapped so that a
// shifted brick crossing the right border keeps the id of its left part, and its tone stays
// continuous across the seam.
Cell BrickCell(float u, float v, int columns, int rows, float offset) {
  const float fy = v * rows;
  const int row = static_cast<int>(std::floor(fy));
  const float fx = u * columns + (row & 1) * offset;
  const int column = static_cast<int>(std::floor(fx));
  const float ex = std::min(fx - column, column + 1 - fx) / columns;
  const float ey = std::min(fy - row, row + 1 - fy) / rows;
  return {std::min(ex, ey), Wrap(column, columns), row};
}

}  // namespace

Rgb MakeStoneBlocks(int size) {
  return Paint(size, [](float u, float v) {
    const Cell cell = BrickCell(u, v, 2, 4, 0.5f);
    const float grain = Fractal(u, v, 8, 5, 11);
    // The mortar width varies between 0.012 and 0.018 of the image. The bevel then ramps the face
    // from dark to full over the next 0.03.
    const float mortar = 0.012f + 0.006f * TileNoise(u, v, 16, 5);
    if (cell.edge < mortar) {
      const float m = 150 + grain * 40;
      return Colour{m, m * 0.96f, m * 0.88f};
    }
    const float tone = LatticeValue(cell.column, cell.row, 3);
    Colour base = Mix(Colour{128, 118, 104}, Colour{168, 156, 136}, tone);
    // Worn edges darken, the face is speckled and pitted.
    const float bevel = Clamp01((cell.edge - mortar) / 0.03f);
    // Pits appear only where the noise exceeds 0.68, and reach full depth at about 0.85.
    const float pits = Clamp01((Fractal(u, v, 32, 2, 17) - 0.68f) * 6);
    base = Scale(base, (0.62f + 0.38f * bevel) * (0.75f + 0.5f * grain) * (1 - 0.35f * pits));
    return base;
  });
}

Rgb MakeMetalPlates(int size) {
  return Paint(size, [](float u, float v) {
    const Cell cell = BrickCell(u, v, 2, 2, 0.0f);
    // Scaling u by 0.05 against a period of 64 leaves about 3 cells along u and 64 along v, so the
    // streaks run long in the u direction.
    const float streak = Fractal(u * 0.05f, v, 64, 3, 23);
    const float dirt = Fractal(u, v, 4, 4, 29);
    Colour c = Scale(Colour{120, 126, 134}, 0.8f + 0.35f * streak + 0.2f * (dirt - 0.5f));
    // Rust gathers in patches and along the seams.
    const float rust = Clamp01((dirt - 0.58f) * 5 + (cell.edge < 0.03f ? 0.4f : 0));
    c = Mix(c, Colour{120, 62, 30}, rust * (0.6f + 0.4f * Fractal(u, v, 32, 2, 31)));
    // The seam test returns before the lip and rivet steps, so seams are drawn over them.
    if (cell.edge < 0.006f) return Colour{40, 40, 44};
    if (cell.edge < 0.014f) c = Scale(c, 1.25f);  // the lit lip of each plate
    // Rivets near each corner of a plate.
    const float cu = u * 2 - std::floor(u * 2), cv = v * 2 - std::floor(v * 2);
    const float ru = std::min(cu, 1 - cu), rv = std::min(cv, 1 - cv);
    const float d = std::hypot(ru - 0.07f, rv - 0.07f);
    if (d < 0.03f) c = Scale(Colour{170, 170, 176}, 1.1f - d * 12);
    else if (d < 0.04f) c = Scale(c, 0.55f);
    return c;
  });
}

Rgb MakeWoodBoards(int size) {
  return Paint(size, [](float u, float v) {
    const int boards = 4;
    const float fy = v * boards;
    const int board = static_cast<int>(std::floor(fy));
    const float across = fy - board;
    // Gaps of 0.035 board widths at each side of a board are dark.
    if (across < 0.035f || across > 0.965f) return Colour{38, 24, 14};
    // Each board starts at its own place along its length.
    const float shift = LatticeValue(board, 0, 41);
    const float warp = Fractal(u + shift, v, 4, 3, 43) * 6;
    const float rings = std::sin((across * 3 + warp + shift * 9) * 2 * kPi * 2.0f) * 0.5f + 0.5f;
    const float fibre = Fractal(u * 0.125f + shift, v, 128, 2, 47);
    Colour c = Mix(Colour{120, 72, 38}, Colour{172, 116, 66}, rings * 0.55f + fibre * 0.45f);
    c = Scale(c, 0.8f + 0.35f * LatticeValue(board, 1, 53));
    // One knot per board.
    const float ku = u - std::floor(u) - LatticeValue(board, 2, 59);
    const float kd = std::hypot(std::min(std::fabs(ku), 1 - std::fabs(ku)) * 4, (across - 0.5f) * 1.2f);
    if (kd < 0.12f) c = Scale(c, 0.45f + kd * 3);
    return c;
  });
}

Rgb MakeFloorTiles(int size) {
  return Paint(size, [](float u, float v) {
    const Cell cell = BrickCell(u, v, 4, 4, 0.0f);
    const float grain = Fractal(u, v, 16, 4, 61);
    if (cell.edge < 0.008f) return Scale(Colour{96, 86, 74}, 0.85f + 0.3f * grain);
    // Fired clay: every tile its own shade, with a soft sheen towards one corner.
    const float tone = LatticeValue(cell.column, cell.row, 67);
    Colour c = Mix(Colour{150, 78, 50}, Colour{192, 116, 74}, tone);
    c = Scale(c, 0.84f + 0.26f * grain);
    // fu and fv are the position within one tile. The sheen peaks at (0.3, 0.7) with +10% and
    // fades to none at distance 0.5.
    const float fu = u * 4 - std::floor(u * 4), fv = v * 4 - std::floor(v * 4);
    c = Scale(c, 1.0f + 0.1f * Clamp01(1 - std::hypot(fu - 0.3f, fv - 0.7f) * 2));
    const float wear = Clamp01((Fractal(u, v, 8, 3, 69) - 0.6f) * 4);
    return Mix(c, Colour{120, 104, 90}, wear * 0.5f);
  });
}

Rgb MakePlaster(int size) {
  return Paint(size, [](float u, float v) {
    const float blotch = Fractal(u, v, 4, 4, 71);
    const float trowel = Fractal(u, v, 16, 3, 73);
    const float grain = TileNoise(u, v, 128, 75);
    // Hairline cracks where a coarse noise crosses its middle value.
    const float cracks =
        Clamp01(1 - std::fabs(Fractal(u, v, 6, 4, 79) - 0.5f) * 90) * Clamp01((Fractal(u, v, 3, 2, 83) - 0.45f) * 4);
    Colour c = Mix(Colour{170, 156, 132}, Colour{220, 208, 184}, blotch);
    return Scale(c, (0.86f + 0.12f * trowel + 0.08f * grain) * (1 - 0.25f * cracks));
  });
}

Rgb MakeWater(int size) {
  return Paint(size, [](float u, float v) {
    float ripple = 0;
    // The wave frequencies are integers, so each sine repeats across 0..1 and the image tiles. The
    // four sines sum to -4..4, and dividing by 8 then adding 0.5 maps that to 0..1.
    const int waves[4][2] = {{3, 1}, {-2, 3}, {1, -4}, {5, 2}};
    const float warp = Fractal(u, v, 4, 2, 83) * 2;
    for (const auto& w : waves) ripple += std::sin(2 * kPi * (w[0] * u + w[1] * v) + warp * 3);
    ripple = ripple / 8 + 0.5f;
    const float glint = Clamp01((ripple - 0.8f) * 6);
    Colour c = Mix(Colour{14, 54, 92}, Colour{40, 120, 160}, ripple);
    return Mix(c, Colour{200, 230, 240}, glint * 0.7f);
  });
}

Rgb MakeLava(int size) {
  return Paint(size, [](float u, float v) {
    const float n = Fractal(u, v, 4, 5, 89);
    // Cracks peak where n is 0.5 and vanish 1/9 away. Squaring narrows the hot core.
    const float crack = Clamp01(1 - std::fabs(n - 0.5f) * 9);
    const float heat = crack * crack;
    Colour crust = Scale(Colour{54, 30, 24}, 0.6f + 0.8f * Fractal(u, v, 16, 3, 97));
    Colour glow = Mix(Colour{220, 60, 10}, Colour{255, 220, 90}, heat);
    return Mix(crust, glow, Clamp01(heat * 1.4f));
  });
}

Rgb MakeLightPanel(int size) {
  return Paint(size, [](float u, float v) {
    // edge is the distance to the nearest image border. A frame runs to 0.06 and a dark gap to
    // 0.08, then the panel brightens over the next 1/6.
    const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (edge < 0.06f) return Scale(Colour{90, 92, 100}, 0.8f + 0.4f * Fractal(u, v, 16, 2, 101));
    if (edge < 0.08f) return Colour{40, 40, 46};
    const float glow = Clamp01((edge - 0.08f) * 6);
    return Mix(Colour{190, 220, 245}, Colour{250, 252, 255}, glow);
  });
}

Rgb MakeDetailGrain(int size) {
  return Paint(size, [](float u, float v) {
    const float n = Fractal(u, v, 32, 3, 107) - 0.5f;
    const float g = 128 + n * 70;
    return Colour{g, g, g};
  });
}

Rgb MakeSkyFace(int size, int face) {
  return Paint(size, [face](float u, float v) {
    const Colour zenith{52, 98, 178}, horizon{186, 206, 226}, ground{58, 60, 54};
    // Face 2 is ground and face 3 the top; every other face is treated as a side. For the sides,
    // pow(v, 0.6) turns the horizon colour toward the zenith quickly. Side clouds are squeezed
    // vertically by v * 0.5 and fade toward the horizon, reaching full amount from height 0.4.
    if (face == 2) return Scale(ground, 0.8f + 0.3f * Fractal(u, v, 8, 3, 113));
    // Side faces: v runs from the horizon (bottom) to the top; the top face is all sky.
    const float height = face == 3 ? 1.0f : v;
    Colour c = Mix(horizon, zenith, Clamp01(std::pow(height, 0.6f)));
    const float cloud = Clamp01((Fractal(u, face == 3 ? v : v * 0.5f, 4, 5, 127 + face) - 0.48f) * 3.5f);
    const float amount = face == 3 ? cloud : cloud * Clamp01(height * 2.5f);
    return Mix(c, Colour{244, 244, 248}, amount * 0.85f);
  });
}

Rgb MakeGorkSkin(int size) {
  return Paint(size, [](float u, float v) {
    const Cell scale = BrickCell(u, v, 16, 24, 0.5f);
    const float patches = Fractal(u, v, 4, 4, 131);
    Colour c = Mix(Colour{62, 104, 44}, Colour{118, 150, 64}, patches);
    if (scale.edge < 0.004f) c = Scale(c, 0.6f);
    return Scale(c, 0.85f + 0.3f * TileNoise(u, v, 64, 137));
  });
}

Rgb MakeGorkFace(int size) {
  const Rgb skin = MakeGorkSkin(size);
  Rgb out = skin;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // This uses the same layout as Paint: texel (x, y) starts at (y * size + x) * 3.
      uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 3];
      // Two eyes above a wide mouth, centred on the image.
      for (float eye : {0.38f, 0.62f}) {
        // Multiplying by 1.3 makes the eyes ellipses narrower in v. Each eye has a bright core out
        // to 0.075 and a dark rim out to 0.095.
        const float d = std::hypot(u - eye, (v - 0.62f) * 1.3f);
        if (d < 0.075f) {
          const float core = Clamp01(1 - d / 0.075f);
          p[0] = Byte(200 + 55 * core);
          p[1] = Byte(170 + 80 * core);
          p[2] = Byte(20 + 60 * core);
        } else if (d < 0.095f) {
          p[0] = p[1] = p[2] = 20;
        }
      }
      // The mouth follows the curve v = 0.32 + 0.08 * ((u - 0.5) * 2.5)^2, with half-width 0.22 in
      // u. Teeth are drawn only above the curve's centre line, in stripes taking 0.7 of each 1/20
      // period of u.
      const float mouth = std::fabs(v - 0.32f - 0.08f * std::pow((u - 0.5f) * 2.5f, 2.0f));
      if (std::fabs(u - 0.5f) < 0.22f && mouth < 0.025f) {
        const bool tooth = std::fmod(u * 40, 2.0f) < 0.7f && v > 0.32f;
        p[0] = tooth ? 230 : 50;
        p[1] = tooth ? 226 : 14;
        p[2] = tooth ? 200 : 12;
      }
    }
  }
  return out;
}

}  // namespace materials
