/*
 * Turns a FreeType face into one texture and one display list per character code below
 * kGlyphCount, then draws formatted text with them, either in pixels over the viewport or in the
 * world facing the camera. InitGlyphFont renders each code and uploads its coverage as
 * luminance-alpha. It then compiles a list that draws the glyph's quad and afterwards translates
 * by its advance, so calling a line's lists in order walks the pen across. The print functions
 * format into a 256-byte buffer, split the text on '\n' and call each line's lists with the font's
 * list base set. A font needs a current GL context; CleanGlyphFont, or a new InitGlyphFont,
 * releases its lists and textures.
 */
#include "engine/font.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/timer.h"
#include "game/camera.h"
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

// FT_Glyph_To_Bitmap with its last argument 1 replaces the outline glyph in place, so the holder
// then frees the bitmap glyph instead.
struct GlyphHolder {
  FT_Glyph glyph = nullptr;
  ~GlyphHolder() {
    if (glyph) FT_Done_Glyph(glyph);
  }
};

// Coverage 0..255 of one texel of a glyph bitmap, whatever its pixel mode and row order.
uint8_t Coverage(const FT_Bitmap& bitmap, int row, int column) {
  const int pitch = bitmap.pitch;
  // A negative pitch means the rows are stored bottom up, so row 0 (the top) is the last one in
  // memory.
  const unsigned char* line = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch
                                         : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - row) * -pitch;
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
      // Scales other grey depths to 0..255: with 16 greys, 15 becomes 15 * 255 / 15 = 255.
      if (bitmap.num_grays > 1 && bitmap.num_grays != 256) return static_cast<uint8_t>(line[column] * 255 / (bitmap.num_grays - 1));
      return line[column];
    case FT_PIXEL_MODE_MONO:
      // One bit a texel, most significant bit first: column 10 reads bit 0x20 of byte 1.
      return (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
    default:
      return 0;  // no other mode comes from a normal render; draw nothing rather than garbage
  }
}

// Fills textures[c] and compiles list listBase + c for character c; throws when FreeType cannot
// load the glyph, and the holder frees the glyph on the way out.
void MakeGlyphList(FT_Face face, int c, uint32_t listBase, const uint32_t* textures) {
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) throw std::runtime_error("FT_Load_Glyph failed");
  GlyphHolder holder;
  if (FT_Get_Glyph(face->glyph, &holder.glyph)) throw std::runtime_error("FT_Get_Glyph failed");
  // A glyph that cannot be rendered (no outline) keeps an empty bitmap.
  FT_Glyph_To_Bitmap(&holder.glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);

  int width = 0, rows = 0, left = 0, top = 0;
  const FT_Bitmap* bitmap = nullptr;
  if (holder.glyph->format == FT_GLYPH_FORMAT_BITMAP) {
    const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(holder.glyph);
    bitmap = &bitmapGlyph->bitmap;
    width = static_cast<int>(bitmap->width);
    rows = static_cast<int>(bitmap->rows);
    left = bitmapGlyph->left;
    top = bitmapGlyph->top;
    // A bitmap without a buffer counts as empty, so the copy loop below runs no rows.
    if (!bitmap->buffer) width = rows = 0;
  }

  // Texture sides are powers of two; an empty glyph gets a 1 x 1 texture of zeros, because
  // NextPowerOfTwo(0) is 1.
  const int textureWidth = NextPowerOfTwo(width);
  const int textureHeight = NextPowerOfTwo(rows);
  std::vector<uint8_t> texels(static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight) * 2u, 0);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < width; ++column) {
      const uint8_t value = Coverage(*bitmap, row, column);
      uint8_t* texel = &texels[(static_cast<size_t>(row) * static_cast<size_t>(textureWidth) + static_cast<size_t>(column)) * 2u];
      // Luminance and alpha both take the coverage, so the glyph is white at that opacity.
      texel[0] = value;
      texel[1] = value;
    }
  }

  glBindTexture(GL_TEXTURE_2D, textures[c]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows of a one-texel-wide glyph are 2 bytes: read them tightly, not 4-aligned.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
               texels.data());
  glPopClientAttrib();

  // Texture coordinates cover only the glyph's part of the padded texture: an 11-texel-wide glyph
  // in a 16-wide texture ends at s = 0.6875.
  const float tx = static_cast<float>(width) / static_cast<float>(textureWidth);
  const float ty = static_cast<float>(rows) / static_cast<float>(textureHeight);
  glNewList(listBase + static_cast<uint32_t>(c), GL_COMPILE);
  glBindTexture(GL_TEXTURE_2D, textures[c]);
  glPushMatrix();
  glTranslatef(static_cast<float>(left), 0.0f, 0.0f);
  // Puts the quad's bottom at top - rows, so the glyph's top sits top units above the baseline at
  // y = 0.
  glTranslatef(0.0f, static_cast<float>(top - rows), 0.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, static_cast<float>(rows));
  // Texture row 0 is the bitmap's top row, so t = 0 goes on the quad's upper edge.
  glTexCoord2f(0.0f, ty);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(tx, ty);
  glVertex2f(static_cast<float>(width), 0.0f);
  glTexCoord2f(tx, 0.0f);
  glVertex2f(static_cast<float>(width), static_cast<float>(rows));
  glEnd();
  glPopMatrix();
  // Outside the push/pop, so the advance (26.6 fixed point, shifted to whole pixels) stays on the
  // matrix and the next list called starts there.
  glTranslatef(static_cast<float>(face->glyph->advance.x >> 6), 0.0f, 0.0f);
  glEndList();
}

// Formats into a 256-byte buffer; a null format gives the empty text.
void FormatText(char (&buffer)[kTextBufferSize], const char* format, va_list args) {
  buffer[0] = 0;
  if (format) vsnprintf(buffer, sizeof buffer, format, args);
}

// Calls the lists of one line's bytes; bytes without a glyph (128..255) are left out, so
// they can never name another font's lists.
void CallLineLists(const char* line, size_t length) {
  unsigned char drawable[kTextBufferSize];
  GLsizei count = 0;
  // At most 256 bytes a line, the size of the formatted buffer.
  for (size_t i = 0; i < length && count < kTextBufferSize; ++i) {
    const unsigned char byte = static_cast<unsigned char>(line[i]);
    if (byte < kGlyphCount) drawable[count++] = byte;
  }
  // glCallLists adds the list base set in SetGlyphState to each byte.
  if (count > 0) glCallLists(count, GL_UNSIGNED_BYTE, drawable);
}

// Calls visit(line index, start, length) for every line of the text; the text after the
// last '\n' is always one more line.
template <typename Visit>
void ForEachLine(const char* text, Visit visit) {
  // "a\nb\n" gives the lines "a", "b" and an empty third; an empty text gives one empty line.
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

// Glyphs are drawn textured and blended over everything, unlit.
void SetGlyphState(const GlyphFont& font) {
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Makes byte b in glCallLists call list listBase + b.
  glListBase(font.listBase);
}

void DrawScreenText(const GlyphFont& font, float x, float y, const char* text) {
  // The projection becomes pixels over the viewport with the origin at the bottom left, until
  // PopScreenProjection at the end.
  PushScreenProjection();
  const float lineStep = font.height / kLineStepDivisor;
  // Saves the list base, colour, enables and matrix mode that SetGlyphState and the loop change;
  // the blend function and the texture binding are not in these bits and stay as set.
  glPushAttrib(GL_LIST_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT);
  glMatrixMode(GL_MODELVIEW);
  SetGlyphState(font);
  float modelview[16];
  // Multiplied in after each line's placement, so the caller's modelview scales or turns the text
  // about its own start point.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  ForEachLine(text, [&](int index, const char* line, size_t length) {
    glPushMatrix();
    glLoadIdentity();
    // Each line sits lineStep below the previous one, since y grows upward in this projection.
    glTranslatef(x, y - static_cast<float>(index) * lineStep, 0.0f);
    glMultMatrixf(modelview);
    CallLineLists(line, length);
    glPopMatrix();
  });
  glPopAttrib();
  PopScreenProjection();
}

void DrawWorldText(const GlyphFont& font, float x, float y, float z, const char* text) {
  const float lineStep = font.height / kLineStepDivisor;
  // No attributes are saved here: lighting stays off and blending on afterwards.
  SetGlyphState(font);
  ForEachLine(text, [&](int index, const char* line, size_t length) {
    float facing[16];
    BuildCameraFacingMatrix(facing);
    glPushMatrix();
    glTranslatef(x, y, z);
    glMultMatrixf(facing);
    // Later lines stack below the first in the text's own plane instead of on top of it.
    glTranslatef(0.0f, -static_cast<float>(index) * lineStep, 0.0f);
    CallLineLists(line, length);
    glPopMatrix();
  });
  // Depth testing ends on whatever it was before the call.
  glEnable(GL_DEPTH_TEST);
}

}  // namespace

// Smallest power of two not below n, stopping at 2^30 so the shift cannot overflow: 11 gives 16,
// and 1 or less gives 1.
int NextPowerOfTwo(int n) {
  int value = 1;
  while (value < n && value < (1 << 30)) value <<= 1;
  return value;
}

void InitGlyphFont(GlyphFont& font, const char* path, unsigned int h) {
  // Reinitialising a font first releases its old lists and textures.
  if (font.textures) CleanGlyphFont(font);
  font.height = static_cast<float>(h);

  FreeTypeSession session;
  if (FT_Init_FreeType(&session.library)) throw std::runtime_error("FT_Init_FreeType failed");
  // Faces made on Windows may differ from the name asked for in letter case.
  if (!path || FT_New_Face(session.library, platform::ResolvePath(path).c_str(), 0, &session.face))
    throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
  // A size of 0 (no screen height configured) would leave FreeType without a size at all.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(h > 0 ? h : 1) * 64;
  // Char size in 26.6 fixed point at 96 dpi: h = 16 gives 1024, a 16-point size of about 21
  // pixels.
  FT_Set_Char_Size(session.face, size, size, 96, 96);

  // Texture names by character code; MakeGlyphList binds textures[c] for code c.
  font.textures = new uint32_t[kGlyphCount]();
  font.listBase = glGenLists(kGlyphCount);
  glGenTextures(kGlyphCount, font.textures);
  try {
    for (int c = 0; c < kGlyphCount; ++c) MakeGlyphList(session.face, c, font.listBase, font.textures);
  } catch (...) {
    CleanGlyphFont(font);
    throw;
  }
}

void CleanGlyphFont(GlyphFont& font) {
  if (font.listBase) glDeleteLists(font.listBase, kGlyphCount);
  if (font.textures) glDeleteTextures(kGlyphCount, font.textures);
  delete[] font.textures;
  // Cleared afterwards, so a second call finds nothing to delete.
  font.textures = nullptr;
  font.listBase = 0;
}

void PrintGlyphText(const GlyphFont& font, float x, float y, const char* format, ...) {
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  // A null format draws nothing here, yet the screen projection is still set up and restored.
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

void PushScreenProjection() {
  // Pushing the transform bit keeps the caller's matrix mode while the projection is replaced.
  glPushAttrib(GL_TRANSFORM_BIT);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Left and bottom are the viewport's origin; right and top are its width and height.
  gluOrtho2D(viewport[0], viewport[2], viewport[1], viewport[3]);
  glPopAttrib();
}

void PopScreenProjection() {
  glPushAttrib(GL_TRANSFORM_BIT);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}

void BuildCameraFacingMatrix(float out[16]) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const Vec3 view = gCamera.GetCameraViewPoint();
  // Column-major: the first column is the modelview's first row, the second the negated second
  // row, and the third the negated view point from the camera, with no translation.
  const float facing[16] = {m[0],  m[4],  m[8],  0.0f,  -m[1], -m[5], -m[9], 0.0f,
                            -view.x, -view.y, -view.z, 0.0f, 0.0f,  0.0f,  0.0f,  1.0f};
  memcpy(out, facing, sizeof facing);
}

void LoadTextFont(GlyphFont& font, const char* path, int size) {
  // Font pixels follow the window's vertical scale: size 16 at scale 1.5 gives 24, and a result of
  // 0 or less reaches FreeType as 1.
  const int pixelSize = static_cast<int>(GetScreenScaleY() * static_cast<float>(size));
  InitGlyphFont(font, path, static_cast<unsigned int>(pixelSize > 0 ? pixelSize : 0));
  // Kept for PrintText, which lowers the text by this much so that y measures to its top.
  font.pixelSize = pixelSize;
}

void PrintText(const GlyphFont& font, float x, float y, const char* format, ...) {
  // Unlike PrintGlyphText, a null format returns before any GL work.
  if (!format) return;
  char text[kTextBufferSize];
  va_list args;
  va_start(args, format);
  FormatText(text, format, args);
  va_end(args);
  const float windowX = x * GetScreenScaleX();
  // Turns virtual y, measured downward from the top, into window y measured upward: client height
  // 768, pixel size 16 and y 100 at scale 1 give 652.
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
