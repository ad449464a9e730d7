// The keyboard and mouse: code maps, and the input manager on the state built from events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <set>

#include "engine/core/timer.h"
#include "engine/ui/input.h"
#include "platform/input_events.h"
#include "platform/keyboard_mouse.h"
#include "platform/window.h"

namespace {

// Builds a zeroed SDL event that carries only the type and the scancode, and hands it straight to
// platform::OnInputEvent without going through SDL's queue. Its repeat flag and timestamp stay 0,
// so it reads as a plain press or release at time zero.
void Key(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  platform::OnInputEvent(event);
}

// A key-down the keyboard repeats while the key is held on.
void Repeat(SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = scancode;
  // A non-zero repeat marks the key-down as the keyboard's auto-repeat. The press-count test
  // expects such events to keep the key held without adding a press.
  event.key.repeat = 1;
  platform::OnInputEvent(event);
}

// Feeds the change in by two routes. It sends a window event with a timestamp, which KeyAt events
// at the same stamp can follow, and it calls OnFocusChanged. Tests that only call OnFocusChanged
// skip the event side.
void Focus(bool gained, uint32_t stamp) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  event.window.timestamp = stamp;
  platform::OnInputEvent(event);
  platform::OnFocusChanged(gained);
}

// Like Key, but with a timestamp. A key-down can then sit at the very moment of a focus gain, with
// the same stamp and no event between them. The focus test expects such a key-down to count as
// held across the switch, not as pressed.
void KeyAt(SDL_Scancode scancode, bool down, uint32_t stamp) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = scancode;
  event.key.timestamp = stamp;
  platform::OnInputEvent(event);
}

// Takes SDL's raw button number, not the manager's index; MouseButtonIndexFromSdl does that
// mapping.
void Button(int sdlButton, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = static_cast<Uint8>(sdlButton);
  platform::OnInputEvent(event);
}

// xrel and yrel are the deltas the manager sums into MouseState between polls. x and y are the
// absolute pointer position, which sets the cursor only outside relative mode, as the mouse-look
// test shows.
void Motion(int dx, int dy, int x = 0, int y = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  event.motion.x = x;
  event.motion.y = y;
  platform::OnInputEvent(event);
}

// One wheel notch per call. The wheel test expects each notch to add 120 to MouseState::wheel, so
// two notches give 240 and -1 gives -120.
void Wheel(int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  platform::OnInputEvent(event);
}

// The platform's input state is fed by free functions and lives outside any InputManager. It is
// reset before and after each test so that one test's keys, focus and cursor cannot reach the
// next.
class Input : public ::testing::Test {
protected:
  void SetUp() override { platform::ResetInputState(); }
  void TearDown() override { platform::ResetInputState(); }
};

}  // namespace

// Each row pairs an SDL scancode with the DIK code that InputManager's queries take. Left Alt
// becomes DIK_LMENU and Page Up/Down become DIK_PRIOR/DIK_NEXT.
TEST(KeyMap, ScancodesBecomeDirectInputCodes) {
  // clang-format off
  const struct {
    SDL_Scancode scancode;
    int dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},       {SDL_SCANCODE_1, DIK_1},
      {SDL_SCANCODE_0, DIK_0},                 {SDL_SCANCODE_BACKSPACE, DIK_BACK},
      {SDL_SCANCODE_TAB, DIK_TAB},             {SDL_SCANCODE_Q, DIK_Q},
      {SDL_SCANCODE_W, DIK_W},                 {SDL_SCANCODE_P, DIK_P},
      {SDL_SCANCODE_RETURN, DIK_RETURN},       {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_A, DIK_A},                 {SDL_SCANCODE_S, DIK_S},
      {SDL_SCANCODE_D, DIK_D},                 {SDL_SCANCODE_L, DIK_L},
      {SDL_SCANCODE_GRAVE, DIK_GRAVE},         {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH}, {SDL_SCANCODE_Z, DIK_Z},
      {SDL_SCANCODE_M, DIK_M},                 {SDL_SCANCODE_SLASH, DIK_SLASH},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},       {SDL_SCANCODE_LALT, DIK_LMENU},
      {SDL_SCANCODE_SPACE, DIK_SPACE},         {SDL_SCANCODE_F1, DIK_F1},
      {SDL_SCANCODE_F10, DIK_F10},             {SDL_SCANCODE_F11, DIK_F11},
      {SDL_SCANCODE_F12, DIK_F12},             {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
      {SDL_SCANCODE_KP_0, DIK_NUMPAD0},        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
      {SDL_SCANCODE_RALT, DIK_RMENU},          {SDL_SCANCODE_PAUSE, DIK_PAUSE},
      {SDL_SCANCODE_HOME, DIK_HOME},           {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_PAGEUP, DIK_PRIOR},        {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},         {SDL_SCANCODE_END, DIK_END},
      {SDL_SCANCODE_DOWN, DIK_DOWN},           {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_INSERT, DIK_INSERT},       {SDL_SCANCODE_DELETE, DIK_DELETE},
      {SDL_SCANCODE_LGUI, DIK_LWIN},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(platform::DikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
  // These values are passed as plain ints, including negatives and values at or past
  // SDL_NUM_SCANCODES. Each must map to 0, the same "no key" answer as a scancode that has no
  // mapping.
  for (int unmapped : {static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_SCANCODE_AUDIONEXT), -1,
                       static_cast<int>(SDL_NUM_SCANCODES), 100000})
    EXPECT_EQ(platform::DikFromScancode(unmapped), 0) << unmapped;
}

TEST(KeyMap, NoTwoKeysShareACode) {
  std::set<int> seen;
  // Walks every scancode SDL defines; a result of 0 means unmapped and is skipped.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int dik = platform::DikFromScancode(scancode);
    if (dik == 0 || scancode == SDL_SCANCODE_NONUSHASH) continue;  // the ISO key sits where '\' is
    EXPECT_TRUE(seen.insert(dik).second) << "code " << dik << " twice";
  }
  // More than 100 distinct codes must be mapped, so a table that maps almost nothing cannot pass
  // the uniqueness check by default.
  EXPECT_GT(seen.size(), 100u);
}

// The manager indexes four buttons: left 0, right 1, middle 2, X1 3. SDL numbers left, middle and
// right as 1, 2 and 3, so right and middle swap places in this mapping. X2 and button 0 have no
// index and give -1.
TEST(KeyMap, MouseButtons) {
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_X1), 3);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(SDL_BUTTON_X2), -1);
  EXPECT_EQ(platform::MouseButtonIndexFromSdl(0), -1);
}

// Before InitInput there is no keyboard, so IsKeyDown and IsKeyUp both read false. InitInput
// without focus returns false, yet after it IsKeyUp reads true, so the device exists without being
// acquired. The Return sent before any focus never shows as down.
TEST_F(Input, WithoutFocusNothingIsAcquiredAndNothingReadsPressed) {
  InputManager input;
  EXPECT_FALSE(input.IsKeyDown(DIK_RETURN)) << "no keyboard yet";
  EXPECT_FALSE(input.IsKeyUp(DIK_RETURN));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_FALSE(input.InitInput(nullptr, nullptr, 0));
  EXPECT_TRUE(input.UpdateInput());
  EXPECT_FALSE(input.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(input.IsKeyUp(DIK_RETURN));
}

TEST_F(Input, DevicesStartedBeforeTheFocusArrivesWorkOnceItDoes) {
  InputManager input;
  // InitInput fails here only because no focus has been reported. The devices it made are kept,
  // and the first UpdateInput after OnFocusChanged(true) sees the key and button that followed.
  EXPECT_FALSE(input.InitInput(nullptr, nullptr, 0)) << "the window is shown, its focus not yet reported";
  platform::OnFocusChanged(true);
  Key(SDL_SCANCODE_RETURN, true);
  Button(SDL_BUTTON_LEFT, true);
  Motion(5, -2);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  // A second poll with no new events keeps the button down. Held state lasts until a release
  // event, unlike presses and motion.
  input.UpdateInput();
  EXPECT_TRUE(input.IsMouseButtonDown(0)) << "still held";
  // MouseState holds only the deltas since the previous poll, so this reads 5,-2 rather than a
  // running total with the earlier motion.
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
  EXPECT_TRUE(input.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(input.IsKeyDown(DIK_W));
  // A key that never got an event reads up.
  EXPECT_FALSE(input.IsKeyDown(DIK_S));
  EXPECT_TRUE(input.IsKeyUp(DIK_S));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  EXPECT_FALSE(input.IsMouseButtonDown(1));
  EXPECT_TRUE(input.IsMouseButtonUp(1));
  EXPECT_TRUE(input.IsMouseButtonDown(3));
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_RETURN)) << "still held";
  Key(SDL_SCANCODE_RETURN, false);
  Button(SDL_BUTTON_LEFT, false);
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(input.IsKeyDown(DIK_W));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
  // Codes outside the arrays are never pressed.
  for (int code : {-1, 256, 1000}) {
    // Keys are indexed 0 to 255. Outside that range both IsKeyDown and IsKeyUp are false, so
    // IsKeyUp is not simply the negation of IsKeyDown.
    EXPECT_FALSE(input.IsKeyDown(code));
    EXPECT_FALSE(input.IsKeyUp(code));
  }
  for (int button : {-1, 4, 100}) {
    // Buttons are indexed 0 to 3; 4 is already out of range and reads neither down nor up.
    EXPECT_FALSE(input.IsMouseButtonDown(button));
    EXPECT_FALSE(input.IsMouseButtonUp(button));
  }
}

// A down and an up that both arrive before one poll still make that poll report the key and the
// button as down. The next poll, with no events, reports them up.
TEST_F(Input, ATapBetweenTwoPollsIsSeenOnce) {
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_RETURN, false);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_RIGHT, false);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(input.IsMouseButtonDown(1));
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(DIK_RETURN));
  EXPECT_FALSE(input.IsMouseButtonDown(1));
}

// A press is the key or button going down from up, reported by the one poll after it: held
// over many polls and auto-repeated by the keyboard, it is still the one press; a tap that
// fell between two polls is a press too, and two taps there are two.
TEST_F(Input, APressIsReportedByThePollAfterItOnly) {
  platform::OnFocusChanged(true);
  InputManager input;
  // Before InitInput there is no keyboard, and every press count is 0.
  EXPECT_EQ(input.KeyPresses(DIK_TAB), 0) << "no keyboard yet";
  input.InitInput(nullptr, nullptr, 0);
  // Each row gives the events of one step and what the poll right after them must report. A tap
  // expects 1 press and held true, because it reads as held for exactly that poll.
  const struct {
    std::function<void()> act;
    int tabPresses, leftPresses;
    bool tabHeld, leftHeld;
    const char* what;
  } steps[] = {
      {[] {}, 0, 0, false, false, "nothing"},
      {[] {
         Key(SDL_SCANCODE_TAB, true);
         Button(SDL_BUTTON_LEFT, true);
       },
       1, 1, true, true, "pressed"},
      {[] {}, 0, 0, true, true, "held on"},
      {[] {
         // Auto-repeated key-downs keep TAB held and add no press, even when two of them come
         // between polls.
         Repeat(SDL_SCANCODE_TAB);
         Repeat(SDL_SCANCODE_TAB);
       },
       0, 0, true, true, "held on, the keyboard repeating the key"},
      {[] { Repeat(SDL_SCANCODE_TAB); }, 0, 0, true, true, "and again"},
      {[] {
         Key(SDL_SCANCODE_TAB, false);
         Button(SDL_BUTTON_LEFT, false);
       },
       0, 0, false, false, "let go"},
      {[] {
         Key(SDL_SCANCODE_TAB, true);
         Key(SDL_SCANCODE_TAB, false);
         Button(SDL_BUTTON_LEFT, true);
         Button(SDL_BUTTON_LEFT, false);
       },
       1, 1, true, true, "a tap between two polls: pressed, and held for that poll"},
      {[] {}, 0, 0, false, false, "nothing after it"},
      {[] {
         for (int tap = 0; tap < 2; ++tap) {
           Key(SDL_SCANCODE_TAB, true);
           Key(SDL_SCANCODE_TAB, false);
           Button(SDL_BUTTON_LEFT, true);
           Button(SDL_BUTTON_LEFT, false);
         }
       },
       2, 2, true, true, "two taps between two polls"},
      {[] {
         // Down, up, down between polls counts two presses, and the final down leaves TAB held.
         // The left button gets no events, so it shows 0 presses and reads up.
         Key(SDL_SCANCODE_TAB, true);
         Key(SDL_SCANCODE_TAB, false);
         Key(SDL_SCANCODE_TAB, true);
       },
       2, 0, true, false, "a tap and a press held on"},
      {[] { Key(SDL_SCANCODE_TAB, true); }, 0, 0, true, false, "a second key-down of a held key"},
  };
  // The steps run in order on one manager, so each expectation depends on what the earlier steps
  // left. For example, the last step's plain key-down finds TAB still held from the step before
  // and counts no press.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    input.UpdateInput();
    EXPECT_EQ(input.KeyPresses(DIK_TAB), step.tabPresses);
    // On every step, WasKeyPressed must agree with KeyPresses > 0, and likewise for the left
    // button.
    EXPECT_EQ(input.WasKeyPressed(DIK_TAB), step.tabPresses > 0);
    EXPECT_EQ(input.MouseButtonPresses(0), step.leftPresses);
    EXPECT_EQ(input.WasMouseButtonPressed(0), step.leftPresses > 0);
    EXPECT_EQ(input.IsKeyDown(DIK_TAB), step.tabHeld);
    EXPECT_EQ(input.IsMouseButtonDown(0), step.leftHeld);
    // F4 gets no events, so any count there would mean presses leak between codes.
    EXPECT_EQ(input.KeyPresses(DIK_F4), 0) << "no other key";
  }
  // Codes outside the arrays are never pressed.
  for (int code : {-1, 256, 1000}) EXPECT_FALSE(input.WasKeyPressed(code));
  for (int button : {-1, 4, 100}) EXPECT_FALSE(input.WasMouseButtonPressed(button));
  // Presses beyond what a count holds stay counted at its top.
  for (int tap = 0; tap < 300; ++tap) {
    // All 300 taps fall between the same two polls.
    Key(SDL_SCANCODE_F5, true);
    Key(SDL_SCANCODE_F5, false);
  }
  input.UpdateInput();
  // The count stops at 255; wrapping in a byte would give 300 - 256 = 44.
  EXPECT_EQ(input.KeyPresses(DIK_F5), 255);
}

// Away from the window and back: a press counted before the focus went is not reported on
// every poll in the background, and a key held across the switch, which SDL reports as a
// key-down along with the focus, is held but not pressed. A key pressed after that is.
TEST_F(Input, TheFocusComingAndGoingMakesNoPresses) {
  // The focus arrives at stamp 10 and an unrelated key-up follows at 11. The manager below
  // therefore starts after the key-downs that may arrive with a focus.
  Focus(true, 10);
  KeyAt(SDL_SCANCODE_W, false, 11);  // any other event ends the keys of a focus
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  // The first poll sees F4's press; F4 stays held for the rest of the test.
  Key(SDL_SCANCODE_F4, true);
  input.UpdateInput();
  ASSERT_TRUE(input.WasKeyPressed(DIK_F4));
  Key(SDL_SCANCODE_F5, true);  // pressed, then the focus goes before the next poll
  // The focus goes while F5's press is still waiting for a poll.
  Focus(false, 20);
  // Three polls run in the background. F4's press, already reported once, is not reported again.
  // F5's press, which came before the focus went but was never polled, is dropped as well.
  for (int poll = 0; poll < 3; ++poll) {
    input.UpdateInput();
    EXPECT_FALSE(input.WasKeyPressed(DIK_F4)) << "poll " << poll << " in the background";
    EXPECT_FALSE(input.WasKeyPressed(DIK_F5)) << "poll " << poll << " in the background";
  }
  // Back, F4 still held all along: SDL's key-down of it comes with the focus.
  Focus(true, 30);
  // This key-down has the same stamp as the focus gain and no event between them. It is the
  // key-down SDL sends for a key held through the switch, so it marks F4 held but is no press.
  KeyAt(SDL_SCANCODE_F4, true, 30);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_F4));
  EXPECT_FALSE(input.WasKeyPressed(DIK_F4)) << "held across the switch, not pressed";
  // A real press right after, in the same moment but after another event, or a moment later.
  KeyAt(SDL_SCANCODE_TAB, true, 31);
  Motion(1, 1);
  // F5 shares TAB's stamp of 31 but comes after other events, so it is a press as well.
  KeyAt(SDL_SCANCODE_F5, true, 31);
  input.UpdateInput();
  EXPECT_TRUE(input.WasKeyPressed(DIK_TAB));
  EXPECT_TRUE(input.WasKeyPressed(DIK_F5));
  EXPECT_FALSE(input.WasKeyPressed(DIK_F4));
  // Let go and pressed again: a press as any other.
  KeyAt(SDL_SCANCODE_F4, false, 40);
  KeyAt(SDL_SCANCODE_F4, true, 41);
  input.UpdateInput();
  EXPECT_TRUE(input.WasKeyPressed(DIK_F4));
  // Held across another switch, and no key-down for it with the focus: the keyboard's
  // repeats of it are no press either.
  Focus(false, 50);
  // The focus returns at 60 with no key-down for F4. The motion then ends that moment of the
  // focus, and the repeat after it keeps F4 held without adding a press.
  Focus(true, 60);
  Motion(0, 0);
  Repeat(SDL_SCANCODE_F4);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_F4));
  EXPECT_FALSE(input.WasKeyPressed(DIK_F4));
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
  // Motion deltas and wheel notches add up until the next poll. dx is 3 + 10 = 13, dy is -4 + 1 =
  // -3, and two notches give 2 × 120 = 240.
  EXPECT_EQ(state.dx, 13);
  EXPECT_EQ(state.dy, -3);
  EXPECT_EQ(state.wheel, 240);
  // A poll with no events since the last one reports zeros, because the sums reset at each poll.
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
  ASSERT_TRUE(input.IsKeyDown(DIK_A));
  // After the focus goes, the A release and D press arrive in the background and are ignored. The
  // next poll still shows A and the left button down and D up.
  platform::OnFocusChanged(false);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_D, true);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_A)) << "the last state stays while in the background";
  EXPECT_FALSE(input.IsKeyDown(DIK_D));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  // Without focus the keyboard cannot be acquired.
  EXPECT_FALSE(platform::AcquireKeyboard());
  // Back in front: the first poll re-acquires and reports what is held now.
  platform::OnFocusChanged(true);
  // Back in front, only events after the focus count, so D must be sent again to read down. A and
  // the left button read up although no release of the button was ever sent, since the state
  // starts empty again.
  Key(SDL_SCANCODE_D, true);
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(DIK_A));
  EXPECT_TRUE(input.IsKeyDown(DIK_D));
  EXPECT_FALSE(input.IsMouseButtonDown(0));
}

TEST_F(Input, ReinitialisingAndShuttingDown) {
  platform::OnFocusChanged(true);
  InputManager input;
  EXPECT_TRUE(input.InitInput(nullptr, nullptr, 0));
  EXPECT_TRUE(input.InitInput(nullptr, nullptr, 0));  // replaces the first devices
  Key(SDL_SCANCODE_SPACE, true);
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_SPACE));
  // AcquireInput succeeds with focus and drops what the last poll read.
  EXPECT_TRUE(input.AcquireInput());
  EXPECT_FALSE(input.IsKeyDown(DIK_SPACE)) << "acquiring clears the key bytes";
  // After ShutdownInput both IsKeyDown and IsKeyUp read false, as before any InitInput. A second
  // ShutdownInput still returns true, and a poll afterwards reports nothing.
  EXPECT_TRUE(input.ShutdownInput());
  EXPECT_FALSE(input.IsKeyDown(DIK_SPACE));
  EXPECT_FALSE(input.IsKeyUp(DIK_SPACE));
  EXPECT_TRUE(input.ShutdownInput());
  input.UpdateInput();
  EXPECT_FALSE(input.IsKeyDown(DIK_SPACE));
}

TEST_F(Input, MouseLookReadsAndRecentresTheCursor) {
  int x = -1, y = -1;
  // Outside relative mode the cursor takes the absolute x and y of each motion event.
  Motion(4, 4, 200, 150);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 200) << "outside relative mode the cursor is the pointer";
  EXPECT_EQ(y, 150);
  // In the game: relative motion moves a cursor that the camera puts back at the centre.
  platform::SetRelativeMouseMode(true);
  EXPECT_TRUE(platform::IsRelativeMouseMode());
  platform::SetCursorPosition(512, 384);
  // In relative mode the absolute coordinates are ignored, and the deltas move the cursor from the
  // position last set: 512 + 10 + 3 = 525 and 384 - 5 + 2 = 381.
  Motion(10, -5, 900, 900);
  Motion(3, 2, 0, 0);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 525);
  EXPECT_EQ(y, 381);
  // SetCursorPosition replaces the summed position outright.
  platform::SetCursorPosition(512, 384);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
  platform::SetRelativeMouseMode(false);
  // Leaving relative mode goes back to absolute positions.
  Motion(1, 1, 30, 40);
  platform::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

TEST_F(Input, EventsPushedIntoTheQueueReachTheStateThroughThePump) {
  // The dummy video driver lets InitPlatform and the event queue run without a display. The
  // variable stays set for the rest of the process.
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // the queue needs no screen
  ASSERT_TRUE(platform::InitPlatform()) << platform::LastError();
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_PAGEUP;
  // SDL_PushEvent returns 1 when the event was queued.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  platform::Message message;
  // Draining the queue with PeekMessage is what carries the two pushed events into the state that
  // the poll then reads.
  while (platform::PeekMessage(message)) {}
  input.UpdateInput();
  EXPECT_TRUE(input.IsKeyDown(DIK_PRIOR));
  EXPECT_TRUE(input.IsMouseButtonDown(0));
  // Shut down so that later tests run without the platform started.
  platform::ShutdownPlatform();
}

TEST_F(Input, ThePointerIsGrabbedWhileTheGameRuns) {
  platform::OnFocusChanged(true);
  InputManager input;
  input.InitInput(nullptr, nullptr, 0);
  input.UpdateInput();
  EXPECT_FALSE(platform::IsRelativeMouseMode()) << "the menu";
  // gGameRunning is read on each UpdateInput. While it is set, the poll turns relative mouse mode
  // on; at the menu it stays off.
  gGameRunning = 1;
  input.UpdateInput();
  EXPECT_TRUE(platform::IsRelativeMouseMode());
  input.ShutdownInput();
  EXPECT_FALSE(platform::IsRelativeMouseMode()) << "given back at shutdown";
  // Cleared because the global outlives this test.
  gGameRunning = 0;
}
