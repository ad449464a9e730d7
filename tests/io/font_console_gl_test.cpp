// Under a real GL context: glyph fonts (sizes, the atlas, lines of glyphs read back and
// compared with FreeType's own bitmaps), the console's slide and panel, and screenshots of the
// colour buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/font.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/gl/screenshot.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "io/decode_jpeg.h"
#include "platform/files.h"
#include "platform/keyboard_mouse.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_folder.h"

namespace {

// Debian's fonts-dejavu-core, the face the demo content copies to base/menu/font.fnt.
constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gClientWidth = 1024;
    gClientHeight = 768;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  bool Lit(int x, int y, int threshold = 100) const {
    unsigned char rgb[3];
    gl_.ReadPixel(x, y, rgb);
    return rgb[0] > threshold || rgb[1] > threshold || rgb[2] > threshold;
  }

  // Runs of lit pixels along one row between x0 and x1.
  int RunsInRow(int y, int x0, int x1) const {
    std::vector<unsigned char> row(static_cast<size_t>(x1 - x0) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y, x1 - x0, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < x1 - x0; ++x) {
      const bool lit = row[static_cast<size_t>(x) * 3] > 100;
      if (lit && !inRun) ++runs;
      inRun = lit;
    }
    return runs;
  }

  // Lit rows (bottom and top, GL rows) within a column band; -1 when nothing is lit.
  std::pair<int, int> LitRows(int x0, int x1) const {
    std::vector<unsigned char> pixels(static_cast<size_t>(x1 - x0) * gl_.height() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, 0, x1 - x0, gl_.height(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int low = -1, high = -1;
    for (int y = 0; y < gl_.height(); ++y)
      for (int x = 0; x < x1 - x0; ++x)
        if (pixels[(static_cast<size_t>(y) * (x1 - x0) + x) * 3] > 100) {
          if (low < 0) low = y;
          high = y;
        }
    return {low, high};
  }

  GlTestContext gl_;
};

}  // namespace

TEST(GlyphFontSizes, NextPowerOfTwo) {
  const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {-4, 1}};
  for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST_F(GlTest, FontSizesFollowTheScreenHeight) {
  GlyphFont font;
  gScreenHeight = 600;
  LoadTextFont(font, kFace, 12);
  EXPECT_EQ(font.pixelSize, 9);
  EXPECT_EQ(font.height, 9.0f);
  gScreenHeight = 768;
  LoadTextFont(font, kFace, 36);
  EXPECT_EQ(font.pixelSize, 36);
  ASSERT_NE(font.glyphs, nullptr);
  ASSERT_NE(font.atlas, 0u);
  // One atlas of power-of-two sides holds every glyph; the space has no texels and still
  // advances, and the 'M' has its coverage in its cell.
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, font.atlas);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, font.atlasWidth);
  EXPECT_EQ(height, font.atlasHeight);
  EXPECT_EQ(width & (width - 1), 0);
  EXPECT_EQ(height & (height - 1), 0);
  // Cells are indexed by character code.
  const GlyphCell& space = font.glyphs[int{' '}];
  EXPECT_EQ(space.width, 0.0f);
  EXPECT_GT(space.advance, 0.0f);
  const GlyphCell& m = font.glyphs[int{'M'}];
  EXPECT_GE(m.rows, 16.0f);
  std::vector<unsigned char> alpha(static_cast<size_t>(width) * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  int strongest = 0;
  for (int y = static_cast<int>(m.t0 * height); y < static_cast<int>(m.t1 * height); ++y)
    for (int x = static_cast<int>(m.s0 * width); x < static_cast<int>(m.s1 * width); ++x)
      strongest = std::max<int>(strongest, alpha[static_cast<size_t>(y) * width + x]);
  EXPECT_GT(strongest, 200);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  UnloadTextFont(font);
  EXPECT_EQ(font.glyphs, nullptr);
}

TEST_F(GlTest, BadFaceFilesThrowTheFreeTypeMessage) {
  TempFolder folder;
  std::ofstream("garbage.fnt") << "not a font at all";
  for (const char* path : {"missing.fnt", "garbage.fnt", "."}) {
    GlyphFont font;
    try {
      InitGlyphFont(font, path, 12);
      ADD_FAILURE() << path << " loaded";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "FT_New_Face failed (there is probably a problem with your font file)");
    }
    EXPECT_EQ(font.glyphs, nullptr);
  }
}

TEST_F(GlTest, TheFaceIsFoundInAnyLetterCase) {
  TempFolder folder;
  std::filesystem::create_directories("base/Menu");
  std::filesystem::copy_file(kFace, "base/Menu/Font.fnt");
  GlyphFont font;
  EXPECT_NO_THROW(LoadTextFont(font, "base/menu/font.fnt", 12));
  EXPECT_NE(font.glyphs, nullptr);
  UnloadTextFont(font);
}

TEST_F(GlTest, ALineOfGlyphsReadsBack) {
  GlyphFont font;
  InitGlyphFont(font, kFace, 24);
  glColor3f(1, 1, 1);
  PrintGlyphText(font, 100.0f, 300.0f, "I I I %d", 1);
  // Four upright strokes: four runs across a row in the middle of the capitals.
  EXPECT_EQ(RunsInRow(308, 90, 400), 4);
  const auto rows = LitRows(90, 400);
  EXPECT_GE(rows.first, 299);
  EXPECT_LE(rows.first, 301);
  // 24 points at 96 dpi: a 32-pixel em whose capitals stand about 23 pixels tall.
  EXPECT_NEAR(rows.second - rows.first + 1, 23, 2);
  EXPECT_FALSE(Lit(95, 308)) << "nothing left of the text";
  UnloadTextFont(font);
}

// The picture of one line at integer window position (x, y) worked out from FreeType alone:
// each glyph's coverage placed at the pen by its bearings and blended in order over black in
// colour (texel luminance and alpha both the coverage), the pen moving on by the advance.
// RGB rows from the bottom of a width x height box whose bottom left is (x0, y0).
std::vector<float> ExpectedLine(const char* face, unsigned size, const char* text, const float colour[3], int x, int y,
                                int x0, int y0, int width, int height) {
  std::vector<float> picture(static_cast<size_t>(width) * height * 3, 0.0f);
  FT_Library library = nullptr;
  FT_Face ftFace = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, face, 0, &ftFace)) return picture;
  FT_Set_Char_Size(ftFace, size * 64, size * 64, 96, 96);
  int pen = 0;
  for (const char* c = text; *c; ++c) {
    if (FT_Load_Char(ftFace, static_cast<unsigned char>(*c), FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot slot = ftFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int px = x + pen + slot->bitmap_left + static_cast<int>(column) - x0;
        const int py = y + slot->bitmap_top - 1 - static_cast<int>(row) - y0;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const float a = bitmap.buffer[row * bitmap.pitch + column] / 255.0f;
        float* pixel = &picture[(static_cast<size_t>(py) * width + px) * 3];
        for (int k = 0; k < 3; ++k) pixel[k] = colour[k] * a * a + pixel[k] * (1.0f - a);
      }
    }
    pen += static_cast<int>(slot->advance.x >> 6);
  }
  FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  return picture;
}

TEST_F(GlTest, APrintedLineIsFreeTypesGlyphsAtTheirPenPositions) {
  struct Case {
    const char* text;
    unsigned size;
    float colour[3];
  };
  const Case cases[] = {
      {"Brivan: 1.0 AVWg|fi", 24, {1, 1, 1}},       // capitals, descender, kerning pairs drawn unkerned
      {"xPos: -123.45 {}[]@#~", 12, {1, 0.5f, 0}},  // the HUD's size and a two-channel colour
      {"jjj ,;' ...", 17, {0.2f, 1, 0.6f}},         // glyphs that reach left of their pen
  };
  constexpr int x = 100, y = 300, x0 = 80, y0 = 280, width = 520, height = 80;
  for (const Case& c : cases) {
    GlyphFont font;
    InitGlyphFont(font, kFace, c.size);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(c.colour[0], c.colour[1], c.colour[2]);
    PrintGlyphText(font, static_cast<float>(x), static_cast<float>(y), "%s", c.text);
    std::vector<unsigned char> drawn(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, width, height, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());
    const std::vector<float> expected = ExpectedLine(kFace, c.size, c.text, c.colour, x, y, x0, y0, width, height);
    int lit = 0, worst = 0, worstAt = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const int want = static_cast<int>(expected[i] * 255.0f + 0.5f);
      lit += want > 40;
      const int off = std::abs(drawn[i] - want);
      if (off > worst) worst = off, worstAt = static_cast<int>(i);
    }
    EXPECT_GT(lit, 100) << c.text;
    EXPECT_LE(worst, 3) << c.text << ": pixel (" << x0 + worstAt / 3 % width << ", " << y0 + worstAt / 3 / width
                        << ") channel " << worstAt % 3;
    UnloadTextFont(font);
  }
}

TEST_F(GlTest, EachPrintedLineIsOneDraw) {
  GlyphFont font;
  InitGlyphFont(font, kFace, 12);
  ResetGlCallCounts();
  PrintGlyphText(font, 10.0f, 700.0f, "Brush Faces drawn: %d\nFire Entities drawn: %d\n\n   ", 1234, 5);
  // Two lines of glyphs; the empty line and the line of spaces draw nothing.
  EXPECT_EQ(ReadGlCallCounts().draws, 2);
  EXPECT_EQ(ReadGlCallCounts().binds, 1) << "one atlas";
  UnloadTextFont(font);
}

TEST_F(GlTest, LinesStepDownAndHighBytesDrawNothing) {
  GlyphFont font;
  InitGlyphFont(font, kFace, 20);
  glColor3f(1, 1, 1);
  PrintGlyphText(font, 50.0f, 500.0f, "I\nI");
  const int step = static_cast<int>(20.0f / 0.63f);  // 31 pixels
  EXPECT_EQ(RunsInRow(506, 40, 120), 1);
  EXPECT_EQ(RunsInRow(506 - step, 40, 120), 1);
  EXPECT_EQ(RunsInRow(500 - 6, 40, 120), 0) << "between the lines";
  // Bytes without a glyph are left out: "I\x90\xffI" draws as "II".
  PrintGlyphText(font, 300.0f, 500.0f, "I\x90\xffI");
  PrintGlyphText(font, 300.0f, 400.0f, "II");
  for (int x = 295; x < 340; ++x) EXPECT_EQ(Lit(x, 506), Lit(x, 406)) << x;
  PrintGlyphText(font, 600.0f, 500.0f, "\x80\x81\xfe");
  EXPECT_EQ(LitRows(590, 700).first, -1);
  // Text beyond 255 characters is cut, never overrun.
  const std::string longText(1000, '.');
  PrintGlyphText(font, 0.0f, 100.0f, "%s", longText.c_str());
  PrintGlyphText(font, 0.0f, 50.0f, nullptr);
  PrintText(font, 0.0f, 50.0f, nullptr);
  UnloadTextFont(font);
}

// A bitmap face of one 8-pixel strike: 'L' is 10 pixels wide (rows of two bytes) and comes
// out of FreeType as a monochrome bitmap, one bit per pixel.
const char kBitmapFace[] =
    "STARTFONT 2.1\n"
    "FONT -brivan-test-medium-r-normal--8-80-75-75-c-120-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 10 8 0 0\n"
    "STARTPROPERTIES 3\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 0\n"
    "DEFAULT_CHAR 32\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR space\nENCODING 32\nSWIDTH 1000 0\nDWIDTH 12 0\nBBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n"
    "STARTCHAR L\nENCODING 76\nSWIDTH 1000 0\nDWIDTH 12 0\nBBX 10 8 0 0\nBITMAP\n"
    "C000\nC000\nC000\nC000\nC000\nC000\nFFC0\nFFC0\nENDCHAR\n"
    "ENDFONT\n";

TEST_F(GlTest, MonochromeBitmapGlyphsAreCopiedByTheirPitch) {
  TempFolder folder;
  std::ofstream("mono.bdf") << kBitmapFace;
  GlyphFont font;
  InitGlyphFont(font, "mono.bdf", 6);  // 6 points at 96 dpi: the 8-pixel strike
  glColor3f(1, 1, 1);
  PrintGlyphText(font, 100.0f, 200.0f, "L");
  // Exactly the 'L': a two-pixel stem on the left and a two-pixel foot, 10 wide.
  for (int y = 196; y < 212; ++y) {
    for (int x = 96; x < 116; ++x) {
      const int row = 207 - y;  // bitmap row from the top
      const bool expected = y >= 200 && y < 208 && x >= 100 && x < 110 && (x < 102 || row >= 6);
      EXPECT_EQ(Lit(x, y), expected) << x << "," << y;
    }
  }
  UnloadTextFont(font);
}

TEST_F(GlTest, WorldTextFacesTheCameraAndStacksItsLines) {
  GlyphFont font;
  InitGlyphFont(font, kFace, 20);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 0, 768, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glColor3f(1, 1, 1);
  PrintText3D(font, Vec3(500, 400, 0), "I\nI");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth test on again";
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // The glyph's up runs along the camera's up negated, so with an identity view the glyphs
  // hang mirrored below the anchor; the second line sits one line step from the first, on
  // the glyphs' own down side, and never on top of it.
  const auto rows = LitRows(490, 530);
  ASSERT_GE(rows.first, 0);
  EXPECT_NEAR(rows.first, 400 - 19, 2);
  EXPECT_NEAR(rows.second, 400 + 31, 2);
  EXPECT_EQ(RunsInRow(405, 490, 530), 0) << "between the lines";
  UnloadTextFont(font);
}

TEST_F(GlTest, PrintTextUsesTheVirtualScreen) {
  GlyphFont font;
  LoadTextFont(font, kFace, 24);
  glColor3f(1, 1, 1);
  PrintText(font, 200.0f, 100.0f, "I");
  // y from the top, lowered by the pixel size: the baseline sits at 768 - 24 - 100.
  const auto rows = LitRows(190, 240);
  EXPECT_NEAR(rows.first, 768 - 24 - 100, 1);
  UnloadTextFont(font);
}

TEST_F(GlTest, ConsoleSlidesOpenAndDrawsItsPanel) {
  TempFolder folder;
  std::filesystem::create_directories("base/menu");
  std::filesystem::copy_file(kFace, "base/menu/font.fnt");
  auto console = std::make_unique<Console>();
  console->InitConsole("base/menu/console");
  gShowMenuCursor = 0;
  gFrameTime = 100.0f;  // 85 units of slide per drawn pass
  gTimeFactor = 1000.0f;
  console->ToggleConsole();
  std::vector<float> slides;
  for (int i = 0; i < 6; ++i) {
    console->DrawConsole();
    slides.push_back(console->slide);
  }
  EXPECT_EQ(slides, (std::vector<float>{85, 170, 255, 340, 425, 425})) << "not clamped at 400";
  console->PrintToConsole("@1IIIIIIIIII");
  glClear(GL_COLOR_BUFFER_BIT);
  console->DrawConsole();
  unsigned char rgb[3];
  // The red edge under the panel: rows 424..426 from the top.
  gl_.ReadPixel(500, 767 - 425, rgb);
  EXPECT_GT(rgb[0], 200);
  EXPECT_LT(rgb[1], 40);
  gl_.ReadPixel(500, 767 - 440, rgb);
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 10) << "below the panel";
  gl_.ReadPixel(500, 767 - 200, rgb);
  EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 30) << "the panel";
  // The red line, newest, 50 units above the bottom of the panel.
  bool red = false;
  for (int y = 767 - 425 + 40; y < 767 - 425 + 70 && !red; ++y) {
    for (int x = 3; x < 100 && !red; ++x) {
      gl_.ReadPixel(x, y, rgb);
      red = rgb[0] > 180 && rgb[1] < 80 && rgb[2] < 80;
    }
  }
  EXPECT_TRUE(red);
  // Closing slides back.
  console->ToggleConsole();
  for (int i = 0; i < 6; ++i) console->DrawConsole();
  EXPECT_LE(console->slide, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  console->DrawConsole();
  gl_.ReadPixel(500, 767 - 200, rgb);
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 10) << "closed: no panel";
  // The engine's one console lives as long as the program; this one goes with the test.
  UnloadTextFont(console->font);
}

// Five lines, Page Up, a sixth, Page Down: the panel shows all six, newest at the bottom, 15
// units apart. Each line has a colour of its own, so the pixels say which line is where.
TEST_F(GlTest, PageUpEatsNoLineOfThePanel) {
  TempFolder folder;
  std::filesystem::create_directories("base/menu");
  std::filesystem::copy_file(kFace, "base/menu/font.fnt");
  auto console = std::make_unique<Console>();
  console->InitConsole("base/menu/console");
  gShowMenuCursor = 0;
  gFrameTime = 100.0f;
  gTimeFactor = 1000.0f;
  console->ToggleConsole();
  for (int i = 0; i < 6; ++i) console->DrawConsole();
  ASSERT_EQ(console->slide, 425.0f);

  struct Colour {
    const char* code;
    Vec3 rgb;
  };
  const Colour colours[6] = {{"@1", ColorRed},    {"@2", ColorGreen}, {"@3", ColorBlue},
                             {"@5", ColorYellow}, {"@6", ColorCyan},  {"", ColorWhite}};
  // The mean GL row of the pixels of each colour where the lines are drawn, right of the prompt
  // ("[>>", white) and above the panel's red edge; -1 where none is shown.
  const auto rowsOfColours = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    console->DrawConsole();
    const int x0 = 40, x1 = 300, y0 = 767 - 425 + 8;
    std::vector<unsigned char> pixels(static_cast<size_t>(x1 - x0) * gl_.height() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, 0, x1 - x0, gl_.height(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<int> rows;
    for (const Colour& colour : colours) {
      long sum = 0, count = 0;
      for (int y = y0; y < gl_.height(); ++y) {
        for (int x = 0; x < x1 - x0; ++x) {
          const unsigned char* p = &pixels[(static_cast<size_t>(y) * (x1 - x0) + x) * 3];
          const float wanted[3] = {colour.rgb.x * 255.0f, colour.rgb.y * 255.0f, colour.rgb.z * 255.0f};
          bool match = true;
          for (int c = 0; c < 3; ++c) match = match && std::abs(p[c] - wanted[c]) < 30.0f;
          if (match) {
            sum += y;
            ++count;
          }
        }
      }
      rows.push_back(count > 20 ? static_cast<int>(sum / count) : -1);
    }
    return rows;
  };

  platform::SetInputFocus(true);
  gInput = new InputManager;
  ASSERT_TRUE(gInput->InitInput(nullptr, nullptr, 0));
  const char* const kBars = "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII";
  const auto pressFor = [&](int dik) {
    gMenuClock += 1000.0f;
    platform::SetKeyState(dik, true);
    gInput->UpdateInput();
    console->UpdateConsole();
    platform::SetKeyState(dik, false);
    gInput->UpdateInput();
  };
  for (int i = 0; i < 5; ++i) console->PrintToConsole("%s%s", colours[i].code, kBars);
  pressFor(DIK_PRIOR);
  console->PrintToConsole("%s%s", colours[5].code, kBars);
  const std::vector<int> scrolled = rowsOfColours();
  pressFor(DIK_NEXT);
  const std::vector<int> rows = rowsOfColours();
  delete gInput;
  gInput = nullptr;
  platform::ResetInputState();
  UnloadTextFont(console->font);

  // Scrolled back one line: the fifth line at the bottom, the sixth below the view.
  EXPECT_EQ(scrolled[5], -1) << "the newest line is below the view";
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(scrolled[i], rows[i + 1], 1) << "line " << i + 1 << " one row lower";
  // The newest line 50 units above the panel's edge (GL row 767 - 375), each older line 15 higher.
  EXPECT_NEAR(rows[5], 767 - 425 + 50, 8);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(rows[i], -1) << "line " << i + 1 << " is shown";
    EXPECT_NEAR(rows[i] - rows[i + 1], 15, 1) << "line " << i + 1 << " a row above line " << i + 2;
  }
}

TEST_F(GlTest, ConsoleSlidesInRealTimeWhateverTheTimeFactor) {
  TempFolder folder;
  std::filesystem::create_directories("base/menu");
  std::filesystem::copy_file(kFace, "base/menu/font.fnt");
  auto console = std::make_unique<Console>();
  console->InitConsole("base/menu/console");
  gShowMenuCursor = 0;
  gFrameTime = 100.0f;  // 85 units of slide per drawn pass
  for (const float factor : {1000.0f, 5.0f, 0.0f, -1000.0f, 2147483647.0f}) {
    SCOPED_TRACE(factor);
    gTimeFactor = factor;
    console->slide = 0.0f;
    console->open = 0;
    console->ToggleConsole();
    ASSERT_EQ(console->open, 1);
    std::vector<float> slides;
    for (int i = 0; i < 5; ++i) {
      console->DrawConsole();
      slides.push_back(console->slide);
    }
    EXPECT_EQ(slides, (std::vector<float>{85, 170, 255, 340, 425}));
    console->ToggleConsole();  // open all the way: it can close again
    EXPECT_EQ(console->open, 0);
    for (int i = 0; i < 5; ++i) console->DrawConsole();
    EXPECT_LE(console->slide, 0.0f);
  }
  gTimeFactor = 1000.0f;
  UnloadTextFont(console->font);
}

TEST_F(GlTest, ScreenshotsOfTheColourBuffer) {
  TempFolder folder;
  // Top half red, bottom half blue, a green pixel at the bottom left.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 384, 1024, 384);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, 1024, 384);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, 1, 1);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  gShotAsTga = 1;
  const int width = 1023, height = 767;  // rows of 3069 bytes: not a multiple of 4
  ASSERT_TRUE(gScreenshotImage.TakeScreenshot("shot", width, height));
  EXPECT_STREQ(gConsole.lines[gConsole.current], "Wrote Screenshot: base/screenshot/shot0000.tga\n");
  std::ifstream in("base/screenshot/shot0000.tga", std::ios::binary);
  std::vector<unsigned char> tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(tga.size(), 18u + static_cast<size_t>(width) * height * 3u);
  EXPECT_EQ(tga[18 + 1], 255) << "green first: the bottom-left pixel";
  EXPECT_EQ(tga[18 + 3], 255) << "then blue (stored B G R)";
  const size_t last = 18 + (static_cast<size_t>(width) * height - 1) * 3;
  EXPECT_EQ(tga[last + 2], 255) << "the top right is red";
  EXPECT_EQ(tga[last + 0], 0);

  ASSERT_TRUE(gScreenshotImage.TakeScreenshot("shot", width, height));
  EXPECT_TRUE(std::filesystem::exists("base/screenshot/shot0001.tga"));
  EXPECT_EQ(gScreenshotImage.pixels, nullptr);

  gShotAsTga = 0;
  ASSERT_TRUE(gScreenshotImage.TakeScreenshot("", 333, 767));
  const DecodedJpeg jpeg = DecodeJpeg("base/screenshot/0000.jpg");
  ASSERT_EQ(jpeg.width, 333);
  ASSERT_EQ(jpeg.height, 767);
  EXPECT_GT(jpeg.rows[100 * 3], 200) << "the first JPEG row is the top of the window: red";
  EXPECT_LT(jpeg.rows[100 * 3 + 2], 60);

  EXPECT_FALSE(gScreenshotImage.TakeScreenshot("shot", 0, 767));
  EXPECT_FALSE(gScreenshotImage.TakeScreenshot("shot", 40000, 767));
}

TEST_F(GlTest, CaptureGoesOnFromItsLastNumberAndStopsOnAFullDisk) {
  TempFolder folder;
  ScreenshotImage capture;
  gShotAsTga = 0;
  ASSERT_TRUE(capture.CaptureFrame(64, 48, 0));
  ASSERT_TRUE(capture.CaptureFrame(64, 48, 0));
  EXPECT_TRUE(std::filesystem::exists("base/screenshot/0001.jpg"));
  // A number freed behind the capture stays free: the next frame does not look there again.
  std::filesystem::remove("base/screenshot/0000.jpg");
  ASSERT_TRUE(capture.CaptureFrame(64, 48, 0));
  EXPECT_TRUE(std::filesystem::exists("base/screenshot/0002.jpg"));
  EXPECT_FALSE(std::filesystem::exists("base/screenshot/0000.jpg"));

  // Capture wants a terabyte more than the disk has free: no frame, a console line, stop.
  const uint64_t free = platform::FreeDiskBytes("base/screenshot");
  ASSERT_LT(free, UINT64_MAX);
  EXPECT_FALSE(capture.CaptureFrame(64, 48, free + (uint64_t{1} << 40)));
  EXPECT_EQ(std::string(gConsole.lines[gConsole.current]).rfind("Frame capture stopped: less than ", 0), 0u)
      << gConsole.lines[gConsole.current];
  EXPECT_FALSE(std::filesystem::exists("base/screenshot/0003.jpg"));
}
