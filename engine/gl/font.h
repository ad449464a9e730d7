#pragma once
// Text from a font face file: at load every character code 0..127 is rendered through
// FreeType into one texture atlas of the font, and each printed line is then one vertex array
// of textured quads, drawn with one call. LoadTextFont and PrintText work in the virtual
// 1024 x 768 screen (sizes and positions in virtual units, y from the top); the Glyph
// functions in window pixels.
#include <cstdint>

#include "engine/math/vec3.h"

// Where one character sits in the atlas and how it is placed on a line, in pixels from the
// pen position on the baseline: its quad spans (left, bottom) to (left + width, bottom + rows),
// then the pen moves on by advance. Atlas coordinates: (s0, t0) is the bitmap's top left,
// (s1, t1) its bottom right.
struct GlyphCell {
  float left = 0.0f, bottom = 0.0f;
  float width = 0.0f, rows = 0.0f;
  float advance = 0.0f;
  float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f;
};

struct GlyphFont {
  float height = 0.0f;  // the size the face was rendered at
  uint32_t atlas = 0;   // the GL texture holding every glyph
  int atlasWidth = 0;   // its size in texels, powers of two
  int atlasHeight = 0;
  GlyphCell* glyphs = nullptr;  // 128 cells, one per character code; null until loaded
  int pixelSize = 0;            // the scaled size of LoadTextFont
};

constexpr int kGlyphCount = 128;

// Renders the face at h pixels. Throws std::runtime_error with the failing FreeType step
// ("FT_Init_FreeType failed", "FT_New_Face failed (...)", "FT_Load_Glyph failed",
// "FT_Get_Glyph failed"); whatever was created is released before the throw. Texels are
// luminance and alpha both equal to the glyph's coverage, 0 around each glyph, filtered
// linearly; a glyph is drawn in the current colour scaled by its coverage.
void InitGlyphFont(GlyphFont& font, const char* path, unsigned int h);
void CleanGlyphFont(GlyphFont& font);
int NextPowerOfTwo(int n);

// printf-style text, at most 255 characters; '\n' starts a line height / 0.63 further down.
// Bytes 128..255 have no glyph and draw nothing.
void PrintGlyphText(const GlyphFont& font, float x, float y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void PrintGlyphText3D(const GlyphFont& font, float x, float y, float z, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// 16 floats (GL order) that turn text towards the camera.
void BuildCameraFacingMatrix(float out[16]);

// The font at size virtual units (scaled by the screen's height).
void LoadTextFont(GlyphFont& font, const char* path, int size);
// Text at (x, y) of the virtual screen, y from the top; a null format draws nothing.
void PrintText(const GlyphFont& font, float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void PrintText3D(const GlyphFont& font, Vec3 position, const char* format, ...) __attribute__((format(printf, 3, 4)));
void UnloadTextFont(GlyphFont& font);
