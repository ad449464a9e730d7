// Under a real GL context: glyph fonts (sizes, textures, a line of glyphs read back), the
// console's slide and panel, and screenshots of the colour buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/font.h"
#include "engine/screenshot.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timer.h"
#include "foundation/temp_folder.h"
#include "io/decode_jpeg.h"
#include "game/scene.h"
#include "platform/files.h"
#include "tests/support/gl_test_context.h"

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
  ASSERT_NE(font.textures, nullptr);
  EXPECT_NE(font.listBase, 0u);
  // Glyph textures are powers of two; the space's is one transparent texel.
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, font.textures[' ']);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(height, 1);
  glBindTexture(GL_TEXTURE_2D, font.textures['M']);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width & (width - 1), 0);
  EXPECT_EQ(height & (height - 1), 0);
  EXPECT_GE(height, 16);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  UnloadTextFont(font);
  EXPECT_EQ(font.textures, nullptr);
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
    EXPECT_EQ(font.textures, nullptr);
  }
}

TEST_F(GlTest, TheFaceIsFoundInAnyLetterCase) {
  TempFolder folder;
  std::filesystem::create_directories("base/Menu");
  std::filesystem::copy_file(kFace, "base/Menu/Font.fnt");
  GlyphFont font;
  EXPECT_NO_THROW(LoadTextFont(font, "base/menu/font.fnt", 12));
  EXPECT_NE(font.textures, nullptr);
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
