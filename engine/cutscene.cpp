#include "engine/gl_state.h"
#include "engine/cutscene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/shell.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/video.h"
#include "platform/window.h"

int gCutscenePlaying = 0;

namespace {

CutsceneFrameHook gFrameHook = nullptr;

// What the cut-scene does with one window message taken from the queue.
struct MessageOutcome {
  bool stop = false;
  bool repost = false;  // a close or quit request that belongs to the main loop afterwards
};

MessageOutcome HandleCutsceneMessage(const platform::Message& message) {
  MessageOutcome outcome;
  switch (message.message) {
    case WM_KEYDOWN:
      // Keys end the film or are ignored: they must not reach the game's key handling.
      if (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_SPACE) {
        outcome.stop = true;
      }
      break;
    case WM_CLOSE:
    case WM_QUIT:
      outcome.stop = true;
      outcome.repost = true;
      break;
    default:
      platform::TranslateMessage(message);
      platform::DispatchMessage(message);
      break;
  }
  return outcome;
}

void DrawFrame(GLuint texture, int width, int height, const std::vector<uint8_t>& rgb) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUADS);  // rows come from the top: texture row 0 goes to the top of the window
  glTexCoord2f(0, 1); glVertex2f(-1, -1);
  glTexCoord2f(1, 1); glVertex2f(1, -1);
  glTexCoord2f(1, 0); glVertex2f(1, 1);
  glTexCoord2f(0, 0); glVertex2f(-1, 1);
  glEnd();
}

int32_t ReportOpenFailure(platform::VideoOpenResult result, const char* fileName) {
  switch (result) {
    case platform::VideoOpenResult::kNoVideo:
      ShowCutsceneError(
          "Failed(0x%08lx) to set message drain for %s.\r\n\r\nThis sample is designed to play videos, but the file "
          "selected has no video component.",
          static_cast<unsigned long>(static_cast<uint32_t>(kCutsceneNoInterface)), fileName);
      return kCutsceneNoInterface;
    case platform::VideoOpenResult::kNotFound:
      ShowCutsceneError("Failed(0x%08lx) in RenderFile(%s)!\r\n",
                        static_cast<unsigned long>(static_cast<uint32_t>(kCutsceneFileNotFound)), fileName);
      return kCutsceneFileNotFound;
    default:
      ShowCutsceneError("Failed(0x%08lx) in RenderFile(%s)!\r\n",
                        static_cast<unsigned long>(static_cast<uint32_t>(kCutsceneUnsupported)), fileName);
      return kCutsceneUnsupported;
  }
}

// Plays the opened video; returns whether a close or quit request arrived meanwhile.
bool PlayFrames(platform::VideoDecoder& decoder) {
  const int width = decoder.Width(), height = decoder.Height();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  int clientWidth = 0, clientHeight = 0;
  platform::GetClientSize(gMainWindow, clientWidth, clientHeight);
  if (clientWidth > 0 && clientHeight > 0) glViewport(0, 0, clientWidth, clientHeight);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<uint8_t> rgb;
  double seconds = 0.0;
  double firstSeconds = 0.0;  // the film's clock starts at its first frame's stamp
  bool repost = false;
  int frameIndex = 0;
  gCutscenePlaying = 1;
  while (gCutscenePlaying) {
    if (!decoder.NextFrame(rgb, seconds)) break;  // the end of the film
    if (frameIndex == 0) firstSeconds = seconds;
    // Each frame is shown at its time stamp; the window stays responsive while we wait.
    const Clock::time_point due =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds - firstSeconds));
    for (;;) {
      platform::Message message;
      while (gCutscenePlaying && platform::PeekMessage(message)) {
        const MessageOutcome outcome = HandleCutsceneMessage(message);
        if (outcome.stop) gCutscenePlaying = 0;
        repost = repost || outcome.repost;
      }
      if (!gCutscenePlaying) break;
      const Clock::time_point now = Clock::now();
      if (now >= due) break;
      std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(10)));
    }
    if (!gCutscenePlaying) break;
    DrawFrame(texture, width, height, rgb);
    if (gFrameHook) gFrameHook(frameIndex);
    platform::SwapBuffers(gDeviceContext);
    ++frameIndex;
  }
  gCutscenePlaying = 0;

  glDeleteTextures(1, &texture);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  // The attribute stack put GL back behind the state owner's back.
  ResyncGlState();
  return repost;
}

}  // namespace

void SetCutsceneFrameHook(CutsceneFrameHook hook) { gFrameHook = hook; }

void ShowCutsceneError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  platform::ShowMessageBox(text, "PlayCutscene Error");
}

int32_t PlayCutscene(const char* fileName, const void* /*instance*/) {
  if (!fileName) return kCutsceneNullName;
  // The film plays in the engine's own window and GL context.
  if (!gMainWindow || !gDeviceContext || !gRenderContext) return kCutsceneNoWindow;

  platform::VideoDecoder decoder;
  const platform::VideoOpenResult opened = decoder.Open(fileName);
  if (opened != platform::VideoOpenResult::kOk) return ReportOpenFailure(opened, fileName);

  if (PlayFrames(decoder)) platform::PostMessage(gMainWindow, WM_CLOSE, 0, 0);
  return kCutsceneOk;
}
