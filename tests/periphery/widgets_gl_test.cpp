// The value bar, the animated sprite, the growing sphere and the edit box drawn on a real GL
// context and read back before any swap.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/font.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "game/animated_sprite.h"
#include "game/edit_box.h"
#include "game/growing_sphere.h"
#include "game/main_menu.h"
#include "game/mission.h"
#include "game/value_bar.h"
#include "platform/random.h"
#include "tests/periphery/periphery_gl.h"

using namespace periphery_test;

namespace {

class WidgetsGl : public GlContentTest {
protected:
  void SetUp() override {
    GlContentTest::SetUp();
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gClientWidth = 1024;
    gClientHeight = 768;
    savedFrame_ = gFrameTime;
    savedFactor_ = gTimeFactor;
    gTimeFactor = 1000.0f;
    gFrameTime = 1.0f;
    gMission.fog = 0;
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override {
    gFrameTime = savedFrame_;
    gTimeFactor = savedFactor_;
    gMission.fog = 0;
    GlContentTest::TearDown();
  }
  // A unit view: x and y from -1 to 1 across the screen, the camera looking down -z.
  static void UnitView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  static GLuint BoundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
  }

  float savedFrame_ = 0.0f, savedFactor_ = 0.0f;
};

// A screen quad (x, y, w, h) lights the columns x + 1 .. x + w - 1 and the rows
// y - 1 .. y + h - 2 of a 1024 x 768 screen.
TEST_F(WidgetsGl, HorizontalBarGrowsFromTheMiddleWithTheSecondTextureOnTheLeft) {
  const Texture first = SolidTexture(0, 255, 0);   // right part: green
  const Texture second = SolidTexture(255, 0, 0);  // left part: red
  const struct {
    int x, width, value;
    int storedValue, middle, half;
  } cases[] = {
      {0, 200, 50, 50, 100, 50},     // the left part spans 51..100, the right part 99..148
      {0, 200, -40, 40, 100, 40},    // shown as 40
      {0, 200, 150, 100, 100, 100},  // capped at 100
      {100, 300, 50, 50, 100, 75},   // x is taken from the length: middle (300 - 100) / 2
      {0, 999, 33, 33, 499, 148},    // (9 x 33) / 2, truncated
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    ValueBar bar;
    bar.DrawBarHorizontal(c.x, 300, c.width, 20, c.value, first, second);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(bar.value, c.storedValue) << c.value;
    EXPECT_EQ(bar.x, c.x);
    EXPECT_EQ(bar.y, 300);
    EXPECT_EQ(bar.width, c.width);
    EXPECT_EQ(bar.height, 20);
    // Left quad at middle - half + 1, right quad at middle - 1 drawn over it.
    EXPECT_EQ(RowSpan(310, Hue::Red), std::make_pair(c.middle - c.half + 2, c.middle - 1)) << c.value;
    EXPECT_EQ(RowSpan(310, Hue::Green), std::make_pair(c.middle, c.middle + c.half - 2)) << c.value;
    EXPECT_EQ(ColumnSpan(c.middle + 5, Hue::Green), std::make_pair(299, 318));
  }
}

TEST_F(WidgetsGl, HorizontalBarShorterThanOneHundredHasNoWidth) {
  const Texture first = SolidTexture(0, 255, 0);
  const Texture second = SolidTexture(255, 0, 0);
  for (int width : {0, 50, 99}) {
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    ValueBar bar;
    bar.DrawBarHorizontal(0, 300, width, 20, 100, first, second);
    glDisable(GL_TEXTURE_2D);
    // Zero-wide quads: at most the one column that a degenerate quad touches.
    for (Hue hue : {Hue::Red, Hue::Green}) {
      const auto span = RowSpan(310, hue);
      EXPECT_LE(span.second - span.first, 0) << width;
    }
  }
}

TEST_F(WidgetsGl, VerticalBarStacksOneTilePerFivePointsUpward) {
  const Texture tile = SolidTexture(0, 0, 255);
  const struct { int value, tiles; } cases[] = {{100, 20}, {4, 0}, {150, 20}, {99, 19}, {5, 1}, {-60, 12}, {0, 0}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    ValueBar bar;
    bar.DrawBarVertical(300, 400, 30, 10, c.value, tile);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(bar.y, 400 - 10 * c.tiles) << c.value << ": the running top";
    const auto expected = c.tiles == 0 ? std::make_pair(-1, -1) : std::make_pair(400 - 10 * c.tiles - 1, 398);
    EXPECT_EQ(ColumnSpan(315, Hue::Blue), expected) << c.value;
    if (c.tiles > 0) {
      EXPECT_EQ(RowSpan(395, Hue::Blue), std::make_pair(301, 329));
    }
  }
}

TEST_F(WidgetsGl, SpriteLoadsItsNumberedImagesFromSlotOne) {
  AnimatedSprite sprite;
  sprite.LoadSprite("base/sprites/exp1", "exp1_", 8);
  EXPECT_EQ(sprite.frameCount, 9);
  EXPECT_EQ(sprite.frames[0].glName, 0u) << "slot 0 is never loaded";
  EXPECT_EQ(sprite.frames[9].glName, 0u);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_NE(sprite.frames[i].glName, 0u) << i;
    EXPECT_EQ(sprite.frames[i].missing, 0) << i;
    for (int j = 1; j < i; ++j) EXPECT_NE(sprite.frames[i].glName, sprite.frames[j].glName);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WidgetsGl, SpriteImageNamesPutAZeroBeforeTheNumber) {
  const struct {
    int i;
    const char* name;
  } cases[] = {{1, "base/sprites/exp1/exp1_01"},
               {8, "base/sprites/exp1/exp1_08"},
               {10, "base/sprites/exp1/exp1_010"},
               {123, "base/sprites/exp1/exp1_0123"}};
  for (const auto& c : cases) EXPECT_EQ(SpriteFrameName("base/sprites/exp1", "exp1_", c.i), c.name);

  // Ten images on disk under those names: the tenth is read from "t_010".
  std::filesystem::create_directories("ten");
  for (int i = 1; i <= 10; ++i)
    std::filesystem::copy_file("base/sprites/exp1/exp1_01.tga", SpriteFrameName("ten", "t_", i) + ".tga");
  AnimatedSprite sprite;
  sprite.LoadSprite("ten", "t_", 10);
  EXPECT_EQ(sprite.frameCount, 11);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(sprite.frames[i].missing, 0) << i;
}

TEST_F(WidgetsGl, SpriteLoadIsBoundedToItsSlots) {
  AnimatedSprite sprite;
  sprite.LoadSprite("base/sprites/exp1", "none_", 1000);
  EXPECT_EQ(sprite.frameCount, AnimatedSprite::kFrameSlots);
  // The last slot is the highest one ever bound, whatever the frame number.
  sprite.currentFrame = static_cast<float>(AnimatedSprite::kFrameSlots);
  sprite.BindSpriteFrame(0.0f);
  EXPECT_EQ(BoundTexture(), sprite.frames[AnimatedSprite::kFrameSlots - 1].glName);
  sprite.LoadSprite("base/sprites/exp1", "exp1_", -3);
  EXPECT_EQ(sprite.frameCount, 1);
}

TEST_F(WidgetsGl, SpriteFrameWrapsPastTheLastImageAndStandsStillAtSpeedZero) {
  AnimatedSprite sprite;
  sprite.LoadSprite("base/sprites/exp1", "exp1_", 8);
  const struct {
    float start, speed;  // BindSpriteFrame: speed / 1000 a call, no frame-time factor
    float frame;
    int slot;
  } cases[] = {
      {9.0f, 500.0f, 1.0f, 1},  // 9.5 is past frameCount 9: back to the first image
      {8.0f, 500.0f, 8.5f, 8},  // within (8, 9): still image 8
      {8.5f, 500.0f, 9.0f, 8},  // exactly 9 has not wrapped: still image 8, not the empty slot 9
      {1.0f, 0.0f, 1.0f, 1},    // speed 0 keeps the image
      {3.7f, 0.0f, 3.7f, 3},   {2.0f, 1500.0f, 3.5f, 3},
  };
  for (const auto& c : cases) {
    sprite.currentFrame = c.start;
    sprite.BindSpriteFrame(c.speed);
    EXPECT_FLOAT_EQ(sprite.currentFrame, c.frame) << c.start;
    EXPECT_EQ(BoundTexture(), sprite.frames[c.slot].glName) << c.start;
  }
  // DrawSprite scales the step by the frame-time factor.
  UnitView();
  gFrameTime = 2.0f;
  sprite.currentFrame = 9.0f;
  sprite.DrawSprite(250.0f, 0.5f);
  EXPECT_FLOAT_EQ(sprite.currentFrame, 1.0f);
  EXPECT_EQ(BoundTexture(), sprite.frames[1].glName);
  sprite.currentFrame = 2.0f;
  sprite.DrawSprite(250.0f, 0.5f);
  EXPECT_FLOAT_EQ(sprite.currentFrame, 2.5f);
  sprite.DrawSprite(0.0f, 0.5f);
  EXPECT_FLOAT_EQ(sprite.currentFrame, 2.5f);
}

TEST_F(WidgetsGl, SpriteDrawsAnAdditiveCameraFacingQuadTwiceItsSizeWide) {
  AnimatedSprite sprite;
  sprite.LoadSprite("base/sprites/exp1", "exp1_", 8);
  UnitView();
  glRotatef(40.0f, 0, 1, 0);  // the quad turns with the camera, so it still faces it
  glClearColor(0, 0, 0.25f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  sprite.DrawSprite(0.0f, 0.5f);
  unsigned char centre[3], outside[3];
  Gl().ReadPixel(512, 384, centre);
  Gl().ReadPixel(512 + 300, 384, outside);
  EXPECT_GT(centre[0], 200) << "the hot middle of the first image";
  EXPECT_GE(centre[2], 64) << "added to the background, not drawn over it";
  EXPECT_EQ(outside[0], 0);
  EXPECT_EQ(HueAt(512 - 300, 384), Hue::Blue);
  GLboolean lighting = GL_FALSE, blend = GL_TRUE, texture = GL_FALSE;
  glGetBooleanv(GL_LIGHTING, &lighting);
  glGetBooleanv(GL_BLEND, &blend);
  glGetBooleanv(GL_TEXTURE_2D, &texture);
  EXPECT_TRUE(lighting);
  EXPECT_FALSE(blend);
  EXPECT_TRUE(texture) << "the texture unit stays on";

  // A plain red image shows the quad's extent: 2 x size, from 0.25 to 0.75 of the screen.
  sprite.frames[1] = SolidTexture(255, 0, 0);
  sprite.currentFrame = 1.0f;
  glClear(GL_COLOR_BUFFER_BIT);
  sprite.DrawSprite(0.0f, 0.5f);
  const auto row = RowSpan(384, Hue::Red);
  const auto column = ColumnSpan(512, Hue::Red);
  EXPECT_NEAR(row.first, 256, 1);
  EXPECT_NEAR(row.second, 767, 1);
  EXPECT_NEAR(column.first, 192, 1);
  EXPECT_NEAR(column.second, 575, 1);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(WidgetsGl, SpriteSwitchesFogOffWhileItDrawsWhenTheMissionHasFog) {
  AnimatedSprite sprite;
  sprite.LoadSprite("base/sprites/exp1", "exp1_", 8);
  UnitView();
  // Fog that paints every fragment in its own blue.
  const float blue[4] = {0, 0, 1, 1};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, -2.0f);
  glFogf(GL_FOG_END, -1.0f);
  glFogfv(GL_FOG_COLOR, blue);
  for (int fog : {0, 1}) {
    gMission.fog = static_cast<uint8_t>(fog);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_FOG);
    sprite.DrawSprite(0.0f, 0.5f);
    GLboolean fogOn = GL_FALSE;
    glGetBooleanv(GL_FOG, &fogOn);
    EXPECT_TRUE(fogOn) << fog;
    EXPECT_EQ(HueAt(512, 384), fog ? Hue::Other : Hue::Blue) << fog;
    unsigned char centre[3];
    Gl().ReadPixel(512, 384, centre);
    if (fog) {
      EXPECT_GT(centre[0], 200);
    }
  }
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(WidgetsGl, SphereGrowsUntilItsRadiusReachesOneFifthAndThenStops) {
  UnitView();
  gFrameTime = 100.0f;  // steps of 0, 0.01 or 0.02
  platform::SeedRandom(99);
  GrowingSphere sphere;
  int draws = 0;
  while (sphere.radius < 0.2f && draws < 10000) {
    sphere.DrawGrowingSphere();
    ++draws;
  }
  ASSERT_GE(sphere.radius, 0.2f);
  EXPECT_LT(sphere.radius, 0.2f + 0.02f + 1e-5f) << "the last step may overshoot by one step";
  EXPECT_GE(draws, 10);
  const float final = sphere.radius;
  for (int i = 0; i < 50; ++i) sphere.DrawGrowingSphere();
  EXPECT_EQ(sphere.radius, final);

  // Exactly 0.2 is full already.
  sphere.radius = 0.2f;
  for (int i = 0; i < 20; ++i) sphere.DrawGrowingSphere();
  EXPECT_EQ(sphere.radius, 0.2f);
}

TEST_F(WidgetsGl, SphereIsDrawnAtTheCurrentMatrixNotAtItsPosition) {
  UnitView();
  GrowingSphere sphere;
  sphere.InitGrowingSphere(0.8f, 0.8f, 0.0f);
  sphere.radius = 0.4f;
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0, 0);
  sphere.DrawGrowingSphere();
  glColor3f(1, 1, 1);
  EXPECT_EQ(HueAt(512, 384), Hue::Red);
  EXPECT_EQ(HueAt(512 + 190, 384), Hue::Red) << "radius 0.4: about 0.4 x 512 pixels to the side";
  EXPECT_EQ(HueAt(512 + 230, 384), Hue::Black);
  EXPECT_EQ(HueAt(512 + 460, 384 - 300), Hue::Black) << "nothing at the stored position";
}

TEST_F(WidgetsGl, EditBoxLoadsItsImageAndShowsTheCursorOnlyWhileActive) {
  LoadTextFont(gMenuFont, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
  EditBox box;
  box.active = 1;
  box.full = 1;
  box.index = 7;
  box.SetupEditBox(100, 200, 270, "abc");
  EXPECT_EQ(box.text, "abc");
  EXPECT_EQ(box.full, 0);
  EXPECT_EQ(box.index, 0);
  EXPECT_EQ(box.active, 1) << "setting up leaves the focus alone";
  EXPECT_NE(box.boxImage.glName, 0u);
  EXPECT_EQ(box.boxImage.missing, 0) << "base/menu/edit";

  // Dark pixels where the cursor goes (x + 3 x 10, y + 19), right of the text, on a white screen.
  auto darkNearCursor = [] {
    int dark = 0;
    for (int y = 200; y < 250; ++y)
      for (int x = 132; x < 140; ++x) {
        unsigned char p[3];
        Gl().ReadPixel(x, 767 - y, p);
        if (p[0] < 100) ++dark;
      }
    return dark;
  };
  glEnable(GL_TEXTURE_2D);
  glClearColor(1, 1, 1, 1);
  int shown[2] = {0, 0};
  for (int active : {0, 1}) {
    glClear(GL_COLOR_BUFFER_BIT);
    box.active = static_cast<uint8_t>(active);
    box.DrawEditBox();
    shown[active] = darkNearCursor();
  }
  glClearColor(0, 0, 0, 1);
  EXPECT_EQ(shown[0], 0);
  EXPECT_GE(shown[1], 10) << "the cursor";

  // The image: bottom-left corner at (x, y), 22 high.
  glClear(GL_COLOR_BUFFER_BIT);
  box.DrawEditBox();
  glDisable(GL_TEXTURE_2D);
  unsigned char inside[3];
  Gl().ReadPixel(300, 767 - 190, inside);
  EXPECT_GT(inside[0], 200);
  EXPECT_EQ(HueAt(300, 170), Hue::Black);

  // The two debug numbers in white: the text width at (400, 560), the debug value at
  // (400, 580), and nothing further right; the colour is left white, the matrix as it was.
  auto lit = [](int x0, int x1, int top0, int top1) {
    int count = 0;
    for (int y = top0; y < top1; ++y)
      for (int x = x0; x < x1; ++x) {
        unsigned char p[3];
        Gl().ReadPixel(x, 767 - y, p);
        if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++count;
      }
    return count;
  };
  const int savedDebug = gEditDebugValue;
  float before[16], after[16], colour[4];
  for (int debugValue : {0, 1234567}) {
    gEditDebugValue = debugValue;
    glColor3f(1.0f, 0.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glClear(GL_COLOR_BUFFER_BIT);
    box.DrawEditBox();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_GT(lit(398, 430, 545, 575), 10) << "\"30\": three letters of 10";
    EXPECT_EQ(lit(440, 520, 545, 570), 0) << "only two digits";
    if (debugValue == 0) {
      EXPECT_EQ(lit(420, 520, 570, 600), 0) << "one digit";
    } else {
      EXPECT_GT(lit(440, 520, 580, 600), 10) << "seven digits";
    }
    EXPECT_EQ(lit(600, 1024, 500, 700), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
  }
  gEditDebugValue = savedDebug;
  glDisable(GL_DEPTH_TEST);
  UnloadTextFont(gMenuFont);
}

}  // namespace
