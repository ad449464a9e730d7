#pragma once
// The one engine window, its OpenGL context and its message queue, in the terms of the
// window system the engine was written for: a window procedure receives WM_* messages with
// VK_* key codes (platform/key_numbers.h); the main loop peeks one message per pass without
// waiting. Mouse moves are coalesced, and so are a held key's auto-repeats: one pending
// WM_KEYDOWN per held key counts them in lParam bits 0-15, so a slow pass rate never leaves
// input queued behind them. The close box and SIGTERM arrive as WM_CLOSE.
#include <cstdint>

#include "platform/messages.h"

namespace platform {

struct Window;
using WindowHandle = Window*;
using DeviceContext = Window*;  // the window's drawing surface
using GlContext = void*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
  WindowHandle window = nullptr;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Starts video and events alone (InitPlatform does this first). With a display named, the X
// server is tried a few times before another driver may be chosen. Each start needs a stop.
bool StartVideoSubsystem();
void StopVideoSubsystem();

// Starts the window system (video and events) and the "C" numeric locale. Safe to call more
// than once; false (with LastError()) when no window system can be reached.
bool InitPlatform();
void ShutdownPlatform();
const char* GetVideoDriverName();  // "x11", "offscreen", ...; "" before InitPlatform
const char* LastError();

// The desktop's current mode.
bool GetDesktopSize(int& width, int& height);
// The widest and tallest window SDL makes; a larger one is refused.
constexpr int kMaxWindowSide = 16384;

enum class WindowStyle { Bordered, TopmostPopup };

struct WindowParams {
  const char* title = "";
  int x = 0, y = 0;           // top left; ignored for a popup (always 0, 0)
  int width = 0, height = 0;  // client size in pixels
  WindowStyle style = WindowStyle::Bordered;
  WindowProc proc = nullptr;
};

// Creates the window hidden. WM_CREATE is sent to the procedure inside this call (the
// procedure sets the pixel format and makes its GL context there). Null on failure.
WindowHandle CreateMainWindow(const WindowParams& params);
void DestroyWindow(WindowHandle window);

DeviceContext GetDC(WindowHandle window);
// The pixel format is fixed once it is set, as for any window: later calls fail.
struct PixelFormat {
  int colorBits;  // 24 or 32: 8 bits per colour channel
  int alphaBits;
  int depthBits;
  int stencilBits;
  bool doubleBuffer;
};
bool SetPixelFormat(DeviceContext dc, const PixelFormat& format);
GlContext CreateGlContext(DeviceContext dc);
bool MakeCurrent(DeviceContext dc, GlContext context);  // context null releases the current one
void DeleteGlContext(GlContext context);
bool SwapBuffers(DeviceContext dc);
// Runs just before every buffer swap, while the finished frame is still in the back buffer:
// the only moment at which reading it back is defined on every driver.
using BeforeSwapHook = void (*)();
void SetBeforeSwapHook(BeforeSwapHook hook);
// False when the driver has no swap control (Xvfb): harmless, frames are then unpaced.
bool SetSwapInterval(int interval);
int GetSwapInterval();

// Shows the window; the first showing sends WM_SIZE with the client size.
void ShowWindow(WindowHandle window, bool show);
void SetForegroundWindow(WindowHandle window);
// Gives the keyboard focus to the window when it is not elsewhere on the desktop: like the
// system the engine was written for, it never takes the focus from another program.
void SetFocus(WindowHandle window);
WindowHandle GetFocus();  // the window when it has the keyboard focus, else null
void ShowCursor(bool show);
void GetClientSize(WindowHandle window, int& width, int& height);
// The window system's id of the window, for code that injects events addressed to it.
uint32_t GetNativeWindowId(WindowHandle window);

// Full screen at width x height; false when the mode cannot be set.
bool ChangeDisplayMode(WindowHandle window, int width, int height);
void RestoreDisplayMode(WindowHandle window);

// Full screen in the desktop's own mode for a while (a film), then back to the size, place
// and mode the window had. A window already full screen stays as it is, and leaving then
// changes nothing. False (with LastError) when the display cannot: the window is unchanged.
bool EnterDesktopFullscreen(WindowHandle window);
void LeaveDesktopFullscreen(WindowHandle window);

// The message queue.
bool PeekMessage(Message& message);  // takes one message; false at once when there is none
void TranslateMessage(const Message& message);
intptr_t DispatchMessage(const Message& message);
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Callable from anywhere: the next peek on an otherwise empty queue returns WM_QUIT.
void PostQuitMessage(int exitCode);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace platform
