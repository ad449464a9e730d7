// The menu's and the HUD's rules that need no picture: the button's hit rectangle and label
// bands, the credits and loading bar arithmetic, the run-time clock and mode texts, the menu
// scene's angles, and the in-game keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/timer.h"
#include "engine/level/level_render.h"
#include "engine/shell.h"
#include "engine/ui/input.h"
#include "game/camera.h"
#include "game/hud.h"
#include "game/main_menu.h"
#include "game/menu_button.h"
#include "game/menu_scene.h"
#include "game/scene.h"
#include "platform/keyboard_mouse.h"

namespace {

// Input as the game polls it, fed straight into the platform's state.
class HeldInput {
public:
  // Clearing the platform state first keeps input held by an earlier test out of this one; gInput
  // is a single global, which a second live HeldInput would overwrite.
  HeldInput() {
    platform::ResetInputState();
    platform::SetInputFocus(true);
    gInput = new InputManager;
    gInput->InitInput(nullptr, nullptr, 0);
  }
  // Nulling gInput lets later tests check the no-manager case, and the reset keeps keys held here
  // from leaking into them.
  ~HeldInput() {
    delete gInput;
    gInput = nullptr;
    platform::ResetInputState();
  }
  // Button changes made through platform:: reach the button checks only after a poll, whereas
  // gMouseX and gMouseY are read directly and need none.
  void Poll() { gInput->UpdateInput(); }
};

MenuButton ButtonAt(int x, int y, int width, int height) {
  MenuButton button;
  button.x = x;
  button.y = y;
  button.width = width;
  button.height = height;
  return button;
}

}  // namespace

// Inside is strict on every side: with x 100 and width 84, x 100 and 184 miss while 101 and 183
// hit, and y likewise must lie strictly between 200 and 225.
TEST(MenuButtonRules, HoverIsStrictOnEverySide) {
  const MenuButton button = ButtonAt(100, 200, 84, 25);
  const struct {
    int mouseX, mouseY;
    bool inside;
  } cases[] = {
      {100, 210, false}, {101, 210, true},  {184, 210, false}, {183, 210, true},  {150, 200, false},
      {150, 201, true},  {150, 225, false}, {150, 224, true},  {100, 200, false}, {101, 201, true},
      {184, 225, false}, {183, 224, true},  {0, 0, false},     {-5, 210, false},  {150, 1000, false},
  };
  for (const auto& c : cases) {
    gMouseX = c.mouseX;
    gMouseY = c.mouseY;
    EXPECT_EQ(button.IsMenuButtonHovered(), c.inside) << c.mouseX << "," << c.mouseY;
  }
}

TEST(MenuButtonRules, ClickNeedsTheLeftButtonInside) {
  HeldInput input;
  const MenuButton button = ButtonAt(100, 200, 84, 25);
  gMouseX = 50;
  gMouseY = 210;
  // Clicks read the held state, not a fresh press, so a left button pressed outside counts once
  // the pointer moves in.
  platform::SetMouseButtonState(0, true);  // held before the pointer reaches the button
  input.Poll();
  EXPECT_FALSE(button.IsMenuButtonClicked()) << "outside";
  gMouseX = 101;
  EXPECT_TRUE(button.IsMenuButtonClicked()) << "the first frame inside";
  input.Poll();
  EXPECT_TRUE(button.IsMenuButtonClicked()) << "every frame it is held";
  platform::SetMouseButtonState(0, false);
  platform::SetMouseButtonState(1, true);  // the right button does not click
  input.Poll();
  EXPECT_FALSE(button.IsMenuButtonClicked());
  gMouseX = 100;  // on the edge
  platform::SetMouseButtonState(0, true);
  input.Poll();
  EXPECT_FALSE(button.IsMenuButtonClicked());
}

// A toggle's button counts the left button's presses on it, not the polls it is held on it.
TEST(MenuButtonRules, PressesAreTheLeftButtonGoingDownInside) {
  const MenuButton button = ButtonAt(100, 200, 84, 25);
  gMouseX = 150;
  gMouseY = 210;
  // Read before HeldInput exists, when there is no input manager to ask.
  EXPECT_EQ(button.MenuButtonPresses(), 0) << "no input manager";
  HeldInput input;
  const struct {
    int x;
    int left, right;  // 1 down, -1 up, 0 as it was
    int presses;
    const char* what;
  } steps[] = {
      {150, 1, 0, 1, "pressed inside"},
      {150, 0, 0, 0, "held on"},
      {150, -1, 0, 0, "let go"},
      {50, 1, 0, 0, "pressed outside"},
      {150, 0, 0, 0, "held on into the button"},
      {150, -1, 1, 0, "the right button"},
      {100, 1, -1, 0, "pressed on the edge"},
      {101, -1, 0, 0, "let go just inside"},
      {101, 1, 0, 1, "pressed just inside"},
  };
  // A press counts only on the poll where the left button goes from up to down with the pointer
  // strictly inside; moving in while held, the right button and a press at x 100 count zero.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    gMouseX = step.x;
    // Zero leaves that button as before, so held stays held.
    if (step.left) platform::SetMouseButtonState(0, step.left > 0);
    if (step.right) platform::SetMouseButtonState(1, step.right > 0);
    input.Poll();
    EXPECT_EQ(button.MenuButtonPresses(), step.presses);
  }
}

TEST(MenuButtonRules, ClickWithoutAnInputManagerIsNoClick) {
  const MenuButton button = ButtonAt(100, 200, 84, 25);
  gMouseX = 150;
  gMouseY = 210;
  EXPECT_FALSE(button.IsMenuButtonClicked());
}

// The offset steps at y 450, 550 and 670: 12 below 450, 16 to 549, 20 to 669, then 22 with no
// upper limit.
TEST(MenuButtonRules, LabelOffsetsByBand) {
  const struct {
    int y, offset;
  } cases[] = {{0, 12},   {350, 12}, {449, 12}, {450, 16}, {451, 16}, {549, 16}, {550, 20},
               {551, 20}, {669, 20}, {670, 22}, {671, 22}, {767, 22}, {768, 22}, {2000, 22}};
  for (const auto& c : cases) EXPECT_EQ(MenuButtonLabelOffset(c.y), c.offset) << c.y;
}

// The cases fit width / 2 + 50 - length * 11 / 2 in integers: 1024 with 40 characters gives 512 +
// 50 - 220 = 342, and 3 characters give 33 / 2 = 16.
TEST(MainMenuRules, CreditsLinesStartLeftOfTheMiddleByHalfTheirLength) {
  const std::string forty(40, 'x');
  EXPECT_EQ(CreditsLineX(1024, forty.c_str()), 342);
  EXPECT_EQ(CreditsLineX(1024, ""), 562);
  EXPECT_EQ(CreditsLineX(800, forty.c_str()), 230);
  EXPECT_EQ(CreditsLineX(1024, "abc"), 512 - 16 + 50) << "33 / 2 in whole units";
}

TEST(MainMenuRules, CreditsAreSeventeenLinesOfAtMostSeventyTwo) {
  int empty = 0;
  for (const char* line : gCreditsLines) {
    ASSERT_NE(line, nullptr);
    EXPECT_LE(strlen(line), 72u) << line;
    for (const char* c = line; *c; ++c) EXPECT_TRUE(*c >= 32 && *c < 127) << "the font has glyphs for ASCII only";
    if (!*line) ++empty;
  }
  EXPECT_GE(empty, 4) << "groups parted by empty lines";
}

TEST(MainMenuRules, LoadingBarWidth) {
  // The cases fit progress times 3.59, truncated: 35 gives 125.65, kept as 125, and 151 gives
  // 542.09, kept as 542.
  const struct { int progress, width; } cases[] = {{0, 0}, {1, 3}, {35, 125}, {100, 359}, {150, 538}, {151, 542}};
  for (const auto& c : cases) EXPECT_EQ(LoadingBarWidth(c.progress), c.width) << c.progress;
  EXPECT_LT(LoadingBarWidth(150), 544 - 4) << "the last bar stays inside its frame";
}

// 1000 gives 0:01, so the clock is read in thousandths of a second; seconds are truncated (59999
// shows 0:59) and padded to two digits, while minutes are neither padded nor capped.
TEST(HudRules, RuntimeClockText) {
  const struct {
    float clock;
    const char* text;
  } cases[] = {{0.0f, "0:00"},     {999.0f, "0:00"},    {1000.0f, "0:01"},    {59999.0f, "0:59"},    {60000.0f, "1:00"},
               {75000.0f, "1:15"}, {599999.0f, "9:59"}, {600000.0f, "10:00"}, {6000000.0f, "100:00"}};
  for (const auto& c : cases) {
    char text[32];
    FormatRuntimeClock(c.clock, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.clock;
  }
}

// The first argument picks Player or Bird; no-clip replaces the word Player but is appended to
// Bird.
TEST(HudRules, ModeText) {
  EXPECT_STREQ(HudModeText(1, 0), "Player");
  EXPECT_STREQ(HudModeText(1, 1), "NoClip");
  EXPECT_STREQ(HudModeText(0, 0), "Bird");
  EXPECT_STREQ(HudModeText(0, 1), "Bird NoClip");
}

// The third angle steps 0.09 a call, so call 4001 would carry it past 360 and resets it to exactly
// 0, not to the 0.09 beyond. The first steps 0.057, and 6315 × 0.057 = 359.955, so it wraps on
// call 6316.
TEST(MenuSceneRules, AnglesWrapPastAFullTurn) {
  for (float& angle : gMenuSceneAngles) angle = 0.0f;
  for (int i = 0; i < 4000; ++i) gMenuScene.AdvanceMenuScene(16);
  EXPECT_GT(gMenuSceneAngles[2], 359.9f) << "4000 steps of 0.09 reach 360 but do not pass it";
  gMenuScene.AdvanceMenuScene(16);
  EXPECT_EQ(gMenuSceneAngles[2], 0.0f) << "the 4001st call wraps the third angle";
  for (int i = 4001; i < 6315; ++i) gMenuScene.AdvanceMenuScene(16);
  EXPECT_GT(gMenuSceneAngles[0], 359.9f);
  gMenuScene.AdvanceMenuScene(16);
  EXPECT_EQ(gMenuSceneAngles[0], 0.0f) << "the 6316th call wraps the first angle";
}

// Each call adds a fixed step regardless of its frame time argument.
TEST(MenuSceneRules, TheStepIgnoresTheFrameTime) {
  for (float& angle : gMenuSceneAngles) angle = 0.0f;
  gMenuScene.AdvanceMenuScene(1);
  const float slow[3] = {gMenuSceneAngles[0], gMenuSceneAngles[1], gMenuSceneAngles[2]};
  for (float& angle : gMenuSceneAngles) angle = 0.0f;
  gMenuScene.AdvanceMenuScene(100000);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gMenuSceneAngles[i], slow[i]);
  EXPECT_FLOAT_EQ(slow[0], 0.057f);
  EXPECT_FLOAT_EQ(slow[1], 0.0825f);
  EXPECT_FLOAT_EQ(slow[2], 0.09f);
}

// F5, F4 and Tab flip their flags once a press, however long the key is then held and
// whatever the other keys do meanwhile; the keyboard's auto-repeats of a held key are no presses.
TEST(GameKeys, EachToggleFlipsOncePerPress) {
  // The first F5 expects player 0, so ResetCamera leaves the player flag at 1.
  HeldInput input;
  ResetGameFrame();
  ResetCamera();
  gGameRunning = 1;
  gWireframe = 0;

  // kDown and kRepeat both just hold the key, so a keyboard repeat reads as a key still down and
  // flips nothing; kTap and kTwoTaps release the key before the pass, so presses must count even
  // when the key is up when read.
  enum Act { kDown, kRepeat, kUp, kTap, kTwoTaps, kNone };
  const struct {
    Act act;
    int key;
    float passTime;  // game clock units since the pass before
    int player, noClip, wireframe;
    const char* what;
  } steps[] = {
      {kDown, DIK_F5, 20.0f, 0, 0, 0, "F5 pressed: Bird"},
      {kRepeat, DIK_F5, 100.0f, 0, 0, 0, "held 120 units, the keyboard repeating it"},
      {kNone, 0, 200.0f, 0, 0, 0, "held 320 units"},
      {kRepeat, DIK_F5, 1400.0f, 0, 0, 0, "held over a second"},
      {kDown, DIK_F4, 1.0f, 0, 1, 0, "F4 pressed with F5 still held: no-clip on"},
      {kUp, DIK_F5, 20.0f, 0, 1, 0, "F5 let go"},
      {kTap, DIK_TAB, 20.0f, 0, 1, 1, "Tab pressed and let go between two passes: wireframe on"},
      {kNone, 0, 20.0f, 0, 1, 1, "nothing pressed"},
      {kTwoTaps, DIK_TAB, 20.0f, 0, 1, 1, "Tab twice between two passes: off and on again"},
      {kDown, DIK_F5, 20.0f, 1, 1, 1, "F5 again: Player"},
      {kUp, DIK_F4, 20.0f, 1, 1, 1, "F4 let go"},
      {kDown, DIK_F4, 20.0f, 1, 0, 1, "F4 again: no-clip off"},
      {kDown, DIK_TAB, 20.0f, 1, 0, 0, "Tab again: wireframe off"},
      {kNone, 0, 2500.0f, 1, 0, 0, "all held on: nothing flips"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    switch (step.act) {
      case kDown:
      case kRepeat: platform::SetKeyState(step.key, true); break;
      case kUp: platform::SetKeyState(step.key, false); break;
      case kTwoTaps:
        platform::SetKeyState(step.key, true);
        platform::SetKeyState(step.key, false);
        // The second tap flips the flag back, so it ends where it began.
        [[fallthrough]];
      case kTap:
        platform::SetKeyState(step.key, true);
        platform::SetKeyState(step.key, false);
        break;
      case kNone: break;
    }
    // Up to 2500 units pass between polls, showing that a long hold never becomes a second press.
    gGameClock += step.passTime;
    gSkipCameraUpdate = 1;  // the camera is not part of this
    ProcessGameKeys();
    EXPECT_EQ(gCamera.player, step.player);
    EXPECT_EQ(gNoClip, step.noClip);
    EXPECT_EQ(gWireframe, step.wireframe);
  }
  for (int key : {DIK_F4, DIK_F5, DIK_TAB}) platform::SetKeyState(key, false);
  ResetGameFrame();
  ResetCamera();
  gWireframe = 0;
}

TEST(GameKeys, DevToolsTuneOnlyWithTheSwitch) {
  HeldInput input;
  ResetGameFrame();
  ResetShellState();
  platform::SetKeyState(DIK_ADD, true);
  ProcessGameKeys();
  EXPECT_EQ(gDevTuning, 0.0f);
  gDevTools = 1;
  for (int i = 0; i < 3; ++i) {
    // ProcessGameKeys clears gSkipCameraUpdate, as the last test checks, so it is set before each
    // pass.
    gSkipCameraUpdate = 1;
    ProcessGameKeys();  // every pass, no debounce
  }
  // Held plus adds 0.1 per pass, 0.3 after three; one pass of minus takes 0.1 back.
  EXPECT_NEAR(gDevTuning, 0.3f, 1e-5f);
  platform::SetKeyState(DIK_ADD, false);
  platform::SetKeyState(DIK_SUBTRACT, true);
  gSkipCameraUpdate = 1;
  ProcessGameKeys();
  EXPECT_NEAR(gDevTuning, 0.2f, 1e-5f);
  ResetShellState();
}

TEST(GameKeys, TheFirstGamePassLeavesTheCameraAlone) {
  HeldInput input;
  // The view point lies one unit along +z from the eye at (10, 20, 30), so forward means rising z.
  gCamera.PositionCamera(10.0f, 20.0f, 30.0f, 10.0f, 20.0f, 31.0f, 0.0f, 1.0f, 0.0f);
  platform::SetKeyState(DIK_W, true);  // forward
  gSkipCameraUpdate = 1;
  gFrameTime = 50.0f;
  ProcessGameKeys();
  // The first pass only clears the skip flag; held W and a 50-unit frame leave the camera exactly
  // in place.
  EXPECT_EQ(gSkipCameraUpdate, 0);
  const Vec3 position = gCamera.GetCameraPosition();
  EXPECT_EQ(position.x, 10.0f);
  EXPECT_EQ(position.y, 20.0f);
  EXPECT_EQ(position.z, 30.0f);

  gCamera.player = 0;  // flying: no floor needed under the camera
  ProcessGameKeys();
  const Vec3 moved = gCamera.GetCameraPosition();
  EXPECT_GT(moved.z, 30.0f) << "the second pass walks forward";
  gCamera.player = 1;
}
