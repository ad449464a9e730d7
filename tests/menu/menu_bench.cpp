// How long a menu pass, a loading pass and a game pass take to draw on this machine's GL (the
// software renderer under Xvfb in CI), what the parts of a menu pass cost, and how many GL
// calls each pass makes. Prints figures; never fails on speed.
#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/gl/screen_quad.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "game/hud.h"
#include "game/main_menu.h"
#include "game/scene.h"
#include "platform/keyboard_mouse.h"
#include "support/gl_test_context.h"
#include "tests/support/brivan_process.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds per call of work, finished on the GL side, over rounds calls.
double Time(int rounds, const std::function<void()>& work) {
  glFinish();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) work();
  glFinish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

// A whole pass: its time as Time measures it, and the GL calls it makes.
void PrintPass(const char* what, int rounds, const std::function<void()>& work) {
  ResetGlCallCounts();
  const double ms = Time(rounds, work);
  const GlCallCounts counts = ReadGlCallCounts();
  printf("%-37s%7.3f ms, %ld draws, %ld binds, %ld state changes\n", what, ms, counts.draws / rounds,
         counts.binds / rounds, counts.stateChanges / rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 200;
  const std::string buildDir = e2e::BuildDir();
  GlTestContext gl;
  if (!gl.ok()) {
    fprintf(stderr, "no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  TempFolder folder(true);
  if (system((buildDir + "/brivan_content . > content.txt 2>&1").c_str()) != 0) {
    fprintf(stderr, "brivan_content failed\n");
    return 1;
  }
  gScreenWidth = gClientWidth = 1024;
  gScreenHeight = gClientHeight = 768;
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(55.0, 1024.0 / 768.0, 1.0, 80000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  platform::SetInputFocus(true);
  gInput = new InputManager;
  gInput->InitInput(nullptr, nullptr, 0);
  gConsole.InitConsole("base/menu/console");
  gMenuRun = 1;
  gMainMenu.InitMainMenu();
  gMouseX = 512;
  gMouseY = 392;

  PrintPass("menu pass (update, menu, console):", rounds, [] {
    ResyncGlState();  // once a pass, as the shell does
    gMainMenu.RunMenuFrame();
    gMainMenu.DrawMainMenu();
    gConsole.DrawConsole();
  });
  printf("  background picture alone:         %7.3f ms\n",
         Time(rounds, [] { DrawScreenQuad(0, 0, 1024, 768, gMenuBackTexture.glName); }));
  glDisable(GL_BLEND);
  ResyncGlState();  // set round the state owner
  printf("  background without blending:      %7.3f ms\n",
         Time(rounds, [] { DrawScreenQuad(0, 0, 1024, 768, gMenuBackTexture.glName); }));
  glDisable(GL_ALPHA_TEST);
  ResyncGlState();
  printf("  ... and without the alpha test:   %7.3f ms\n",
         Time(rounds, [] { DrawScreenQuad(0, 0, 1024, 768, gMenuBackTexture.glName); }));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  printf("  ... and no mipmaps:               %7.3f ms\n",
         Time(rounds, [] { DrawScreenQuad(0, 0, 1024, 768, gMenuBackTexture.glName); }));
  printf("  plain quad:                       %7.3f ms\n", Time(rounds, [] { DrawScreenQuad(0, 0, 1024, 768, 0); }));
  glEnable(GL_ALPHA_TEST);
  ResyncGlState();
  printf("  one button with its label:        %7.3f ms\n", Time(rounds, [] { gMenuButtons[1].DrawMenuButton(); }));
  printf("  the mouse position text:          %7.3f ms\n",
         Time(rounds, [] { PrintText(gMenuFont, 0.0f, 0.0f, "Mx: %d My: %d", gMouseX, gMouseY); }));

  gLoadingLevel = 1;
  int loadingPasses = 0;
  double loadingMs = 0.0;
  while (!gGameRunning && loadingPasses < 1000) {
    loadingMs += Time(1, [] {
      ResyncGlState();
      gMainMenu.RunMenuFrame();
      gMainMenu.DrawMainMenu();
    });
    ++loadingPasses;
  }
  printf("loading, %d passes with the stages: %9.1f ms in all\n", loadingPasses, loadingMs);

  PrintPass("game pass (begin, render, end):", rounds, [] {
    gSkipCameraUpdate = 1;
    ResyncGlState();
    BeginFrame();
    RenderWorld();
    EndFrame(10);
  });
  gDebugPrint = 1;
  PrintPass("game pass with the debug overlay:", rounds, [] {
    gSkipCameraUpdate = 1;
    ResyncGlState();
    BeginFrame();
    RenderWorld();
    EndFrame(10);
  });
  gDebugPrint = 0;
  gPaused = 1;
  PrintPass("paused pass (picture and notice):", rounds, [] {
    ResyncGlState();
    EndFrame(10);
  });
  gPaused = 0;
  delete gInput;
  gInput = nullptr;
  return 0;
}
