// The images of the menu, the loading screen, the message panel and the HUD, the two cloud
// layers of the sky and the flare: dark blue panels with light frames, soft gradients and the
// program's name in block letters. Everything is computed, so every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/content_step.h"
#include "tools/lib/image_writers.h"

namespace {

struct Colour {
  float r, g, b, a;
};

Colour Mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// An image drawn with y from the top; written bottom row first as TGA files store it.
class Canvas {
public:
  Canvas(int width, int height, Colour fill) : width_(width), height_(height), pixels_(width * height, fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Colour& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  template <typename F>
  void Fill(F colourAt) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) at(x, y) = colourAt(x, y);
  }
  void Blend(int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Colour& p = at(x, y);
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    p = {p.r + (c.r - p.r) * a, p.g + (c.g - p.g) * a, p.b + (c.b - p.b) * a, std::max(p.a, a)};
  }
  void Rect(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, c, 1.0f);
  }
  // A frame of the given thickness just inside the rectangle.
  void Frame(int x0, int y0, int x1, int y1, int thickness, Colour c) {
    Rect(x0, y0, x1, y0 + thickness, c);
    Rect(x0, y1 - thickness, x1, y1, c);
    Rect(x0, y0 + thickness, x0 + thickness, y1 - thickness, c);
    Rect(x1 - thickness, y0 + thickness, x1, y1 - thickness, c);
  }

  bool Write(const std::string& path, int channels) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width_) * height_ * channels);
    for (int y = height_ - 1; y >= 0; --y)
      for (int x = 0; x < width_; ++x) {
        const Colour& c = pixels_[static_cast<size_t>(y) * width_ + x];
        const float values[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < channels; ++k)
          bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(values[k], 0.0f, 1.0f) * 255.0f)));
      }
    if (!WriteTga(path, width_, height_, channels, bytes.data(), false)) {
      fprintf(stderr, "game menu: cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  }

private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

// Deterministic value noise in 0..1, smooth between lattice points.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Noise that tiles every period lattice cells, so sky layers repeat without a seam.
float TiledNoise(float x, float y, int period, int seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto h = [&](int a, int b) { return Hash(((a % period) + period) % period, ((b % period) + period) % period, seed); };
  const float top = h(ix, iy) * (1 - fx) + h(ix + 1, iy) * fx;
  const float bottom = h(ix, iy + 1) * (1 - fx) + h(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

float Clouds(float u, float v, int seed) {  // u, v in 0..1
  float sum = 0, weight = 0, amplitude = 1;
  for (int octave = 0, period = 4; octave < 5; ++octave, period *= 2, amplitude *= 0.5f) {
    sum += amplitude * TiledNoise(u * period, v * period, period, seed + octave);
    weight += amplitude;
  }
  return sum / weight;
}

// Block letters, five columns by seven rows, for the program's name and the panel's button.
// clang-format off
const char* Glyph(char c) {
  switch (c) {
    case 'B': return "11110" "10001" "10001" "11110" "10001" "10001" "11110";
    case 'R': return "11110" "10001" "10001" "11110" "10100" "10010" "10001";
    case 'I': return "01110" "00100" "00100" "00100" "00100" "00100" "01110";
    case 'V': return "10001" "10001" "10001" "10001" "01010" "01010" "00100";
    case 'A': return "01110" "10001" "10001" "11111" "10001" "10001" "10001";
    case 'N': return "10001" "11001" "10101" "10011" "10001" "10001" "10001";
    case 'O': return "01110" "10001" "10001" "10001" "10001" "10001" "01110";
    case 'K': return "10001" "10010" "10100" "11000" "10100" "10010" "10001";
    default: return "00000" "00000" "00000" "00000" "00000" "00000" "00000";
  }
}
// clang-format on

// Text in block letters of cell x cell pixels, centred on (cx, cy), with a soft shadow.
void BlockText(Canvas& canvas, const std::string& text, int cx, int cy, int cell, Colour top, Colour bottom,
               Colour shadow) {
  const int advance = 6 * cell;
  const int width = static_cast<int>(text.size()) * advance - cell;
  const int x0 = cx - width / 2, y0 = cy - 7 * cell / 2;
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? std::max(1, cell / 3) : 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const char* glyph = Glyph(text[i]);
      for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column) {
          if (glyph[row * 5 + column] != '1') continue;
          const int px = x0 + static_cast<int>(i) * advance + column * cell + offset;
          const int py = y0 + row * cell + offset;
          for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
              const Colour c = pass == 0 ? shadow : Mix(top, bottom, static_cast<float>(row * cell + y) / (7 * cell));
              canvas.Blend(px + x, py + y, c, 1.0f);
            }
        }
    }
  }
}

const Colour kNight = {0.02f, 0.04f, 0.10f, 1.0f};
const Colour kBlack = {0.0f, 0.0f, 0.0f, 1.0f};
const Colour kIce = {0.55f, 0.85f, 1.0f, 1.0f};
const Colour kDeepBlue = {0.05f, 0.25f, 0.55f, 1.0f};
const Colour kShadow = {0.0f, 0.0f, 0.0f, 0.7f};

// The menu's background: a night-blue glow at the top that fades to black by the middle of
// the screen (the buttons sit on black), the name, a thin rule under it and a frame round the
// edge. 512 rows stretched over the screen's 768.
Canvas MenuBackground() {
  Canvas c(512, 512, kBlack);
  c.Fill([](int x, int y) {
    const float down = static_cast<float>(y) / 250.0f;
    const float side = std::fabs(x - 256.0f) / 256.0f;
    const float glow = std::pow(std::max(0.0f, 1.0f - down), 1.6f) * (1.0f - 0.5f * side * side);
    return Mix(kBlack, Colour{0.06f, 0.12f, 0.28f, 1.0f}, glow);
  });
  // The name stays above the credits, which start 150 units down the screen (100 rows here).
  BlockText(c, "BRIVAN", 256, 46, 6, Colour{0.85f, 0.95f, 1.0f, 1.0f}, Colour{0.2f, 0.55f, 0.95f, 1.0f}, kShadow);
  for (int x = 96; x < 416; ++x) {
    const float fade = 1.0f - std::fabs(x - 256.0f) / 160.0f;
    c.Blend(x, 82, kIce, fade * 0.8f);
    c.Blend(x, 83, kDeepBlue, fade * 0.6f);
  }
  c.Frame(6, 6, 506, 506, 2, Colour{0.12f, 0.25f, 0.45f, 1.0f});
  return c;
}

// The loading picture: the name over a deep blue glow rising from the bottom, where the bar is.
Canvas LoadScreen() {
  Canvas c(512, 512, kBlack);
  c.Fill([](int x, int y) {
    const float dx = (x - 256.0f) / 300.0f, dy = (y - 330.0f) / 260.0f;
    const float glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    const float floor = std::pow(static_cast<float>(y) / 511.0f, 3.0f);
    return Mix(kNight, Colour{0.08f, 0.22f, 0.45f, 1.0f}, glow * 0.8f + floor * 0.5f);
  });
  BlockText(c, "BRIVAN", 256, 220, 10, Colour{0.9f, 0.97f, 1.0f, 1.0f}, Colour{0.25f, 0.6f, 1.0f, 1.0f}, kShadow);
  c.Frame(6, 6, 506, 506, 2, Colour{0.15f, 0.3f, 0.5f, 1.0f});
  return c;
}

// The bar's frame: a dark trough with a light rim.
Canvas LoadBack() {
  Canvas c(256, 16, Colour{0.03f, 0.05f, 0.09f, 1.0f});
  c.Frame(0, 0, 256, 16, 2, Colour{0.45f, 0.65f, 0.85f, 1.0f});
  return c;
}

// The bar's fill: cyan to blue along its length, brighter along its top edge.
Canvas LoadBar() {
  Canvas c(256, 8, kBlack);
  c.Fill([](int x, int y) {
    const Colour along = Mix(Colour{0.2f, 0.9f, 1.0f, 1.0f}, Colour{0.1f, 0.35f, 0.95f, 1.0f}, x / 255.0f);
    return Mix(along, Colour{1.0f, 1.0f, 1.0f, 1.0f}, y < 2 ? 0.35f : 0.0f);
  });
  return c;
}

// A button face: light (the menu tints it blue), brighter at the top, with a frame.
Canvas ButtonFace(int width, int height) {
  Canvas c(width, height, kBlack);
  c.Fill([&](int, int y) {
    return Mix(Colour{1.0f, 1.0f, 1.0f, 1.0f}, Colour{0.55f, 0.6f, 0.7f, 1.0f}, static_cast<float>(y) / (height - 1));
  });
  c.Frame(0, 0, width, height, 2, Colour{0.25f, 0.3f, 0.4f, 1.0f});
  c.Frame(2, 2, width - 2, height - 2, 1, Colour{1.0f, 1.0f, 1.0f, 0.8f});
  return c;
}

// The mouse-over glow: white, opaque along the middle and fading to clear at the edges.
Canvas ButtonGlow(int width, int height) {
  Canvas c(width, height, Colour{1.0f, 1.0f, 1.0f, 0.0f});
  c.Fill([&](int x, int y) {
    const float dx = std::fabs(x - (width - 1) / 2.0f) / (width / 2.0f);
    const float dy = std::fabs(y - (height - 1) / 2.0f) / (height / 2.0f);
    const float a = std::clamp(1.0f - std::max(dx * dx, dy * dy), 0.0f, 1.0f);
    return Colour{1.0f, 1.0f, 1.0f, 0.3f + 0.7f * a};
  });
  return c;
}

Canvas OkayButton(bool glow) {
  Canvas c = glow ? ButtonGlow(64, 32) : ButtonFace(64, 32);
  if (!glow)
    BlockText(c, "OK", 32, 16, 2, Colour{0.05f, 0.15f, 0.35f, 1.0f}, kDeepBlue, Colour{1.0f, 1.0f, 1.0f, 0.5f});
  return c;
}

// The message panel: a pale gradient with a darker frame (drawn translucent and tinted).
Canvas Title() {
  Canvas c(128, 64, kBlack);
  c.Fill([](int, int y) {
    return Mix(Colour{0.95f, 0.97f, 1.0f, 1.0f}, Colour{0.72f, 0.78f, 0.88f, 1.0f}, y / 63.0f);
  });
  c.Frame(0, 0, 128, 64, 2, Colour{0.3f, 0.38f, 0.5f, 1.0f});
  return c;
}

Canvas EditField() {
  Canvas c(256, 32, Colour{0.97f, 0.98f, 1.0f, 1.0f});
  c.Rect(0, 0, 256, 3, Colour{0.8f, 0.84f, 0.9f, 1.0f});  // an inset shade under the top edge
  c.Frame(0, 0, 256, 32, 2, Colour{0.2f, 0.3f, 0.45f, 1.0f});
  return c;
}

// A character sheet: 16 x 16 cells with a faint grid, the letters the name uses in the first
// cells. Loaded by the scene and the menu; no text is drawn from it.
Canvas FontSheet(Colour ink) {
  Canvas c(256, 256, Colour{0.0f, 0.0f, 0.0f, 0.0f});
  for (int i = 0; i < 16; ++i) {
    c.Rect(i * 16, 0, i * 16 + 1, 256, Colour{ink.r, ink.g, ink.b, 0.15f});
    c.Rect(0, i * 16, 256, i * 16 + 1, Colour{ink.r, ink.g, ink.b, 0.15f});
  }
  const std::string letters = "BRIVANOK";
  for (size_t i = 0; i < letters.size(); ++i) {
    BlockText(c, std::string(1, letters[i]), static_cast<int>(i) * 16 + 8, 8, 2, ink, ink, Colour{0, 0, 0, 0});
  }
  return c;
}

// The crosshair: four ticks round a gap and a centre dot, white with a dark rim, clear elsewhere.
Canvas Crosshair() {
  Canvas c(32, 32, Colour{1.0f, 1.0f, 1.0f, 0.0f});
  auto inside = [](int x, int y) {
    const bool vertical = (x == 15 || x == 16) && ((y >= 4 && y <= 11) || (y >= 20 && y <= 27));
    const bool horizontal = (y == 15 || y == 16) && ((x >= 4 && x <= 11) || (x >= 20 && x <= 27));
    const bool dot = (x == 15 || x == 16) && (y == 15 || y == 16);
    return vertical || horizontal || dot;
  };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (inside(x, y)) {
        c.at(x, y) = {1.0f, 1.0f, 1.0f, 1.0f};
      } else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)) {
        c.at(x, y) = {0.1f, 0.1f, 0.1f, 0.6f};
      }
    }
  return c;
}

Canvas Sky(int seed, Colour low, Colour high, float cover) {
  Canvas c(256, 256, kBlack);
  c.Fill([&](int x, int y) {
    const float n = Clouds(x / 256.0f, y / 256.0f, seed);
    const float cloud = std::clamp((n - (1.0f - cover)) / cover * 1.8f, 0.0f, 1.0f);
    return Mix(low, high, cloud);
  });
  return c;
}

// A round flare for additive drawing: black is clear, white-hot in the middle, warm at the rim.
Canvas Flare() {
  Canvas c(64, 64, kBlack);
  c.Fill([](int x, int y) {
    const float dx = (x - 31.5f) / 32.0f, dy = (y - 31.5f) / 32.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float core = std::pow(std::max(0.0f, 1.0f - r), 2.5f);
    const float halo = std::max(0.0f, 1.0f - r) * 0.35f;
    return Colour{core + halo, core * 0.95f + halo * 0.7f, core * 0.8f + halo * 0.35f, 1.0f};
  });
  return c;
}

bool BuildGameMenu(const std::string& base) {
  struct Entry {
    const char* name;
    Canvas image;
    int channels;
  };
  const Entry entries[] = {
      {"menu/menuback2", MenuBackground(), 3},
      {"menu/loadscreen", LoadScreen(), 3},
      {"menu/load_back", LoadBack(), 3},
      {"menu/load_bar", LoadBar(), 3},
      {"menu/button", ButtonFace(128, 32), 3},
      {"menu/button_mo", ButtonGlow(128, 32), 4},
      {"menu/okay", OkayButton(false), 3},
      {"menu/okay_mo", OkayButton(true), 4},
      {"menu/title", Title(), 3},
      {"menu/edit", EditField(), 3},
      {"menu/font", FontSheet(Colour{1.0f, 1.0f, 1.0f, 1.0f}), 4},
      {"menu/font2", FontSheet(Colour{0.55f, 0.85f, 1.0f, 1.0f}), 4},
      {"hud/crosshair", Crosshair(), 4},
      {"sky/sky0", Sky(11, Colour{0.25f, 0.42f, 0.7f, 1.0f}, Colour{0.85f, 0.9f, 0.97f, 1.0f}, 0.55f), 3},
      {"sky/sky", Sky(29, Colour{0.0f, 0.0f, 0.0f, 1.0f}, Colour{1.0f, 1.0f, 1.0f, 1.0f}, 0.4f), 3},
      {"textures/sfx/flare", Flare(), 3},
  };
  for (const Entry& entry : entries) {
    if (!entry.image.Write(base + "/" + entry.name + ".tga", entry.channels)) return false;
  }
  return true;
}

ContentStep step("game menu", 80, BuildGameMenu);

}  // namespace
