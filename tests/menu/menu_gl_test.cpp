// The menu, the message box, the HUD and the scene's game pass on a real GL context, in a
// folder holding the demo base/ tree, judged by the pixels they leave in the back buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/draw/gl_utils.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/level/level_render.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "game/hud.h"
#include "game/main_menu.h"
#include "game/menu_message_box.h"
#include "game/menu_scene.h"
#include "game/scene.h"
#include "platform/keyboard_mouse.h"
#include "support/gl_test_context.h"
#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/fixture_missions.h"
#include "tools/lib/image_writers.h"

namespace {

using e2e::BuildDir;

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The pixel at (x, y) of the virtual screen, y from the top (the window is 1024 x 768).
Rgb Pixel(int x, int y) {
  unsigned char rgb[3];
  Gl().ReadPixel(x, 767 - y, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// Pixels in the rectangle that are brighter than the given channel sum.
int LitPixels(int x0, int y0, int x1, int y1, int threshold = 150) {
  const int width = x1 - x0, height = y1 - y0;
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[static_cast<size_t>(width) * height * 3]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, 768 - y1, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());
  int lit = 0;
  for (int i = 0; i < width * height; ++i) {
    if (pixels[i * 3] + pixels[i * 3 + 1] + pixels[i * 3 + 2] > threshold) ++lit;
  }
  return lit;
}

void Clear(float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

class MenuGl : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder(true);  // the engine's paths are relative to the working folder
    const std::string command = BuildDir() + "/brivan_content . > content.txt 2>&1";
    built_ = system(command.c_str()) == 0 && lvl::WriteFixtureMissions("base");
    if (!Gl().ok() || !built_) return;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gClientWidth = 1024;
    gClientHeight = 768;
    glViewport(0, 0, 1024, 768);
    // The projection the window's size message sets up.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(55.0, 1024.0 / 768.0, 1.0, 80000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    platform::ResetInputState();
    platform::SetInputFocus(true);
    gInput = new InputManager;
    gInput->InitInput(nullptr, nullptr, 0);
    gMenuRun = 1;
    gMainMenu.InitMainMenu();
    InitMessageBox();
  }
  static void TearDownTestSuite() {
    delete gInput;
    gInput = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(Gl().ok()) << Gl().error();
    ASSERT_TRUE(built_) << ReadText("content.txt");
    Away();
    ResyncGlState();  // the fixture set GL up round the state owner
  }

  static void Away() {
    gMouseX = 5;
    gMouseY = 700;
    platform::SetMouseButtonState(0, false);
    gInput->UpdateInput();
  }
  static void MenuPass() {
    gMainMenu.RunMenuFrame();
    gMainMenu.DrawMainMenu();
  }

  static TempFolder* folder_;
  static bool built_;
};

TempFolder* MenuGl::folder_ = nullptr;
bool MenuGl::built_ = false;

TEST_F(MenuGl, MissionsBecomeCentredButtonsWithCreditsAndExitAfterAGap) {
  ASSERT_EQ(gMissionCount, 2);
  EXPECT_STREQ(gMissionNames[0], "hall.lvl");
  EXPECT_STREQ(gMissionNames[1], "test.lvl");
  EXPECT_EQ(gMissionButtonCount, 2);
  const struct {
    int slot;
    const char* label;
    int x, y, width;
  } buttons[] = {
      {0, "hall.lvl", 470, 350, 84},
      {1, "test.lvl", 470, 380, 84},
      {3, "Credits", 470, 440, 84},  // slot 2 stays empty
      {4, "Exit", 486, 470, 52},
  };
  for (const auto& b : buttons) {
    const MenuButton& button = gMenuButtons[b.slot];
    SCOPED_TRACE(b.label);
    EXPECT_STREQ(button.label, b.label);
    EXPECT_EQ(button.x, b.x);
    EXPECT_EQ(button.y, b.y);
    EXPECT_EQ(button.width, b.width);
    EXPECT_EQ(button.height, 25);
    EXPECT_EQ(button.hasMouseOver, 1);
    EXPECT_FALSE(button.image.missing);
    EXPECT_FALSE(button.mouseOverImage.missing);
  }
  EXPECT_EQ(gMenuButtons[2].width, 0);
  EXPECT_EQ(gMenuButtons[2].label[0], 0);
}

TEST_F(MenuGl, TheMenuDrawsItsButtonsOverTheBackground) {
  MenuPass();
  const Rgb button = Pixel(512, 392);      // inside "test.lvl"
  const Rgb background = Pixel(700, 392);  // beside it
  EXPECT_GT(button.b, background.b + 60) << "a blue button on a dark background";
  EXPECT_LT(background.sum(), 60);
  EXPECT_GT(LitPixels(0, 0, 200, 14), 20) << "the mouse position text at the top left";

  gMouseX = 512;  // hovering it changes its look
  gMouseY = 392;
  MenuPass();
  EXPECT_FALSE(Pixel(512, 392) == button);
  EXPECT_GT(Pixel(512, 392).b, background.b + 60);
}

TEST_F(MenuGl, CreditsReplaceTheMissionButtons) {
  gCreditsShown = 1;
  MenuPass();
  EXPECT_STREQ(gMenuButtons[3].label, "<-- Back");
  EXPECT_LT(Pixel(512, 362).sum(), 60) << "no mission button";
  EXPECT_LT(Pixel(512, 482).sum(), 60) << "no Exit button";
  EXPECT_GT(Pixel(512, 452).b, 100) << "the Back button";
  EXPECT_GT(LitPixels(200, 150, 900, 170), 50) << "the first credits line";
  gCreditsShown = 0;
  MenuPass();
  EXPECT_STREQ(gMenuButtons[3].label, "Credits");
  EXPECT_GT(Pixel(512, 362).b, 100);
}

// A click flips the credits once, on the press, however long the button is then held: the
// first click shows them, the button now "<-- Back"; the next one hides them.
TEST_F(MenuGl, AClickOnTheCreditsButtonFlipsThemOnceOnItsPress) {
  gCreditsShown = 0;
  gMouseX = 512;
  gMouseY = 452;
  const struct {
    int downs;       // the times the button goes down before the pass
    bool upAfter;    // and then up again before the pass
    float passTime;  // menu clock units since the last pass
    int shown;
    const char* what;
  } steps[] = {
      {1, false, 20.0f, 1, "pressed: the credits show"},
      {0, false, 100.0f, 1, "held on for 100 units"},
      {0, false, 200.0f, 1, "held on for 300 units"},
      {0, false, 1400.0f, 1, "held on for a second"},
      {0, true, 20.0f, 1, "let go"},
      {1, false, 20.0f, 0, "pressed again: they go"},
      {0, true, 20.0f, 0, "let go"},
      {1, true, 20.0f, 1, "a click between two passes: they show"},
      {2, true, 20.0f, 1, "two clicks between two passes: they go and come back"},
      {0, false, 20.0f, 1, "nothing pressed"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (int i = 0; i < step.downs; ++i) {
      if (i > 0) platform::SetMouseButtonState(0, false);
      platform::SetMouseButtonState(0, true);
    }
    if (step.upAfter) platform::SetMouseButtonState(0, false);
    gMenuClock += step.passTime;
    MenuPass();
    EXPECT_EQ(gCreditsShown, step.shown);
    EXPECT_STREQ(gMenuButtons[3].label, step.shown ? "<-- Back" : "Credits");
  }
  // A press off the button flips nothing.
  Away();
  platform::SetMouseButtonState(0, true);
  MenuPass();
  EXPECT_EQ(gCreditsShown, 1);
  Away();
  EXPECT_EQ(gLoadingLevel, 0) << "no mission was clicked";
  gCreditsShown = 0;
}

TEST_F(MenuGl, MessageBoxIsCentredAndGoesForGoodOnItsButton) {
  gMessageBoxDismissed = 0;
  const char* message = "Nivelul nu exista!!";  // with the blank: 20 characters
  ASSERT_EQ(strlen(message) + 1, 20u);
  Clear(0, 0, 0);
  EXPECT_FALSE(ShowMessageBox("Eroare", "%s ", message));
  // The panel is 200 wide, at ((1024 - 200) / 2, (768 - 130) / 2) = (412, 319).
  EXPECT_EQ(okButton.x, 412 + 86);
  EXPECT_EQ(okButton.y, 319 + 86);
  EXPECT_EQ(okButton.width, 57);
  EXPECT_EQ(okButton.height, 33);
  EXPECT_GT(Pixel(420, 400).sum(), 400) << "the pale panel";
  const Rgb bar = Pixel(450, 330);
  EXPECT_GT(bar.b, bar.r + 80) << "the blue title bar";
  EXPECT_LT(Pixel(400, 400).sum(), 30) << "left of the panel (x - 5 = 407)";
  EXPECT_LT(Pixel(420, 452).sum(), 30) << "below the panel";
  EXPECT_GT(LitPixels(412, 300, 612, 320), 10) << "the title, printed over the panel's top edge";

  gMouseX = okButton.x + 20;
  gMouseY = okButton.y + 15;
  platform::SetMouseButtonState(0, true);
  gInput->UpdateInput();
  Clear(0, 0, 0);
  EXPECT_TRUE(ShowMessageBox("Eroare", "%s ", message));
  EXPECT_EQ(gMessageBoxDismissed, 1);
  Clear(0, 0, 0);
  EXPECT_TRUE(ShowMessageBox("Alta", "%s", "a second message")) << "the button is still tested";
  EXPECT_EQ(LitPixels(380, 300, 640, 460, 30), 0) << "nothing is drawn once dismissed";
  Away();
}

TEST_F(MenuGl, MessageBoxCutsALongMessage) {
  gMessageBoxDismissed = 1;  // only the formatting runs
  const std::string longText(5000, 'x');
  EXPECT_FALSE(ShowMessageBox("t", "%s", longText.c_str()));
}

TEST_F(MenuGl, HudShowsTheFrameRateOrTheDebugOverlay) {
  ASSERT_TRUE(InitScene());
  EXPECT_FALSE(gHud.crosshair.missing);
  EXPECT_FALSE(gFlareTexture.missing);
  EXPECT_FALSE(gSkyTexture0.missing);
  EXPECT_FALSE(gSkyTexture.missing);
  EXPECT_FALSE(gMenuFontTexture.missing);
  gShownFps = 123;

  Clear(0, 0, 0);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  gHud.DrawFps();
  EXPECT_GT(LitPixels(0, 0, 100, 18), 20) << "FPS at the top left";
  EXPECT_EQ(LitPixels(900, 0, 1024, 18, 30), 0);
  EXPECT_EQ(LitPixels(0, 30, 300, 340, 30), 0) << "no debug texts";

  Clear(0, 0, 0);
  gHud.DrawDebugOverlay();
  EXPECT_GT(LitPixels(930, 0, 1024, 18), 20) << "FPS at the top right";
  EXPECT_EQ(LitPixels(0, 0, 4, 18, 30), 0) << "nothing at the plain FPS place's left edge";
  EXPECT_GT(LitPixels(0, 0, 200, 16), 20) << "the title";
  EXPECT_GT(LitPixels(0, 58, 150, 118), 60) << "the camera position";
  EXPECT_GT(LitPixels(0, 138, 150, 198), 60) << "the view point";
  EXPECT_GT(LitPixels(0, 218, 250, 296), 60) << "the counters and the level";
  EXPECT_GT(LitPixels(0, 318, 120, 336), 10) << "the coins";
  EXPECT_GT(LitPixels(870, 698, 1024, 738), 60) << "the delta time and the run time";
  int brightest = 0;
  for (int y = 380; y < 389; ++y)
    for (int x = 508; x < 517; ++x) brightest = std::max(brightest, Pixel(x, y).sum());
  EXPECT_GT(brightest, 500) << "the crosshair's centre dot";
  EXPECT_GT(LitPixels(496, 368, 528, 400), 30);
  const Rgb view = Pixel(500, 250);
  EXPECT_LT(view.sum(), 30);
}

TEST_F(MenuGl, PausedPassesShowOneSteadyPictureWithTheNotice) {
  gClientWidth = 1024;
  gClientHeight = 768;
  if (!gHud.largeFont.glyphs) gHud.LoadHud();
  Clear(0.0f, 0.6f, 0.0f);
  gHud.DrawPauseNotice();
  EXPECT_GT(Pixel(100, 100).g, 140);
  int red = 0;
  for (int y = 350; y < 400; ++y)
    for (int x = 400; x < 700; x += 2) {
      const Rgb p = Pixel(x, y);
      if (p.r > 180 && p.g < 60 && p.b < 60) ++red;
    }
  EXPECT_GT(red, 30) << "\"Jocul Oprit!\" in red at (400, 350)";
  EXPECT_EQ(LitPixels(0, 0, 380, 340, 300), 0) << "no text elsewhere";

  Clear(0.0f, 0.0f, 0.6f);  // what the paused passes leave in the buffer does not show
  gHud.DrawPauseNotice();
  EXPECT_GT(Pixel(100, 100).g, 140);
  EXPECT_LT(Pixel(100, 100).b, 30);

  gHud.ForgetPausePicture();  // a pass that ran: the next pause takes a new picture
  Clear(0.0f, 0.0f, 0.6f);
  gHud.DrawPauseNotice();
  EXPECT_GT(Pixel(100, 100).b, 140);
  GLboolean lighting = GL_TRUE;
  glGetBooleanv(GL_ALPHA_TEST, &lighting);
  EXPECT_EQ(lighting, GL_TRUE) << "the menu's alpha test is left on";
}

TEST_F(MenuGl, EndFrameShowsFramesPerThousandUnitsPlus34) {
  gFpsTickSum = 0;
  gFpsFrameCount = 0;
  gShownFps = 0;
  gPaused = 0;
  const float clock = gGameClock;
  const float shaderTime = gShaderTime;
  for (uint32_t dt : {250u, 250u, 250u}) EndFrame(dt);
  EXPECT_EQ(gShownFps, 0) << "nothing shown before the first thousand units";
  EndFrame(250);  // exactly 1000
  EXPECT_EQ(gShownFps, 4 + 34);
  EXPECT_EQ(gFpsTickSum, 0u);
  EXPECT_EQ(gFpsFrameCount, 0u);
  EndFrame(999);
  EXPECT_EQ(gShownFps, 38);
  EndFrame(1);
  EXPECT_EQ(gShownFps, 2 + 34);
  EndFrame(5000);
  EXPECT_EQ(gShownFps, 1 + 34);
  EXPECT_FLOAT_EQ(gGameClock - clock, 7000.0f);
  EXPECT_NEAR(gShaderTime - shaderTime, 0.7f, 1e-4f);
}

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

TEST_F(MenuGl, TheMenuSceneLeavesItsLightingAndCullingState) {
  gMenuScene.SetupMenuSceneLights();
  EXPECT_TRUE(Enabled(GL_LIGHT0));
  EXPECT_TRUE(Enabled(GL_LIGHT1));
  EXPECT_TRUE(Enabled(GL_LIGHTING));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
  GLfloat value[4] = {};
  glGetLightfv(GL_LIGHT0, GL_POSITION, value);
  EXPECT_EQ(value[1], 80.0f);
  EXPECT_EQ(value[3], 0.0f) << "a directional light";
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, value);
  EXPECT_EQ(value[0], 1.0f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, value);
  EXPECT_EQ(value[0], 2.5f);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);
  GLfloat before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  gMenuScene.DrawMenuScene();
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  EXPECT_EQ(memcmp(before, after, sizeof before), 0) << "the matrix as it was";
  EXPECT_FALSE(Enabled(GL_LIGHTING));
  EXPECT_TRUE(Enabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(Enabled(GL_TEXTURE_2D));
  EXPECT_TRUE(Enabled(GL_LIGHT0));
  EXPECT_FALSE(Enabled(GL_LIGHT1));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  glLoadIdentity();
}

TEST_F(MenuGl, TheGameViewsFixedState) {
  ASSERT_TRUE(InitGlState());
  for (GLenum capability : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHT0, GL_LIGHTING, GL_COLOR_MATERIAL, GL_CULL_FACE}) {
    EXPECT_TRUE(Enabled(capability)) << std::hex << capability;
  }
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
  GLfloat value[4] = {};
  glGetMaterialfv(GL_BACK, GL_SHININESS, value);
  EXPECT_EQ(value[0], 10.0f);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, value);
  EXPECT_EQ(value[0], 1.0f);
  EXPECT_EQ(value[2], 1.0f);
}

TEST_F(MenuGl, LoadingStagesRunAtTheirThresholdsAndHandOver) {
  gCreditsShown = 0;
  gLoadingLevel = 1;
  gLoadingProgress = 0;
  int sceneAt = -1, glStateAt = -1, mapAt = -1, handOverAt = -1;
  bool barChecked = false;
  for (int pass = 0; pass < 400 && !gGameRunning; ++pass) {
    const int progress = gLoadingProgress;
    gMainMenu.RunMenuFrame();
    if (gSceneStarted && sceneAt < 0) sceneAt = progress;
    if (gGlStateSet && glStateAt < 0) glStateAt = progress;
    if (gMapStarted && mapAt < 0) mapAt = progress;
    if (gGameRunning) handOverAt = progress;
    gMainMenu.DrawMainMenu();
    if (progress == 100) {
      EXPECT_EQ(gShowMenuCursor, 0);
      // The bar: the frame from 256 to 800 at 722..732, the fill from 260, 359 wide.
      EXPECT_GT(Pixel(300, 727).sum(), 300) << "filled";
      EXPECT_GT(Pixel(610, 727).sum(), 300) << "filled up to 260 + 359";
      EXPECT_LT(Pixel(640, 727).sum(), 150) << "the empty trough";
      EXPECT_GT(LitPixels(640, 720, 800, 734, 200), 150) << "the frame's rim round the trough";
      barChecked = true;
    }
  }
  EXPECT_TRUE(barChecked);
  EXPECT_EQ(sceneAt, 35);
  EXPECT_EQ(glStateAt, 76);
  EXPECT_EQ(mapAt, 114);
  EXPECT_EQ(handOverAt, 151);
  EXPECT_EQ(gGameRunning, 1);
  EXPECT_EQ(gLoadingLevel, 0);
  EXPECT_EQ(gLoadingProgress, 0);
  gGameRunning = 0;
}

// A loading pass over an opaque loading picture draws neither the menu's background beneath
// it nor blends it, and shows the same picture as the full way does: the same picture with
// one texel a shade short of opaque (in the bottom-left corner) takes the full way, and the
// frames agree everywhere but round that texel. A translucent picture still shows the
// background through.
TEST_F(MenuGl, ALoadingPassShowsTheSamePictureOverAnyBackground) {
  const std::string loadscreen = "base/menu/loadscreen.tga", menuback = "base/menu/menuback2.tga";
  const std::string savedLoadscreen = ReadText(loadscreen), savedMenuback = ReadText(menuback);
  const int size = 64;
  std::vector<uint8_t> rgb(size * size * 3), rgba(size * size * 4), back(size * size * 3);
  for (int i = 0; i < size * size; ++i) {
    const uint8_t texel[3] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / size * 4),
                              static_cast<uint8_t>(255 - i % size * 3)};
    for (int c = 0; c < 3; ++c) {
      rgb[i * 3 + c] = texel[c];
      rgba[i * 4 + c] = texel[c];
      back[i * 3 + c] = c == 1 ? 250 : 10;  // a green background
    }
    rgba[i * 4 + 3] = i == 0 ? 254 : 255;
  }
  ASSERT_TRUE(WriteTga(menuback, size, size, 3, back.data(), false));
  const auto readFrame = [] {
    std::vector<unsigned char> pixels(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  // The first pass of a loading draws the picture; from the fourth on, the passes copy it as
  // they took it: the frames agree but for the bar (virtual y 722..733, 16 pixels up from the
  // bottom of the window).
  const auto loadingFrame = [&readFrame] {
    gMainMenu.InitMainMenu();
    gCreditsShown = 0;
    gLoadingLevel = 1;
    gLoadingProgress = 0;
    MenuPass();
    const std::vector<unsigned char> first = readFrame();
    for (int pass = 2; pass <= 5; ++pass) MenuPass();
    const std::vector<unsigned char> fifth = readFrame();
    const size_t barRows = 768 - 720;
    EXPECT_TRUE(std::equal(first.begin() + barRows * 1024 * 3, first.end(), fifth.begin() + barRows * 1024 * 3));
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 30 * 1024 * 3, fifth.begin()));
    gLoadingLevel = 0;
    gLoadingProgress = 0;
    return first;
  };
  ASSERT_TRUE(WriteTga(loadscreen, size, size, 3, rgb.data(), false));
  const std::vector<unsigned char> opaque = loadingFrame();
  ASSERT_TRUE(WriteTga(loadscreen, size, size, 4, rgba.data(), false));
  const std::vector<unsigned char> fullWay = loadingFrame();
  int differing = 0, differingAwayFromTheTexel = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const size_t at = (static_cast<size_t>(y) * 1024 + x) * 3;
      if (std::equal(&opaque[at], &opaque[at] + 3, &fullWay[at])) continue;
      ++differing;
      if (x > 40 || y > 40) ++differingAwayFromTheTexel;
    }
  }
  EXPECT_GT(differing, 0) << "the texel short of opaque shows the background through";
  EXPECT_EQ(differingAwayFromTheTexel, 0);
  // Half transparent: the green background shows through in the middle of the screen.
  for (int i = 0; i < size * size; ++i) rgba[i * 4 + 3] = 128;
  ASSERT_TRUE(WriteTga(loadscreen, size, size, 4, rgba.data(), false));
  const std::vector<unsigned char> translucent = loadingFrame();
  const size_t middle = (static_cast<size_t>(384) * 1024 + 512) * 3;
  EXPECT_GT(translucent[middle + 1], opaque[middle + 1] / 2 + 100);

  ASSERT_TRUE(WriteText(loadscreen, savedLoadscreen));
  ASSERT_TRUE(WriteText(menuback, savedMenuback));
  gMainMenu.InitMainMenu();
}

// From the fourth loading pass on, a pass that finds the picture it showed still in the back
// buffer draws only the bar; where the window has not kept it, the pass draws the picture again.
// Either way every pass shows the same frame.
TEST_F(MenuGl, ALoadingPassShowsTheSameFrameWhetherTheWindowKeptTheLastOne) {
  const auto readFrame = [] {
    std::vector<unsigned char> pixels(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  // The bar's frame as the demo has it (opaque: drawn again over itself), and half transparent
  // (the picture beneath must be put back before it is drawn again).
  const std::string loadBack = "base/menu/load_back.tga";
  const std::string savedLoadBack = ReadText(loadBack);
  const int size = 16;
  std::vector<uint8_t> translucent(size * size * 4);
  for (int i = 0; i < size * size; ++i) {
    translucent[i * 4 + 0] = 200;
    translucent[i * 4 + 1] = static_cast<uint8_t>(i * 5);
    translucent[i * 4 + 2] = 40;
    translucent[i * 4 + 3] = 128;
  }
  for (bool opaqueBar : {true, false}) {
    SCOPED_TRACE(opaqueBar ? "an opaque bar" : "a translucent bar");
    if (!opaqueBar) {
      ASSERT_TRUE(WriteTga(loadBack, size, size, 4, translucent.data(), false));
    }
    std::vector<std::vector<unsigned char>> frames[2];  // the window keeps its back buffer; it does not
    for (int w = 0; w < 2; ++w) {
      gMainMenu.InitMainMenu();
      gCreditsShown = 0;
      gLoadingLevel = 1;
      gLoadingProgress = 0;
      for (int pass = 1; pass <= 8; ++pass) {
        if (w == 1) {
          GLfloat clearColour[4];
          glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
          glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
          glClear(GL_COLOR_BUFFER_BIT);
          glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        }
        MenuPass();
        frames[w].push_back(readFrame());
      }
      gLoadingLevel = 0;
      gLoadingProgress = 0;
    }
    for (size_t pass = 0; pass < frames[0].size(); ++pass) {
      EXPECT_TRUE(frames[0][pass] == frames[1][pass]) << "pass " << pass + 1;
    }
    EXPECT_FALSE(frames[0][3] == frames[0][7]) << "the bar grows";
  }
  ASSERT_TRUE(WriteText(loadBack, savedLoadBack));
  gMainMenu.InitMainMenu();
}

// The game pass after the loading above: the level and the HUD, or the level alone while
// frames are recorded, or the debug overlay, or the level in lines.
TEST_F(MenuGl, RenderWorldDrawsTheLevelAndOneHud) {
  ASSERT_TRUE(gMapStarted) << "the loading test runs first";
  gGameRunning = 1;
  gShownFps = 77;
  auto render = [](uint8_t capture, uint8_t debug, uint8_t wireframe) {
    gCaptureFrames = capture;
    gDebugPrint = debug;
    gWireframe = wireframe;
    gSkipCameraUpdate = 1;  // the same view every time
    gShowMenuCursor = 1;
    ResyncGlState();  // as the shell's pass starts
    BeginFrame();
    RenderWorld();
    EXPECT_EQ(gShowMenuCursor, 0);
    EXPECT_EQ(Integer(GL_POLYGON_MODE), GL_FILL) << "the overlay leaves polygons filled";
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[1024 * 768 * 3]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());
    return std::string(reinterpret_cast<char*>(pixels.get()), 1024 * 768 * 3);
  };
  // Pixels that differ between two frames within a rectangle of the virtual screen.
  auto differing = [](const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
        if (a.compare(at, 3, b, at, 3) != 0) ++count;
      }
    return count;
  };
  auto lit = [](const std::string& frame) {
    int count = 0;
    for (size_t i = 0; i < frame.size(); i += 3 * 97) {
      if (static_cast<unsigned char>(frame[i]) + static_cast<unsigned char>(frame[i + 1]) +
              static_cast<unsigned char>(frame[i + 2]) >
          60)
        ++count;
    }
    return count * 97 * 3 * 100 / static_cast<int>(frame.size());  // percent
  };

  const std::string recorded = render(1, 0, 0);
  const std::string recordedAgain = render(1, 0, 0);
  const std::string plain = render(0, 0, 0);
  const std::string debug = render(0, 1, 0);
  const std::string lines = render(1, 0, 1);
  // A pass that ends with blending on (the HUD and the debug boxes leave it so) does not reach
  // the next frame's world: with this blend function any draw under blending would vanish.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_ONE);
  const std::string afterBlending = render(1, 0, 0);
  const bool blendingLeftOff = !glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  gCaptureFrames = 0;
  gDebugPrint = 0;
  gWireframe = 0;
  gGameRunning = 0;

  EXPECT_GT(lit(recorded), 60) << "the level fills the view";
  EXPECT_EQ(differing(recorded, recordedAgain, 0, 0, 1024, 768), 0) << "a still view draws the same frame";
  EXPECT_GT(differing(plain, recorded, 0, 0, 100, 18), 20) << "the frame rate at the top left";
  EXPECT_EQ(differing(plain, recorded, 100, 20, 1024, 768), 0) << "nothing else";
  EXPECT_GT(differing(debug, recorded, 930, 0, 1024, 18), 20) << "the overlay's frame rate at the top right";
  EXPECT_GT(differing(debug, recorded, 0, 58, 150, 118), 100) << "the overlay's camera position";
  EXPECT_EQ(differing(debug, recorded, 0, 0, 4, 18), 0) << "no plain frame rate";
  EXPECT_LT(lit(lines), lit(recorded) - 20) << "wireframe: lines over the cleared screen";
  EXPECT_EQ(differing(afterBlending, recorded, 0, 0, 1024, 768), 0) << "the world draws without blending";
  EXPECT_TRUE(blendingLeftOff) << "a frame without the HUD leaves blending off";
}

}  // namespace
