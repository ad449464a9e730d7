#pragma once
// Shared by the GL tests of the widgets and crafts: one GL context for the whole program, a
// working folder with the crafts' content, plain colour textures and pixel helpers.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/gl/gl_state.h"
#include "engine/image/texture.h"
#include "platform/message_box.h"
#include "support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/craft_content.h"

namespace periphery_test {

// Every message box shown since the last clear.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> lines;
  return lines;
}
inline void CaptureBox(const char* line) { Boxes().push_back(line); }

// A fresh working folder holding base/ with the crafts' content; the test runs inside it.
class ContentFolder : public TempFolder {
public:
  ContentFolder()
      : TempFolder(true, {"base"}), written_(TempFolder::ok() && tools::WriteCraftContent(path() + "/base")) {}

  bool ok() const { return TempFolder::ok() && written_; }

private:
  bool written_;
};

// A GL test inside its own content folder, boxes captured, the screen 1024 x 768 and clear.
class GlContentTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("BRIVAN_HEADLESS", "1", 1);
    ASSERT_TRUE(Gl().ok()) << Gl().error();
    ASSERT_TRUE(folder_.ok());
    Boxes().clear();
    platform::SetMessageBoxLogHook(CaptureBox);
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override { platform::SetMessageBoxLogHook(nullptr); }

  ContentFolder folder_;
};

// A 1 x 1 texture of one colour, as a Texture that names it.
inline Texture SolidTexture(unsigned char r, unsigned char g, unsigned char b) {
  Texture texture;
  glGenTextures(1, &texture.glName);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  const unsigned char rgb[3] = {r, g, b};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

enum class Hue { Black, Red, Green, Blue, Other };

// The colour of the pixel at column x, row y counted from the top of the 768-row screen.
inline Hue HueAt(int x, int yFromTop) {
  unsigned char p[3];
  Gl().ReadPixel(x, 767 - yFromTop, p);
  const int r = p[0], g = p[1], b = p[2];
  if (r < 20 && g < 20 && b < 20) return Hue::Black;
  if (r > g + 60 && r > b + 60) return Hue::Red;
  if (g > r + 60 && g > b + 60) return Hue::Green;
  if (b > r + 60 && b > g + 60) return Hue::Blue;
  return Hue::Other;
}

// First and last column of row yFromTop in the hue; (-1, -1) when none.
inline std::pair<int, int> RowSpan(int yFromTop, Hue hue) {
  int first = -1, last = -1;
  for (int x = 0; x < 1024; ++x)
    if (HueAt(x, yFromTop) == hue) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// First and last row (from the top) of column x in the hue; (-1, -1) when none.
inline std::pair<int, int> ColumnSpan(int x, Hue hue) {
  int first = -1, last = -1;
  for (int y = 0; y < 768; ++y)
    if (HueAt(x, y) == hue) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

}  // namespace periphery_test
