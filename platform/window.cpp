#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input_events.h"

namespace platform {

struct Window {
  SDL_Window* sdl = nullptr;
  WindowProc proc = nullptr;
  WindowParams params;
  bool pixelFormatSet = false;
  bool shownOnce = false;
  bool focusGiven = false;
  bool fullscreen = false;
  bool desktopFullscreen = false;  // entered for a while; the place and size below come back
  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
  bool savedBordered = true;
  int clientWidth = 0;
  int clientHeight = 0;
};

namespace {

char gError[512] = "";
bool gInitialised = false;
Window* gWindow = nullptr;  // the one window messages are addressed to

std::atomic<bool> gQuitPosted{false};
std::atomic<int> gQuitCode{0};
volatile std::sig_atomic_t gTerminateRequested = 0;

// A fixed ring of messages: the loop allocates nothing per frame. When it is full the
// window system keeps its events until there is room again.
constexpr size_t kQueueSize = 512;
Message gQueue[kQueueSize];
size_t gQueueHead = 0;  // next to take
size_t gQueueCount = 0;

void SetError(const char* what) { snprintf(gError, sizeof gError, "%s: %s", what, SDL_GetError()); }

bool QueueFull() { return gQueueCount == kQueueSize; }

Message& QueueBack() { return gQueue[(gQueueHead + gQueueCount - 1) % kQueueSize]; }

bool Enqueue(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (QueueFull()) return false;
  Message& slot = gQueue[(gQueueHead + gQueueCount) % kQueueSize];
  slot.window = window;
  slot.message = message;
  slot.wParam = wParam;
  slot.lParam = lParam;
  ++gQueueCount;
  return true;
}

bool Dequeue(Message& out) {
  if (gQueueCount == 0) return false;
  out = gQueue[gQueueHead];
  gQueueHead = (gQueueHead + 1) % kQueueSize;
  --gQueueCount;
  return true;
}

void OnTerminate(int) { gTerminateRequested = 1; }

int VirtualKeyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  if (code == SDL_SCANCODE_0) return '0';
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (code - SDL_SCANCODE_KP_1);
  switch (code) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
  }
}

void PostClientSize(Window* window, int width, int height) {
  if (width == window->clientWidth && height == window->clientHeight) return;
  window->clientWidth = width;
  window->clientHeight = height;
  Enqueue(window, WM_SIZE, width == 0 && height == 0 ? SIZE_MINIMIZED : SIZE_RESTORED, MakeLParam(width, height));
}

void PostMouseMove(Window* window, int x, int y) {
  const intptr_t position = MakeLParam(x, y);
  // Only the newest position matters: a move that has not been taken yet is updated in place.
  if (gQueueCount > 0 && QueueBack().message == WM_MOUSEMOVE && QueueBack().window == window) {
    QueueBack().lParam = position;
    return;
  }
  Enqueue(window, WM_MOUSEMOVE, 0, position);
}

// An auto-repeat of a key whose key-down is still waiting in the queue adds to that message's
// repeat count (lParam bits 0-15) instead of queueing another: one message per pass is taken,
// and on a slow pass rate a held key's repeats would otherwise pile up and hold every later
// key, click and toggle back by seconds. Only the newest key message may take it, so keys keep
// their order among themselves; mouse and window messages after it do not stop it, since a
// repeat is the same key-down going on. False when the repeat needs a message of its own.
bool CountRepeat(Window* window, int vk, bool shift) {
  for (size_t i = gQueueCount; i > 0; --i) {
    Message& queued = gQueue[(gQueueHead + i - 1) % kQueueSize];
    if (queued.message != WM_KEYDOWN && queued.message != WM_KEYUP) continue;
    // A repeat with Shift pressed or let go since types another character: a message of its own.
    if (queued.message != WM_KEYDOWN || queued.window != window || queued.wParam != static_cast<uintptr_t>(vk) ||
        IsShiftHeld(queued.lParam) != shift)
      return false;
    const intptr_t count = queued.lParam & 0xFFFF;
    if (count < 0xFFFF) queued.lParam = (queued.lParam & ~intptr_t(0xFFFF)) | (count + 1);
    return true;
  }
  return false;
}

// The mouse buttons held, as WM_MOUSEMOVE and the button messages report them in wParam.
uintptr_t ButtonFlags() {
  const uint32_t state = SDL_GetMouseState(nullptr, nullptr);
  uintptr_t flags = 0;
  if (state & SDL_BUTTON_LMASK) flags |= 0x0001;
  if (state & SDL_BUTTON_RMASK) flags |= 0x0002;
  if (state & SDL_BUTTON_MMASK) flags |= 0x0010;
  return flags;
}

void TranslateEvent(const SDL_Event& event) {
  Window* window = gWindow;
  OnInputEvent(event);
  if (event.type == SDL_QUIT) {
    if (window) Enqueue(window, WM_CLOSE, 0, 0);
    return;
  }
  if (!window || !window->sdl) return;
  const uint32_t id = SDL_GetWindowID(window->sdl);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Enqueue(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: PostClientSize(window, event.window.data1, event.window.data2); break;
        case SDL_WINDOWEVENT_MINIMIZED: PostClientSize(window, 0, 0); break;
        case SDL_WINDOWEVENT_RESTORED: {
          int w = 0, h = 0;
          SDL_GetWindowSize(window->sdl, &w, &h);
          PostClientSize(window, w, h);
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          OnFocusChanged(true);
          Enqueue(window, WM_SETFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          OnFocusChanged(false);
          Enqueue(window, WM_KILLFOCUS, 0, 0);
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int vk = VirtualKeyFromScancode(event.key.keysym.scancode);
      if (vk == 0) return;
      const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      if (event.type == SDL_KEYDOWN && event.key.repeat && CountRepeat(window, vk, shift)) return;
      // lParam as the keyboard reports it: repeat count 1, bit 30 for an auto-repeat, bit 31 on
      // release; and whether Shift is held.
      intptr_t lParam = 1;
      if (shift) lParam |= kKeyShiftFlag;
      if (event.key.repeat) lParam |= intptr_t(1) << 30;
      if (event.type == SDL_KEYUP) lParam |= intptr_t(3) << 30;
      Enqueue(window, event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(vk), lParam);
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.windowID == id) PostMouseMove(window, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      uint32_t message = 0;
      if (event.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (event.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      if (event.button.button == SDL_BUTTON_MIDDLE) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      if (message) Enqueue(window, message, ButtonFlags(), MakeLParam(event.button.x, event.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      // The signed 16-bit high word: 120 a notch, positive away from the user whichever way
      // the device scrolls.
      long long delta = static_cast<long long>(event.wheel.y) * 120;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      delta = std::clamp(delta, -32768LL, 32767LL);
      Enqueue(window, WM_MOUSEWHEEL, static_cast<uintptr_t>((static_cast<uint32_t>(delta) & 0xFFFFu) << 16), 0);
      break;
    }
    default: break;
  }
}

void PumpEvents() {
  // The request stays until its close message is queued: a full queue or a window not made
  // yet must not lose it.
  if (gTerminateRequested && gWindow && Enqueue(gWindow, WM_CLOSE, 0, 0)) gTerminateRequested = 0;
  if (!gInitialised) return;
  SDL_Event event;
  while (!QueueFull() && SDL_PollEvent(&event)) TranslateEvent(event);
}

}  // namespace

// With a display named, a connection that fails for a moment (a busy X server) must not make
// SDL fall back to its offscreen driver, which would run the program in a window nobody sees:
// the X server is tried a few times before the default choice.
bool StartVideoSubsystem() {
  const char* display = getenv("DISPLAY");
  const char* chosen = getenv("SDL_VIDEODRIVER");
  if (display && *display && !(chosen && *chosen)) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      const bool up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
      if (up) return true;
      SDL_Delay(100);
    }
  }
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

void StopVideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

bool InitPlatform() {
  // Settings, missions and paths are read and written with %f: the decimal point is '.'.
  setlocale(LC_NUMERIC, "C");
  if (gInitialised) return true;
  if (!StartVideoSubsystem()) {
    SetError("SDL_Init");
    return false;
  }
  // SDL turns SIGTERM into its quit event already; ours makes sure of it whatever the hints.
  std::signal(SIGTERM, OnTerminate);
  gInitialised = true;
  return true;
}

void ShutdownPlatform() {
  if (!gInitialised) return;
  StopVideoSubsystem();
  gInitialised = false;
}

const char* GetVideoDriverName() {
  const char* name = gInitialised ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

const char* LastError() { return gError; }

bool GetDesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (!gInitialised || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

namespace {

bool CreateNativeWindow(Window* window) {
  if (window->sdl) return true;
  const WindowParams& p = window->params;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  int x = p.x, y = p.y;
  if (p.style == WindowStyle::TopmostPopup) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    x = 0;
    y = 0;
  }
  window->sdl = SDL_CreateWindow(p.title, x, y, p.width, p.height, flags);
  if (!window->sdl) {
    SetError("SDL_CreateWindow");
    return false;
  }
  return true;
}

}  // namespace

WindowHandle CreateMainWindow(const WindowParams& params) {
  if (!gInitialised && !InitPlatform()) return nullptr;
  if (params.width <= 0 || params.height <= 0 || !params.proc) {
    snprintf(gError, sizeof gError, "CreateMainWindow: no size or no window procedure");
    return nullptr;
  }
  Window* window = new Window;
  window->proc = params.proc;
  window->params = params;
  gWindow = window;
  // The native window is made when the procedure sets the pixel format during WM_CREATE
  // (the visual is chosen with it); a procedure that sets none gets the default one.
  window->proc(window, WM_CREATE, 0, 0);
  if (!CreateNativeWindow(window)) {
    gWindow = nullptr;
    delete window;
    return nullptr;
  }
  return window;
}

void DestroyWindow(WindowHandle window) {
  if (!window) return;
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  if (gWindow == window) gWindow = nullptr;
  delete window;
}

DeviceContext GetDC(WindowHandle window) { return window; }

bool SetPixelFormat(DeviceContext dc, const PixelFormat& format) {
  if (!dc || dc->pixelFormatSet || dc->sdl) return false;
  const int channel = format.colorBits >= 24 ? 8 : 5;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
  if (!CreateNativeWindow(dc)) return false;
  dc->pixelFormatSet = true;
  return true;
}

GlContext CreateGlContext(DeviceContext dc) {
  if (!dc || !CreateNativeWindow(dc)) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(dc->sdl);
  if (!context) SetError("SDL_GL_CreateContext");
  return context;
}

bool MakeCurrent(DeviceContext dc, GlContext context) {
  if (!dc || !dc->sdl) return false;
  return SDL_GL_MakeCurrent(dc->sdl, static_cast<SDL_GLContext>(context)) == 0;
}

void DeleteGlContext(GlContext context) {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

namespace {
BeforeSwapHook gBeforeSwapHook = nullptr;
}

void SetBeforeSwapHook(BeforeSwapHook hook) { gBeforeSwapHook = hook; }

bool SwapBuffers(DeviceContext dc) {
  if (!dc || !dc->sdl || !SDL_GL_GetCurrentContext()) return false;
  if (gBeforeSwapHook) gBeforeSwapHook();
  SDL_GL_SwapWindow(dc->sdl);
  return true;
}

bool SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int GetSwapInterval() { return SDL_GL_GetSwapInterval(); }

void ShowWindow(WindowHandle window, bool show) {
  if (!window || !window->sdl) return;
  if (!show) {
    SDL_HideWindow(window->sdl);
    return;
  }
  SDL_ShowWindow(window->sdl);
  if (!window->shownOnce) {
    window->shownOnce = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    window->clientWidth = w;
    window->clientHeight = h;
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(w, h));
  }
}

void SetForegroundWindow(WindowHandle window) {
  if (window && window->sdl) SDL_RaiseWindow(window->sdl);
}

void SetFocus(WindowHandle window) {
  if (!window || !window->sdl || window->focusGiven) return;
  if (SDL_GetKeyboardFocus() == window->sdl) return;
  window->focusGiven = true;
  SDL_SetWindowInputFocus(window->sdl);
}

WindowHandle GetFocus() {
  if (!gWindow || !gWindow->sdl) return nullptr;
  return SDL_GetKeyboardFocus() == gWindow->sdl ? gWindow : nullptr;
}

void ShowCursor(bool show) {
  if (gInitialised) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void GetClientSize(WindowHandle window, int& width, int& height) {
  width = height = 0;
  if (window && window->sdl) SDL_GetWindowSize(window->sdl, &width, &height);
}

uint32_t GetNativeWindowId(WindowHandle window) { return window && window->sdl ? SDL_GetWindowID(window->sdl) : 0; }

bool ChangeDisplayMode(WindowHandle window, int width, int height) {
  if (!window || !window->sdl || width <= 0 || height <= 0) return false;
  SDL_DisplayMode wanted;
  memset(&wanted, 0, sizeof wanted);
  wanted.w = width;
  wanted.h = height;
  SDL_DisplayMode closest;
  const int display = SDL_GetWindowDisplayIndex(window->sdl);
  if (!SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) || closest.w != width ||
      closest.h != height) {
    snprintf(gError, sizeof gError, "no display mode %dx%d", width, height);
    return false;
  }
  if (SDL_SetWindowDisplayMode(window->sdl, &closest) != 0 ||
      SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) {
    SetError("SDL_SetWindowFullscreen");
    return false;
  }
  window->fullscreen = true;
  return true;
}

void RestoreDisplayMode(WindowHandle window) {
  if (!window || !window->sdl || !window->fullscreen) return;
  SDL_SetWindowFullscreen(window->sdl, 0);
  window->fullscreen = false;
}

namespace {

void PlaceWindow(Window* window, bool bordered, int x, int y, int width, int height) {
  SDL_SetWindowBordered(window->sdl, bordered ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(window->sdl, width, height);
  SDL_SetWindowPosition(window->sdl, x, y);
}

}  // namespace

// The window manager's full-screen state alone is not enough: without a window manager
// (or with one that ignores it) nothing would change, so the window is also made a borderless
// one covering the screen, which every window system honours.
bool EnterDesktopFullscreen(WindowHandle window) {
  if (!window || !window->sdl) {
    snprintf(gError, sizeof gError, "no window");
    return false;
  }
  if (window->fullscreen || window->desktopFullscreen ||
      (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
    return true;
  }
  const int display = SDL_GetWindowDisplayIndex(window->sdl);
  SDL_Rect screen;
  if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) {
    SetError("SDL_GetDisplayBounds");
    return false;
  }
  SDL_GetWindowPosition(window->sdl, &window->savedX, &window->savedY);
  SDL_GetWindowSize(window->sdl, &window->savedWidth, &window->savedHeight);
  window->savedBordered = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_BORDERLESS) == 0;
  window->desktopFullscreen = true;
  PlaceWindow(window, false, screen.x, screen.y, screen.w, screen.h);
  int width = 0, height = 0;  // as the window system made it: SDL waits for the new size
  SDL_GetWindowSize(window->sdl, &width, &height);
  const bool covered = width == screen.w && height == screen.h;
  if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 && !covered) {
    snprintf(gError, sizeof gError, "the window stayed %dx%d on a %dx%d screen: %s", width, height, screen.w, screen.h,
             SDL_GetError());
    LeaveDesktopFullscreen(window);
    return false;
  }
  return true;
}

void LeaveDesktopFullscreen(WindowHandle window) {
  if (!window || !window->sdl || !window->desktopFullscreen) return;
  window->desktopFullscreen = false;
  SDL_SetWindowFullscreen(window->sdl, 0);
  PlaceWindow(window, window->savedBordered, window->savedX, window->savedY, window->savedWidth, window->savedHeight);
}

bool PeekMessage(Message& message) {
  PumpEvents();
  if (Dequeue(message)) return true;
  if (gQuitPosted.exchange(false)) {
    message = Message();
    message.window = gWindow;
    message.message = WM_QUIT;
    message.wParam = static_cast<uintptr_t>(gQuitCode.load());
    return true;
  }
  return false;
}

void TranslateMessage(const Message&) {
  // Key-down messages carry virtual-key codes that the engine reads itself; no character
  // messages are made from them.
}

intptr_t DispatchMessage(const Message& message) {
  if (!message.window || message.window != gWindow || !message.window->proc) return 0;
  return message.window->proc(message.window, message.message, message.wParam, message.lParam);
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!window || !window->proc) return 0;
  return window->proc(window, message, wParam, lParam);
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Enqueue(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  gQuitCode = exitCode;
  gQuitPosted = true;
}

intptr_t DefWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace platform
