// The keyboard and mouse: code maps, and the input manager on the state built from events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <set>

#include "engine/input.h"
#include "engine/timer.h"
#include "platform/input_events.h"
#include "platform/keyboard_mouse.h"
#include "platform/window.h"

namespace {

void Key(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  platform::OnInputEvent(event);
}

void Button(int sdlButton, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = static_cast<Uint8>(sdlButton);
  platform::OnInputEvent(event);
}

void Motion(int dx, int dy, int x = 0, int y = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  event.motion.x = x;
  event.motion.y = y;
  platform::OnInputEvent(event);
}

void Wheel(int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  platform::OnInputEvent(event);
}

class Input : public ::testing::Test {
protected:
  void SetUp() override { platform::ResetInputState(); }
  void TearDown() override { platform::ResetInputState(); }
};

}  // namespace

TEST(KeyMap, ScancodesBecomeDirectInputCodes) {
  const struct {
    SDL_Scancode scancode;
    int dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_1, 0x02},       {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},    {SDL_SCANCODE_Q, 0x10},
      {SDL_SCANCODE_W, 0x11},        {SDL_SCANCODE_P, 0x19},       {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_LCTRL, 0x1D},    {SDL_SCANCODE_A, 0x1E},       {SDL_SCANCODE_S, 0x1F},
      {SDL_SCANCODE_D, 0x20},        {SDL_SCANCODE_L, 0x26},       {SDL_SCANCODE_GRAVE, 0x29},
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_SLASH, 0x35},   {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_LALT, 0x38},     {SDL_SCANCODE_SPACE, 0x39},   {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_F11, 0x57},     {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_0, 0x52},    {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_RCTRL, 0x9D},    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},
      {SDL_SCANCODE_PAUSE, 0xC5},    {SDL_SCANCODE_HOME, 0xC7},    {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_PAGEUP, 201},    {SDL_SCANCODE_LEFT, 0xCB},    {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_END, 0xCF},      {SDL_SCANCODE_DOWN, 0xD0},    {SDL_SCANCODE_PAGEDOWN, 209},
      {SDL_SCANCODE_INSERT, 0xD2},   {SDL_SCANCODE_DELETE, 0xD3},  {SDL_SCANCODE_LGUI, 0xDB},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
  for (int unmapped : {static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_SCANCODE_AUDIONEXT), -1,
                       static_cast<int>(SDL_NUM_SCANCODES), 100000})
    EXPECT_EQ(platform::DikFromScancode(unmapped), 0) << unmapped;
}

TEST(KeyMap, NoTwoKeysShareACode) {
  std::set<int> seen;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int dik = platform::DikFromScancode(scancode);
    if (dik == 0 || scancode == SDL_SCANCODE_NONUSHASH) continue;  // the ISO key sits where '\' is
    EXPECT_TRUE(seen.insert(dik).second) << "code " << dik << " twice";
  }
  EXPECT_GT(seen.size(), 100u);
}

TEST(KeyMap, MouseButtons) {
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_X1), 3);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_X2), -1);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(0), -1);
}

TEST_F(Input, WithoutFocusNothingIsAcquiredAndNothingReadsPressed) {
  InputManager input;
  EXPECT_FALSE(input.IsKeyDown(28)) << "no keyboard yet";
  EXPECT_FALSE(input.IsKeyUp(28));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_FALSE(input.InitInput(nullptr, nullptr, 0));
  EXPECT_TRUE(input.UpdateInput());
  EXPECT_FALSE(input.IsKeyDown(28));
  EXPECT_TRUE(input.IsKeyUp(28));
}

TEST_F(Input, DevicesStartedBeforeTheFocusArrivesWorkOnceItDoes) {
  InputManager input;
  EXPECT_FALSE(input.InitInput(nullptr, nullptr, 0)) << "the window is shown, its focus not yet reported";
  platform::OnFocusChanged(true);
  Key(SDL_SCANCODE_RETURN, true);
  Button(SDL_BUTTON_LEFT, true);
  Motion(5, -2);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(28));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  input.UpdateInput();
  EXPECT_TRUE(input.IsMouseButtonDown(0)) << "still held";
  Motion(5, -2);
  input.UpdateInput();
  EXPECT_EQ(input.GetMouseState().dx, 5);
  EXPECT_EQ(input.GetMouseState().dy, -2);
}

TEST_F(Input, HeldKeysAndButtonsFollowTheEvents) {
  platform::OnFocusChanged(true);
  InputManager input;
  EXPECT_TRUE(input.InitInput(nullptr, nullptr, 0));
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_W, true);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_X1, true);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(28));
  EXPECT_TRUE(input.IsKeyDown(0x11));
  EXPECT_FALSE(input.IsKeyDown(0x1F));
  EXPECT_TRUE(input.IsKeyUp(0x1F));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  EXPECT_FALSE(input.IsMouseButtonDown(1));
  EXPECT_TRUE(input.IsMouseButtonUp(1));
  EXPECT_TRUE(input.IsMouseButtonDown(3));
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(28)) << "still held";
  Key(SDL_SCANCODE_RETURN, false);
  Button(SDL_BUTTON_LEFT, false);
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(28));
  EXPECT_TRUE(input.IsKeyDown(0x11));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
  // Codes outside the arrays are never pressed.
  for (int code : {-1, 256, 1000}) {
    EXPECT_FALSE(input.IsKeyDown(code));
    EXPECT_FALSE(input.IsKeyUp(code));
  }
  for (int button : {-1, 4, 100}) {
    EXPECT_FALSE(input.IsMouseButtonDown(button));
    EXPECT_FALSE(input.IsMouseButtonUp(button));
  }
}

TEST_F(Input, ATapBetweenTwoPollsIsSeenOnce) {
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_RETURN, false);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_RIGHT, false);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(28));
  EXPECT_TRUE(input.IsMouseButtonDown(1));
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(28));
  EXPECT_FALSE(input.IsMouseButtonDown(1));
}

TEST_F(Input, MouseMotionAndWheelAddUpBetweenPolls) {
  platform::OnFocusChanged(true);
  InputManager input;
  Motion(50, 50);  // before acquiring: not counted
  input.InitInput(nullptr, nullptr, 0);
  Motion(3, -4);
  Motion(10, 1);
  Wheel(1);
  Wheel(1);
  input.UpdateInput();
  platform::MouseState state = input.GetMouseState();
  EXPECT_EQ(state.dx, 13);
  EXPECT_EQ(state.dy, -3);
  EXPECT_EQ(state.wheel, 240);
  input.UpdateInput();
  state = input.GetMouseState();
  EXPECT_EQ(state.dx, 0);
  EXPECT_EQ(state.dy, 0);
  EXPECT_EQ(state.wheel, 0);
  Wheel(-1);
  input.UpdateInput();
  EXPECT_EQ(input.GetMouseState().wheel, -120);
}

TEST_F(Input, LosingTheFocusKeepsTheLastStateUntilItComesBack) {
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  Key(SDL_SCANCODE_A, true);
  Button(SDL_BUTTON_LEFT, true);
  input.UpdateInput();
  ASSERT_TRUE(input.IsKeyDown(0x1E));
  platform::OnFocusChanged(false);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_D, true);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(0x1E)) << "the last state stays while in the background";
  EXPECT_FALSE(input.IsKeyDown(0x20));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  EXPECT_FALSE(platform::AcquireKeyboard());
  // Back in front: the first poll re-acquires and reports what is held now.
  platform::OnFocusChanged(true);
  Key(SDL_SCANCODE_D, true);
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(0x1E));
  EXPECT_TRUE(input.IsKeyDown(0x20));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
}

TEST_F(Input, ReinitialisingAndShuttingDown) {
  platform::OnFocusChanged(true);
  InputManager input;
  EXPECT_TRUE(input.InitInput(nullptr, nullptr, 0));
  EXPECT_TRUE(input.InitInput(nullptr, nullptr, 0));  // replaces the first devices
  Key(SDL_SCANCODE_SPACE, true);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(0x39));
  EXPECT_TRUE(input.AcquireInput());
  EXPECT_FALSE(input.IsKeyDown(0x39)) << "acquiring clears the key bytes";
  EXPECT_TRUE(input.ShutdownInput());
  EXPECT_FALSE(input.IsKeyDown(0x39));
  EXPECT_FALSE(input.IsKeyUp(0x39));
  EXPECT_TRUE(input.ShutdownInput());
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(0x39));
}

TEST_F(Input, MouseLookReadsAndRecentresTheCursor) {
  int x = -1, y = -1;
  Motion(4, 4, 200, 150);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 200) << "outside relative mode the cursor is the pointer";
  EXPECT_EQ(y, 150);
  // In the game: relative motion moves a cursor that the camera puts back at the centre.
  platform::SetRelativeMouseMode(true);
  EXPECT_TRUE(platform::IsRelativeMouseMode());
  platform::SetCursorPosition(512, 384);
  Motion(10, -5, 900, 900);
  Motion(3, 2, 0, 0);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 525);
  EXPECT_EQ(y, 381);
  platform::SetCursorPosition(512, 384);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
  platform::SetRelativeMouseMode(false);
  Motion(1, 1, 30, 40);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

TEST_F(Input, EventsPushedIntoTheQueueReachTheStateThroughThePump) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // the queue needs no screen
  ASSERT_TRUE(platform::InitPlatform()) << platform::LastError();
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_PAGEUP;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  platform::Message message;
  while (platform::PeekMessage(message)) {
  }
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(201));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  platform::ShutdownPlatform();
}

TEST_F(Input, ThePointerIsGrabbedWhileTheGameRuns) {
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  input.UpdateInput();
  EXPECT_FALSE(platform::IsRelativeMouseMode()) << "the menu";
  gGameRunning = 1;
  input.UpdateInput();
  EXPECT_TRUE(platform::IsRelativeMouseMode());
  input.ShutdownInput();
  EXPECT_FALSE(platform::IsRelativeMouseMode()) << "given back at shutdown";
  gGameRunning = 0;
}
