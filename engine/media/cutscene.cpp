#include "engine/media/cutscene.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/core/shell_state.h"
#include "engine/gl/gl_state.h"
#include "engine/media/cutscene_clock.h"
#include "platform/film_sound.h"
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

// One film being played: its pictures, its sound and the clock between them.
struct Playback {
  platform::VideoDecoder& pictures;
  platform::FilmSound sound;
  CutsceneClock clock;
  GLuint texture = 0;
  bool repost = false;
  // What the film changes of GL beyond the matrices and the enables, given back at its end.
  GLint viewport[4] = {0, 0, 0, 0};
  GLfloat clearColour[4] = {0, 0, 0, 0};
  GLfloat colour[4] = {1, 1, 1, 1};
  GLint texEnvMode = GL_MODULATE;
  GLint boundTexture = 0;

  explicit Playback(platform::VideoDecoder& decoder) : pictures(decoder) {}
};

// Handles every waiting message and keeps the sound fed; false once the film is to end.
bool KeepPlaying(Playback& playback) {
  platform::Message message;
  while (gCutscenePlaying && platform::PeekMessage(message)) {
    const MessageOutcome outcome = HandleCutsceneMessage(message);
    if (outcome.stop) gCutscenePlaying = 0;
    playback.repost = playback.repost || outcome.repost;
  }
  if (gCutscenePlaying) playback.sound.Feed();
  return gCutscenePlaying != 0;
}

// Waits, responsive to keys, until the film's clock reaches `due`; false when the film was
// ended meanwhile.
bool WaitForFilmTime(Playback& playback, double due) {
  for (;;) {
    if (!KeepPlaying(playback)) return false;
    const double early = due - playback.clock.GetCutsceneTime();
    if (early <= 0.0) return true;
    // The sound's clock moves a device buffer at a time: look at it often.
    const double nap = std::min(early, playback.clock.FollowsSound() ? 0.005 : 0.010);
    std::this_thread::sleep_for(std::chrono::duration<double>(nap));
  }
}

// The last picture stays while the sound plays on; false when the film was ended meanwhile.
bool WaitForSoundEnd(Playback& playback) {
  while (playback.sound.IsPlaying() && !playback.sound.Finished()) {
    if (!KeepPlaying(playback)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void StartFilmSound(Playback& playback, const char* fileName, double firstPictureSeconds) {
  switch (playback.sound.Start(fileName, firstPictureSeconds)) {
    case platform::FilmSoundResult::kNoDevice:
      gEngineLog.WriteEngineLog("Cut-scene %s plays without sound: no audio device", fileName);
      break;
    case platform::FilmSoundResult::kUndecodable:
      gEngineLog.WriteEngineLog("Cut-scene %s plays without sound: %s", fileName, playback.sound.Problem());
      break;
    default: break;
  }
  playback.clock.StartCutsceneClock(firstPictureSeconds, &playback.sound);
}

// The film is drawn in 2D over the whole window, the picture's texels as they are. The
// player binds and fills its texture itself: the state owner is resynced when it ends.
void BeginFilmDrawing(Playback& playback) {
  glGetIntegerv(GL_VIEWPORT, playback.viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, playback.clearColour);
  glGetFloatv(GL_CURRENT_COLOR, playback.colour);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &playback.texEnvMode);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &playback.boundTexture);
  EnterGl2D(-1, 1, -1, 1);
  SetGlCap(GlCap::Lighting, false);
  SetGlCap(GlCap::Blend, false);
  SetGlCap(GlCap::AlphaTest, false);
  SetGlCap(GlCap::Fog, false);
  SetGlCap(GlCap::CullFace, false);
  SetGlTexturing(true);
  SetGlTexEnvMode(GL_REPLACE);
  glColor4f(1, 1, 1, 1);

  glGenTextures(1, &playback.texture);
  glBindTexture(GL_TEXTURE_2D, playback.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, playback.pictures.Width(), playback.pictures.Height(), 0, GL_RGB,
               GL_UNSIGNED_BYTE, nullptr);
  // The screen is black until the first picture. The swap also makes the GL surface take the
  // window's new size when it went full screen: the first picture is drawn at that size.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  platform::SwapBuffers(gDeviceContext);
}

void EndFilmDrawing(Playback& playback) {
  glDeleteTextures(1, &playback.texture);
  playback.texture = 0;
  // The player's own binds and uploads went round the owner.
  ResyncGlState();
  BindGlTexture2D(static_cast<GLuint>(playback.boundTexture));
  SetGlTexEnvMode(static_cast<GLenum>(playback.texEnvMode));
  LeaveGl2D();
  glViewport(playback.viewport[0], playback.viewport[1], playback.viewport[2], playback.viewport[3]);
  glClearColor(playback.clearColour[0], playback.clearColour[1], playback.clearColour[2], playback.clearColour[3]);
  glColor4fv(playback.colour);
}

// The picture fills the window, whose size changes when it goes full screen: the viewport
// and the matrices are set for every picture, since the window's size handler sets its own.
void DrawFrame(const Playback& playback, const std::vector<uint8_t>& rgb) {
  int clientWidth = 0, clientHeight = 0;
  platform::GetClientSize(gMainWindow, clientWidth, clientHeight);
  if (clientWidth > 0 && clientHeight > 0) glViewport(0, 0, clientWidth, clientHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, playback.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, playback.pictures.Width(), playback.pictures.Height(), GL_RGB,
                  GL_UNSIGNED_BYTE, rgb.data());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUADS);  // rows come from the top: texture row 0 goes to the top of the window
  glTexCoord2f(0, 1);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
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

// Shows the pictures from the first one (already decoded) at their times on the film's
// clock. While the sound sets the pace, a picture whose successor is already due is left
// out, so that the pictures catch up with the sound instead of falling further behind: the
// next picture is decoded ahead for that.
void ShowPictures(Playback& playback, std::vector<uint8_t>& rgb, double seconds) {
  std::vector<uint8_t> next;
  double nextSeconds = 0.0;
  for (int frameIndex = 0;; ++frameIndex) {
    const bool haveNext = playback.pictures.NextFrame(next, nextSeconds);
    const bool behind = playback.clock.FollowsSound() && haveNext && playback.clock.GetCutsceneTime() >= nextSeconds;
    if (behind) {
      if (!KeepPlaying(playback)) return;
    } else {
      if (!WaitForFilmTime(playback, seconds)) return;
      DrawFrame(playback, rgb);
      if (gFrameHook) gFrameHook(frameIndex);
      platform::SwapBuffers(gDeviceContext);
    }
    if (!haveNext) return;
    std::swap(rgb, next);
    seconds = nextSeconds;
  }
}

// Plays the opened film; returns whether a close or quit request arrived meanwhile.
bool PlayFilm(platform::VideoDecoder& decoder, const char* fileName) {
  Playback playback(decoder);
  std::vector<uint8_t> rgb;
  double seconds = 0.0;
  gCutscenePlaying = 1;
  if (decoder.NextFrame(rgb, seconds)) {
    BeginFilmDrawing(playback);
    // The first picture's stamp starts the film's clock (films cut from a longer one start
    // late), and the sound is placed against it.
    StartFilmSound(playback, fileName, seconds);
    ShowPictures(playback, rgb, seconds);
    // A sound longer than the pictures plays to its end under the last picture.
    if (gCutscenePlaying) WaitForSoundEnd(playback);
    playback.sound.Stop();  // at once, whatever ended the film
    if (*playback.sound.Problem()) {
      gEngineLog.WriteEngineLog("Cut-scene %s: its sound broke off: %s", fileName, playback.sound.Problem());
    }
    EndFilmDrawing(playback);
  }
  gCutscenePlaying = 0;
  return playback.repost;
}

}  // namespace

void SetCutsceneFrameHook(CutsceneFrameHook hook) { gFrameHook = hook; }

void ShowCutsceneError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ShowErrorBox(text, "PlayCutscene Error");
}

int32_t PlayCutscene(const char* fileName, const void* /*instance*/) {
  if (!fileName) return kCutsceneNullName;
  // The film plays in the engine's own window and GL context.
  if (!gMainWindow || !gDeviceContext || !gRenderContext) return kCutsceneNoWindow;

  platform::VideoDecoder decoder;
  const platform::VideoOpenResult opened = decoder.Open(fileName);
  if (opened != platform::VideoOpenResult::kOk) return ReportOpenFailure(opened, fileName);

  const bool fullscreen = platform::EnterDesktopFullscreen(gMainWindow);
  if (!fullscreen) gEngineLog.WriteEngineLog("Cut-scene %s plays in the window: %s", fileName, platform::LastError());
  const bool repost = PlayFilm(decoder, fileName);
  if (fullscreen) platform::LeaveDesktopFullscreen(gMainWindow);
  if (repost) platform::PostMessage(gMainWindow, WM_CLOSE, 0, 0);
  return kCutsceneOk;
}
