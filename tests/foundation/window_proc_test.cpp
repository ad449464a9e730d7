// The engine window's procedure, driven through the real message queue: window-system
// events become WM_* messages with VK_* codes, and the procedure's keys act on them.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/screen_metrics.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/text_entry.h"
#include "platform/window.h"
#include "tests/support/engine_window.h"
#include "tests/support/temp_folder.h"

// Counts the allocations made through operator new, to show that the message pump (our
// part of it; the window system allocates with malloc on its own) makes none. With these
// replacements inlined, GCC pairs their malloc and free with new and delete and warns of a
// mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static size_t gAllocations = 0;
void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

std::vector<platform::Message> Drain() {
  std::vector<platform::Message> taken;
  platform::Message message;
  while (platform::PeekMessage(message)) {
    taken.push_back(message);
    if (message.message != WM_QUIT) platform::DispatchMessage(message);
  }
  return taken;
}

int Count(const std::vector<platform::Message>& messages, uint32_t id) {
  int n = 0;
  for (const auto& m : messages) n += m.message == id;
  return n;
}

class WindowProcTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    OpenEngineWindow("window procedure test");
    if (gMainWindow) Drain();
  }
  static void TearDownTestSuite() { CloseEngineWindow(); }
  void SetUp() override {
    if (!gMainWindow) GTEST_SKIP() << "no window";
    Drain();
  }
  void TearDown() override {
    ResetTimer();
    ResetShellState();
    gScreenWidth = 800;
    gScreenHeight = 600;
  }

  static void PushKey(SDL_Scancode code, bool down = true, bool repeat = false, bool shift = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&event);
  }
};

}  // namespace

TEST_F(WindowProcTest, CreationSetsTheEnginePixelFormat) {
  GLint depth = 0, red = 0;
  GLboolean doubleBuffer = GL_FALSE;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_RED_BITS, &red);
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_GE(depth, 24);
  EXPECT_EQ(red, 8);
  EXPECT_TRUE(doubleBuffer);
}

TEST_F(WindowProcTest, SizeSetsClientViewportAndAFiniteProjection) {
  EXPECT_EQ(gClientWidth, 800);  // the first showing sent WM_SIZE
  EXPECT_EQ(gClientHeight, 600);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
  // A minimised window reports 0 x 0: no division by zero reaches the projection.
  platform::SendMessage(gMainWindow, WM_SIZE, SIZE_MINIMIZED, MakeLParam(0, 0));
  EXPECT_EQ(gClientHeight, 0);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (float value : projection) EXPECT_TRUE(std::isfinite(value));
  platform::SendMessage(gMainWindow, WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
  EXPECT_EQ(gClientWidth, 800);
}

TEST_F(WindowProcTest, KeysBecomeVirtualKeyMessages) {
  struct Case {
    SDL_Scancode code;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},
      {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_SPACE, VK_SPACE},
      {SDL_SCANCODE_RETURN, VK_RETURN},
      {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDL_SCANCODE_BACKSPACE, VK_BACK},
      {SDL_SCANCODE_PAUSE, VK_PAUSE},
      {SDL_SCANCODE_F7, VK_F7},
      {SDL_SCANCODE_F8, VK_F8},
      {SDL_SCANCODE_F11, VK_F11},
      {SDL_SCANCODE_GRAVE, VK_OEM_3},
      {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
      {SDL_SCANCODE_LEFT, VK_LEFT},
      {SDL_SCANCODE_KP_5, VK_NUMPAD5},
      {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
  };
  for (const auto& c : cases) {
    PushKey(c.code);
    PushKey(c.code, false);
    platform::Message down, up;
    ASSERT_TRUE(platform::PeekMessage(down)) << c.vk;
    ASSERT_TRUE(platform::PeekMessage(up)) << c.vk;
    EXPECT_EQ(down.message, WM_KEYDOWN);
    EXPECT_EQ(down.wParam, static_cast<uintptr_t>(c.vk));
    EXPECT_EQ(up.message, WM_KEYUP);
    EXPECT_EQ(up.wParam, static_cast<uintptr_t>(c.vk));
    platform::Message none;
    EXPECT_FALSE(platform::PeekMessage(none)) << "one message per key event";
  }
}

// A held key's auto-repeats join the key-down still waiting in the queue, counted in its
// lParam (bits 0-15), so that a slow pass rate never leaves them piled up in front of later
// input; keys keep their order among themselves, and mouse moves between do not split them.
TEST_F(WindowProcTest, AHeldKeysRepeatsAreCountedInItsPendingKeyDown) {
  const uint32_t id = platform::GetNativeWindowId(gMainWindow);
  // An event: a key down ('d'), its auto-repeat ('r'), its release ('u'), or a mouse move ('m').
  struct Event {
    char kind;
    SDL_Scancode code;
  };
  // A message taken: the message, the key, its repeat count, and whether bit 30 says repeat.
  struct Taken {
    uint32_t message;
    int vk;
    int count;
    bool repeat;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<Taken> taken;
  };
  const SDL_Scancode A = SDL_SCANCODE_A, B = SDL_SCANCODE_B, P = SDL_SCANCODE_PAUSE;
  const Case cases[] = {
      {"a press and its repeats: one key-down",
       {{'d', A}, {'r', A}, {'r', A}, {'r', A}, {'u', A}},
       {{WM_KEYDOWN, 'A', 4, false}, {WM_KEYUP, 'A', 1, true}}},
      {"repeats alone, the press already taken", {{'r', A}, {'r', A}}, {{WM_KEYDOWN, 'A', 2, true}}},
      {"mouse moves between repeats stay one move",
       {{'d', A}, {'m', A}, {'r', A}, {'m', A}, {'r', A}},
       {{WM_KEYDOWN, 'A', 3, false}, {WM_MOUSEMOVE, 0, 0, false}}},
      {"another key in between keeps the order",
       {{'d', A}, {'r', A}, {'d', B}, {'r', A}},
       {{WM_KEYDOWN, 'A', 2, false}, {WM_KEYDOWN, 'B', 1, false}, {WM_KEYDOWN, 'A', 1, true}}},
      {"a release in between: the next press is a message of its own",
       {{'d', A}, {'u', A}, {'d', A}, {'r', A}},
       {{WM_KEYDOWN, 'A', 1, false}, {WM_KEYUP, 'A', 1, true}, {WM_KEYDOWN, 'A', 2, false}}},
      {"two presses are never merged",
       {{'d', P}, {'d', P}},
       {{WM_KEYDOWN, VK_PAUSE, 1, false}, {WM_KEYDOWN, VK_PAUSE, 1, false}}},
  };
  for (const Case& c : cases) {
    for (const Event& e : c.events) {
      if (e.kind == 'm') {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = 10;
        event.motion.y = 20;
        SDL_PushEvent(&event);
      } else {
        PushKey(e.code, e.kind != 'u', e.kind == 'r');
      }
    }
    std::vector<platform::Message> taken;
    platform::Message message;
    while (platform::PeekMessage(message)) taken.push_back(message);
    ASSERT_EQ(taken.size(), c.taken.size()) << c.what;
    for (size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].message, c.taken[i].message) << c.what << " #" << i;
      if (taken[i].message == WM_MOUSEMOVE) continue;
      EXPECT_EQ(taken[i].wParam, static_cast<uintptr_t>(c.taken[i].vk)) << c.what << " #" << i;
      EXPECT_EQ(taken[i].lParam & 0xFFFF, c.taken[i].count) << c.what << " #" << i;
      EXPECT_EQ((taken[i].lParam >> 30 & 1) != 0, c.taken[i].repeat) << c.what << " #" << i;
    }
  }
}

// One key-down message standing for a press and its repeats types a character for each,
// and toggles the console once.
TEST_F(WindowProcTest, ACountedKeyDownTypesEachRepeatAndTogglesOnce) {
  gTextEntry.StopTextEntry();
  gTextEntry.ClearTextEntryText();
  ASSERT_TRUE(gTextEntry.BeginTextEntry(kTextEntryString));
  PushKey(SDL_SCANCODE_A);
  for (int i = 0; i < 4; ++i) PushKey(SDL_SCANCODE_A, true, true);
  PushKey(SDL_SCANCODE_A, false);
  Drain();
  EXPECT_STREQ(gTextEntry.GetTextEntryText(), "aaaaa");
  gTextEntry.StopTextEntry();
  gTextEntry.ClearTextEntryText();

  ASSERT_EQ(gConsole.open, 0);
  PushKey(SDL_SCANCODE_GRAVE);
  for (int i = 0; i < 5; ++i) PushKey(SDL_SCANCODE_GRAVE, true, true);
  const auto taken = Drain();
  EXPECT_EQ(Count(taken, WM_KEYDOWN), 1);
  EXPECT_EQ(gConsole.open, 1) << "opened once, not toggled by its repeats";
  EXPECT_STREQ(gTextEntry.GetTextEntryText(), "") << "the console key types nothing";
  gConsole.ClearConsole();
  gTextEntry.StopTextEntry();
}

// The window system's Shift state goes with each key message, so the text entry types the
// shifted character; a repeat after Shift went down or up is a message of its own, so every
// repeat types what the keys showed when it came.
TEST_F(WindowProcTest, KeysTypeTheirShiftedCharactersWithShiftHeld) {
  gTextEntry.StopTextEntry();
  gTextEntry.ClearTextEntryText();
  ASSERT_TRUE(gTextEntry.BeginTextEntry(kTextEntryString));
  PushKey(SDL_SCANCODE_D);
  PushKey(SDL_SCANCODE_MINUS, true, false, true);
  PushKey(SDL_SCANCODE_MINUS, false, false, true);
  PushKey(SDL_SCANCODE_SLASH);
  PushKey(SDL_SCANCODE_SLASH, false);
  PushKey(SDL_SCANCODE_PERIOD, true, false, true);
  PushKey(SDL_SCANCODE_PERIOD, true, true, true);
  PushKey(SDL_SCANCODE_PERIOD, true, true, false);  // Shift let go while '.' repeats
  PushKey(SDL_SCANCODE_PERIOD, true, true, false);
  PushKey(SDL_SCANCODE_PERIOD, false);
  PushKey(SDL_SCANCODE_2, true, false, true);
  PushKey(SDL_SCANCODE_KP_MULTIPLY, true, false, true);
  const auto taken = Drain();
  EXPECT_EQ(Count(taken, WM_KEYDOWN), 7) << "the shifted repeat and the plain one each joined their key-down";
  EXPECT_STREQ(gTextEntry.GetTextEntryText(), "d_/>>..@*");
  gTextEntry.StopTextEntry();
  gTextEntry.ClearTextEntryText();
}

TEST_F(WindowProcTest, PauseFlipsOnEveryPressAndCaptureKeysWaitOnTheirOwnDebounce) {
  // Each step: menu or game, the clock value, the key, then the flags expected.
  struct Step {
    bool game;
    float clock;
    SDL_Scancode key;
    int paused;
    int capture;
  } steps[] = {
      {false, 1000, SDL_SCANCODE_PAUSE, 0, 0},                                        // the menu refuses pausing
      {false, 1100, SDL_SCANCODE_F8, 0, 1},    {false, 1150, SDL_SCANCODE_F7, 0, 0},  // F8's stamp is not F7's
      {false, 1399, SDL_SCANCODE_F8, 0, 0},  // within 300 of its own stamp: ignored
      {false, 1400, SDL_SCANCODE_F8, 0, 1},    {false, 1449, SDL_SCANCODE_F7, 0, 1},
      {false, 1450, SDL_SCANCODE_F7, 0, 0},    {true, 0, SDL_SCANCODE_PAUSE, 1, 0},  // a press pauses the game at once
      {true, 1, SDL_SCANCODE_PAUSE, 0, 0},  // and the next press goes on, however soon
      {true, 2, SDL_SCANCODE_PAUSE, 1, 0},     {true, 410, SDL_SCANCODE_F8, 1, 1},
      {true, 700, SDL_SCANCODE_PAUSE, 0, 1},
  };
  for (const Step& s : steps) {
    gGameRunning = s.game ? 1 : 0;
    (s.game ? gGameClock : gMenuClock) = s.clock;
    PushKey(s.key);
    const auto taken = Drain();
    EXPECT_EQ(Count(taken, WM_KEYDOWN), 1);
    EXPECT_EQ(gPaused, s.paused) << "clock " << s.clock;
    EXPECT_EQ(gCaptureFrames, s.capture) << "clock " << s.clock;
  }
}

TEST_F(WindowProcTest, ConsoleKeysToggleItUnlessPaused) {
  struct Case {
    int key;
    bool paused;
    bool opens;
  } cases[] = {
      {VK_OEM_3, false, true}, {VK_OEM_5, false, true}, {VK_OEM_8, false, true},  {VK_OEM_3, true, false},
      {VK_OEM_5, true, false}, {VK_OEM_8, true, false}, {VK_OEM_2, false, false}, {VK_TAB, false, false},
  };
  for (const Case& c : cases) {
    gPaused = c.paused ? 1 : 0;
    ASSERT_TRUE(platform::PostMessage(gMainWindow, WM_KEYDOWN, static_cast<uintptr_t>(c.key), 1));
    Drain();
    EXPECT_EQ(gConsole.open, c.opens ? 1 : 0) << "key " << c.key << " paused " << c.paused;
    if (gConsole.open) {  // shut it as the console does once it has slid fully open
      gConsole.slide = Console::kOpenSlide;
      gConsole.ToggleConsole();
      gConsole.slide = 0.0f;
    }
  }
}

TEST_F(WindowProcTest, MouseMovesAreCoalescedAndScaledToTheVirtualScreen) {
  const uint32_t id = platform::GetNativeWindowId(gMainWindow);
  struct Case {
    int width, height;
    int x, y;
    int wantX, wantY;
  } cases[] = {
      {800, 600, 80, 60, 102, 76},
      {1024, 768, 80, 60, 80, 60},
      {0, 0, 80, 60, 80, 60},  // no configured size: drawn 1:1, no division by zero
  };
  for (const auto& c : cases) {
    gScreenWidth = c.width;
    gScreenHeight = c.height;
    for (int i = 0; i < 3; ++i) {
      SDL_Event event{};
      event.type = SDL_MOUSEMOTION;
      event.motion.windowID = id;
      event.motion.x = i == 2 ? c.x : 400 + i;
      event.motion.y = i == 2 ? c.y : 300 + i;
      SDL_PushEvent(&event);
    }
    const auto taken = Drain();
    EXPECT_EQ(Count(taken, WM_MOUSEMOVE), 1);
    EXPECT_EQ(gMouseX, c.wantX);
    EXPECT_EQ(gMouseY, c.wantY);
  }
}

TEST_F(WindowProcTest, WheelNotchesBecomeSignedDeltas) {
  struct Case {
    int y;
    uint32_t direction;
    int delta;
  } cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, 120},      {-2, SDL_MOUSEWHEEL_NORMAL, -240},
      {1, SDL_MOUSEWHEEL_FLIPPED, -120},    {-1, SDL_MOUSEWHEEL_FLIPPED, 120},
      {1000, SDL_MOUSEWHEEL_NORMAL, 32767}, {2147483647, SDL_MOUSEWHEEL_FLIPPED, -32768},
  };
  for (const Case& c : cases) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = platform::GetNativeWindowId(gMainWindow);
    event.wheel.y = c.y;
    event.wheel.direction = c.direction;
    SDL_PushEvent(&event);
    const auto taken = Drain();
    ASSERT_EQ(Count(taken, WM_MOUSEWHEEL), 1) << c.y;
    for (const auto& m : taken) {
      if (m.message == WM_MOUSEWHEEL) {
        EXPECT_EQ(static_cast<int16_t>(m.wParam >> 16), c.delta) << c.y;
      }
    }
  }
}

TEST_F(WindowProcTest, CloseBoxAndSigtermEndInTheQuitMessage) {
  for (int way = 0; way < 2; ++way) {
    if (way == 0) {
      SDL_Event event{};
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_CLOSE;
      event.window.windowID = platform::GetNativeWindowId(gMainWindow);
      SDL_PushEvent(&event);
    } else {
      raise(SIGTERM);
    }
    const auto taken = Drain();
    EXPECT_EQ(Count(taken, WM_CLOSE), 1) << way;
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, WM_QUIT) << way;
    EXPECT_EQ(taken.back().wParam, 0u);
    // The context is still there after WM_CLOSE: passes may draw until the loop ends.
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
  }
}

TEST_F(WindowProcTest, SigtermIsKeptUntilTheFullQueueHasRoom) {
  int queued = 0;
  while (platform::PostMessage(gMainWindow, WM_NULL, 0, 0)) ++queued;
  ASSERT_GT(queued, 0);
  raise(SIGTERM);
  const auto taken = Drain();
  EXPECT_EQ(Count(taken, WM_NULL), queued);
  EXPECT_EQ(Count(taken, WM_CLOSE), 1);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().message, WM_QUIT);
}

TEST_F(WindowProcTest, QuitComesAfterWhatIsQueuedAndOnlyOnce) {
  platform::PostQuitMessage(3);
  platform::PostMessage(gMainWindow, WM_KEYDOWN, VK_F8, 0);
  platform::Message message;
  ASSERT_TRUE(platform::PeekMessage(message));
  EXPECT_EQ(message.message, WM_KEYDOWN);
  ASSERT_TRUE(platform::PeekMessage(message));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(platform::PeekMessage(message));
}

TEST_F(WindowProcTest, ThePumpAllocatesNothing) {
  const uint32_t id = platform::GetNativeWindowId(gMainWindow);
  platform::Message message;
  size_t before = 0;
  for (int round = 0; round < 2; ++round) {  // the first round warms up
    if (round == 1) before = gAllocations;
    for (int i = 0; i < 200; ++i) {
      SDL_Event event{};
      event.type = SDL_MOUSEMOTION;
      event.motion.windowID = id;
      event.motion.x = i;
      event.motion.y = i;
      SDL_PushEvent(&event);
      PushKey(SDL_SCANCODE_A);
      while (platform::PeekMessage(message)) platform::DispatchMessage(message);
    }
  }
  EXPECT_EQ(gAllocations - before, 0u);
}

// F11 writes its screenshot from the finished frame just before that frame is shown: the
// back buffer after a swap holds nothing defined on drivers that flip.
TEST_F(WindowProcTest, F11ShotIsTakenFromTheFrameAboutToBeShown) {
  TempFolder folder;  // the shot goes to base/screenshot below the working folder
  gShotAsTga = 1;
  platform::SendMessage(gMainWindow, WM_KEYDOWN, VK_F11, 0);
  EXPECT_FALSE(std::filesystem::exists("base/screenshot/shot0000.tga"));  // nothing read yet

  glViewport(0, 0, 800, 600);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);  // the frame of this pass: green
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(platform::SwapBuffers(gDeviceContext));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);  // the next frame: red, never shot
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(platform::SwapBuffers(gDeviceContext));

  std::ifstream shot("base/screenshot/shot0000.tga", std::ios::binary);
  ASSERT_TRUE(shot.good());
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(shot)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 18u + 3u);
  const unsigned char* first = &bytes[18];  // TGA pixels are B G R
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 255);
  EXPECT_EQ(first[2], 0);
  EXPECT_FALSE(std::filesystem::exists("base/screenshot/shot0001.tga"));  // one press, one shot
}
