/*
 * Builds the context step by step, stopping at the first failure with a message in error_ and ok_
 * still false. Each thing is recorded as it is made (started_, window_, context_), so the
 * destructor undoes only those, newest first. Gl() keeps one such context for the whole program.
 */
#include "tests/support/gl_test_context.h"

#include <GL/gl.h>
#include <SDL.h>

#include "platform/window.h"

GlTestContext::GlTestContext(int width, int height, Window shown) : width_(width), height_(height) {
  if (!platform::StartVideoSubsystem()) {
    error_ = std::string("SDL_Init: ") + SDL_GetError();
    return;
  }
  started_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  driver_ = driver ? driver : "";
  // Any other driver, including none at all (an empty name), fails the context instead of letting
  // the tests render somewhere else.
  if (driver_ != "x11") {  // never pass on an offscreen fallback
    error_ = "video driver is '" + driver_ + "', not x11 (no DISPLAY?)";
    return;
  }
  // These are set before the window is made, because SDL applies them when it creates the window
  // and its context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window =
      SDL_CreateWindow("gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                       SDL_WINDOW_OPENGL | (shown == Window::kShown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
  if (!window) {
    error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return;
  }
  window_ = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    return;
  }
  context_ = context;
  SDL_GL_MakeCurrent(window, context);
  if (shown == Window::kShown) SDL_GL_SetSwapInterval(0);
  glViewport(0, 0, width, height);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  ok_ = true;
}

GlTestContext::~GlTestContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (started_) platform::StopVideoSubsystem();
}

void GlTestContext::SwapBuffers() const {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void GlTestContext::ReadPixel(int x, int y, unsigned char rgb[3]) const {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

GlTestContext& Gl() {
  // It is made on the heap and never deleted, so the video subsystem is never stopped at exit.
  static GlTestContext* context = new GlTestContext();
  return *context;
}
