#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl/font.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/core/timer.h"
#include "engine/gl/engine_view.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "platform/files.h"

namespace {

constexpr int kTextBufferSize = 256;  // 255 characters and the terminator
constexpr float kLineStepDivisor = 0.63f;

// Releases the FreeType library and face on every way out of InitGlyphFont.
struct FreeTypeSession {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeSession() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

struct GlyphHolder {
  FT_Glyph glyph = nullptr;
  ~GlyphHolder() {
    if (glyph) FT_Done_Glyph(glyph);
  }
};

// Coverage 0..255 of one texel of a glyph bitmap, whatever its pixel mode and row order.
uint8_t Coverage(const FT_Bitmap& bitmap, int row, int column) {
  const int pitch = bitmap.pitch;
  const unsigned char* line = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch
                                         : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - row) * -pitch;
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
      if (bitmap.num_grays > 1 && bitmap.num_grays != 256)
        return static_cast<uint8_t>(line[column] * 255 / (bitmap.num_grays - 1));
      return line[column];
    case FT_PIXEL_MODE_MONO: return (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
    default: return 0;  // no other mode comes from a normal render; draw nothing rather than garbage
  }
}

// One character as FreeType renders it: its coverage bitmap (rows from the top) and where it
// goes on a line.
struct GlyphBitmap {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> coverage;  // width x rows
};

GlyphBitmap RenderGlyph(FT_Face face, int c) {
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) throw std::runtime_error("FT_Load_Glyph failed");
  GlyphHolder holder;
  if (FT_Get_Glyph(face->glyph, &holder.glyph)) throw std::runtime_error("FT_Get_Glyph failed");
  // A glyph that cannot be rendered (no outline) keeps an empty bitmap.
  FT_Glyph_To_Bitmap(&holder.glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);

  GlyphBitmap glyph;
  glyph.advance = static_cast<int>(face->glyph->advance.x >> 6);
  if (holder.glyph->format != FT_GLYPH_FORMAT_BITMAP) return glyph;
  const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(holder.glyph);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  glyph.left = bitmapGlyph->left;
  glyph.top = bitmapGlyph->top;
  if (!bitmap.buffer) return glyph;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
  for (int row = 0; row < glyph.rows; ++row)
    for (int column = 0; column < glyph.width; ++column)
      glyph.coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.width) + static_cast<size_t>(column)] =
          Coverage(bitmap, row, column);
  return glyph;
}

// Each glyph gets a place in the atlas, left to right in shelves, with a texel of nothing
// between neighbours so that linear filtering at a glyph's edge reads no other glyph. The
// atlas is square or wider, its sides powers of two no larger than the driver takes; a glyph
// that does not fit is left out (placed false) and only moves the pen.
struct AtlasPlace {
  int x = 0, y = 0;
  bool placed = false;
};

constexpr int kAtlasGap = 1;

// Places the glyphs in an atlas atlasWidth wide and at most maxHeight high; the height used.
int PackShelves(const std::vector<GlyphBitmap>& glyphs, int atlasWidth, int maxHeight,
                std::vector<AtlasPlace>& places) {
  int x = kAtlasGap, y = kAtlasGap, shelfHeight = 0;
  for (size_t c = 0; c < glyphs.size(); ++c) {
    const GlyphBitmap& glyph = glyphs[c];
    places[c] = AtlasPlace();
    if (glyph.width == 0 || glyph.rows == 0 || glyph.width + 2 * kAtlasGap > atlasWidth) continue;
    if (x + glyph.width + kAtlasGap > atlasWidth) {
      x = kAtlasGap;
      y += shelfHeight + kAtlasGap;
      shelfHeight = 0;
    }
    if (y + glyph.rows + kAtlasGap > maxHeight) continue;
    places[c] = {x, y, true};
    x += glyph.width + kAtlasGap;
    if (glyph.rows > shelfHeight) shelfHeight = glyph.rows;
  }
  return y + shelfHeight + kAtlasGap;
}

bool PlacedAll(const std::vector<GlyphBitmap>& glyphs, const std::vector<AtlasPlace>& places) {
  for (size_t c = 0; c < glyphs.size(); ++c)
    if (!places[c].placed && glyphs[c].width > 0 && glyphs[c].rows > 0) return false;
  return true;
}

// Fills font's cells and atlas from the rendered glyphs.
void BuildAtlas(GlyphFont& font, const std::vector<GlyphBitmap>& glyphs) {
  GLint driverLimit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverLimit);
  int maxSize = 1 << 14;
  if (driverLimit >= 64 && driverLimit < maxSize) maxSize = driverLimit;
  std::vector<AtlasPlace> places(glyphs.size());
  int atlasWidth = 64;
  int usedHeight = PackShelves(glyphs, atlasWidth, maxSize, places);
  while ((!PlacedAll(glyphs, places) || usedHeight > atlasWidth) && atlasWidth < maxSize) {
    atlasWidth *= 2;
    usedHeight = PackShelves(glyphs, atlasWidth, maxSize, places);
  }
  const int atlasHeight = NextPowerOfTwo(usedHeight < maxSize ? usedHeight : maxSize);

  std::vector<uint8_t> texels(static_cast<size_t>(atlasWidth) * static_cast<size_t>(atlasHeight) * 2u, 0);
  for (size_t c = 0; c < glyphs.size(); ++c) {
    const GlyphBitmap& glyph = glyphs[c];
    GlyphCell& cell = font.glyphs[c];
    cell.advance = static_cast<float>(glyph.advance);
    if (!places[c].placed) continue;  // advances, draws nothing
    cell.left = static_cast<float>(glyph.left);
    cell.bottom = static_cast<float>(glyph.top - glyph.rows);
    cell.width = static_cast<float>(glyph.width);
    cell.rows = static_cast<float>(glyph.rows);
    cell.s0 = static_cast<float>(places[c].x) / static_cast<float>(atlasWidth);
    cell.t0 = static_cast<float>(places[c].y) / static_cast<float>(atlasHeight);
    cell.s1 = static_cast<float>(places[c].x + glyph.width) / static_cast<float>(atlasWidth);
    cell.t1 = static_cast<float>(places[c].y + glyph.rows) / static_cast<float>(atlasHeight);
    for (int row = 0; row < glyph.rows; ++row) {
      uint8_t* texel = &texels[(static_cast<size_t>(places[c].y + row) * static_cast<size_t>(atlasWidth) +
                                static_cast<size_t>(places[c].x)) *
                               2u];
      const uint8_t* source = &glyph.coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.width)];
      for (int column = 0; column < glyph.width; ++column, texel += 2) texel[0] = texel[1] = source[column];
    }
  }

  font.atlasWidth = atlasWidth;
  font.atlasHeight = atlasHeight;
  glGenTextures(1, &font.atlas);
  glBindTexture(GL_TEXTURE_2D, font.atlas);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows of two-byte texels: read them tightly, not 4-aligned.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasWidth, atlasHeight, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
               texels.data());
  glPopClientAttrib();
  // The atlas was bound round the GL state owner.
  ResyncGlState();
}

// Formats into a 256-byte buffer; a null format gives the empty text.
void FormatText(char (&buffer)[kTextBufferSize], const char* format, va_list args) {
  buffer[0] = 0;
  if (format) vsnprintf(buffer, sizeof buffer, format, args);
}

// One line's quads, four vertices a glyph of texture s, t then position x, y; filled anew
// for every line, so text never allocates.
constexpr int kFloatsPerVertex = 4;
float gLineVertices[kTextBufferSize * 4 * kFloatsPerVertex];

// Draws one line's glyphs with the pen starting at the origin of the current modelview, as
// one array of quads. Bytes without a glyph (128..255) are left out; glyphs without a bitmap
// (the space) only move the pen.
void DrawLine(const GlyphFont& font, const char* line, size_t length) {
  float* vertex = gLineVertices;
  float pen = 0.0f;
  GLsizei quads = 0;
  for (size_t i = 0; i < length && quads < kTextBufferSize; ++i) {
    const unsigned char byte = static_cast<unsigned char>(line[i]);
    if (byte >= kGlyphCount) continue;
    const GlyphCell& cell = font.glyphs[byte];
    if (cell.width > 0.0f) {
      const float x0 = pen + cell.left, x1 = x0 + cell.width;
      const float y0 = cell.bottom, y1 = y0 + cell.rows;
      const float corners[4][kFloatsPerVertex] = {{cell.s0, cell.t0, x0, y1},
                                                  {cell.s0, cell.t1, x0, y0},
                                                  {cell.s1, cell.t1, x1, y0},
                                                  {cell.s1, cell.t0, x1, y1}};
      memcpy(vertex, corners, sizeof corners);
      vertex += 4 * kFloatsPerVertex;
      ++quads;
    }
    pen += cell.advance;
  }
  if (quads == 0) return;
  constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
  glTexCoordPointer(2, GL_FLOAT, stride, gLineVertices);
  glVertexPointer(2, GL_FLOAT, stride, gLineVertices + 2);
  glDrawArrays(GL_QUADS, 0, quads * 4);
}

// The client arrays DrawLine reads, switched on for one text and off after it: texture
// coordinates on unit 0 and positions. Every other draw leaves its own arrays off.
void BeginLineArrays() {
  SetGlTexCoordArray(0, true);
  SetGlVertexArray(true);
}

void EndLineArrays() {
  SetGlTexCoordArray(0, false);
  SetGlVertexArray(false);
}

// Calls visit(line index, start, length) for every line of the text; the text after the
// last '\n' is always one more line.
template <typename Visit>
void ForEachLine(const char* text, Visit visit) {
  int index = 0;
  const char* start = text;
  for (;;) {
    const char* end = strchr(start, '\n');
    if (!end) {
      visit(index, start, strlen(start));
      return;
    }
    visit(index++, start, static_cast<size_t>(end - start));
    start = end + 1;
  }
}

// Glyphs are drawn from the font's atlas, blended over everything, unlit.
void SetGlyphState(const GlyphFont& font) {
  SetGlCap(GlCap::Lighting, false);
  SetGlTexturing(true);
  SetGlCap(GlCap::DepthTest, false);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BindGlTexture2D(font.atlas);
}

// Text in 2D, pixel for pixel over the viewport, each line placed at (x, y) and then moved by
// the modelview the caller had set. The enables are given back afterwards; the blend function
// and the atlas's binding stay.
void DrawScreenText(const GlyphFont& font, float x, float y, const char* text) {
  if (!font.glyphs) return;
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EnterGl2D(viewport[0], viewport[2], viewport[1], viewport[3]);
  const float lineStep = font.height / kLineStepDivisor;
  SetGlyphState(font);
  BeginLineArrays();
  ForEachLine(text, [&](int index, const char* line, size_t length) {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(x, y - static_cast<float>(index) * lineStep, 0.0f);
    glMultMatrixf(modelview);
    DrawLine(font, line, length);
    glPopMatrix();
  });
  EndLineArrays();
  LeaveGl2D();
}

void DrawWorldText(const GlyphFont& font, float x, float y, float z, const char* text) {
  if (!font.glyphs) return;
  const float lineStep = font.height / kLineStepDivisor;
  // No attributes are saved here: lighting stays off and blending on afterwards.
  SetGlyphState(font);
  BeginLineArrays();
  ForEachLine(text, [&](int index, const char* line, size_t length) {
    float facing[16];
    BuildCameraFacingMatrix(facing);
    glPushMatrix();
    glTranslatef(x, y, z);
    glMultMatrixf(facing);
    // Later lines stack below the first in the text's own plane instead of on top of it.
    glTranslatef(0.0f, -static_cast<float>(index) * lineStep, 0.0f);
    DrawLine(font, line, length);
    glPopMatrix();
  });
  EndLineArrays();
  SetGlCap(GlCap::DepthTest, true);
}

}  // namespace

int NextPowerOfTwo(int n) {
  int value = 1;
  while (value < n && value < (1 << 30)) value <<= 1;
  return value;
}

void InitGlyphFont(GlyphFont& font, const char* path, unsigned int h) {
  if (font.glyphs) CleanGlyphFont(font);
  font.height = static_cast<float>(h);

  FreeTypeSession session;
  if (FT_Init_FreeType(&session.library)) throw std::runtime_error("FT_Init_FreeType failed");
  // Faces made on Windows may differ from the name asked for in letter case.
  // Only a regular file: FreeType would wait for ever on a named pipe.
  if (!path || !platform::IsRegularFile(path) ||
      FT_New_Face(session.library, platform::ResolvePath(path).c_str(), 0, &session.face))
    throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
  // A size of 0 (no screen height configured) would leave FreeType without a size at all.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(h > 0 ? h : 1) * 64;
  FT_Set_Char_Size(session.face, size, size, 96, 96);

  std::vector<GlyphBitmap> glyphs;
  glyphs.reserve(kGlyphCount);
  for (int c = 0; c < kGlyphCount; ++c) glyphs.push_back(RenderGlyph(session.face, c));
  font.glyphs = new GlyphCell[kGlyphCount]();
  BuildAtlas(font, glyphs);
}

void CleanGlyphFont(GlyphFont& font) {
  if (font.atlas) {
    glDeleteTextures(1, &font.atlas);
    ForgetGlTexture(font.atlas);
  }
  delete[] font.glyphs;
  font.glyphs = nullptr;
  font.atlas = 0;
  font.atlasWidth = font.atlasHeight = 0;
}

void PrintGlyphText(const GlyphFont& font, float x, float y, const char* format, ...) {
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(text, format, args);
  va_end(args);
  DrawScreenText(font, x, y, text);
}

void PrintGlyphText3D(const GlyphFont& font, float x, float y, float z, const char* format, ...) {
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(text, format, args);
  va_end(args);
  DrawWorldText(font, x, y, z, text);
}

void BuildCameraFacingMatrix(float out[16]) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const Vec3 view = gEngineView.viewPoint;
  const float facing[16] = {m[0],    m[4],    m[8],    0.0f, -m[1], -m[5], -m[9], 0.0f,
                            -view.x, -view.y, -view.z, 0.0f, 0.0f,  0.0f,  0.0f,  1.0f};
  memcpy(out, facing, sizeof facing);
}

void LoadTextFont(GlyphFont& font, const char* path, int size) {
  const int pixelSize = static_cast<int>(GetScreenScaleY() * static_cast<float>(size));
  InitGlyphFont(font, path, static_cast<unsigned int>(pixelSize > 0 ? pixelSize : 0));
  font.pixelSize = pixelSize;
}

void PrintText(const GlyphFont& font, float x, float y, const char* format, ...) {
  if (!format) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(text, format, args);
  va_end(args);
  const float windowX = x * GetScreenScaleX();
  const float windowY = static_cast<float>(GetClientHeight() - font.pixelSize) - y * GetScreenScaleY();
  DrawScreenText(font, windowX, windowY, text);
}

void PrintText3D(const GlyphFont& font, Vec3 position, const char* format, ...) {
  if (!format) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(text, format, args);
  va_end(args);
  DrawWorldText(font, position.x, position.y, position.z, text);
}

void UnloadTextFont(GlyphFont& font) { CleanGlyphFont(font); }
