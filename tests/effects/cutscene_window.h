#pragma once
// The engine's window as the cut-scene tests play in it: 800 x 600 on a real X display,
// made once per test program and kept for all its tests.
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/window.h"

inline void OpenCutsceneWindow() {
  if (gMainWindow) return;
  ASSERT_TRUE(platform::InitPlatform()) << platform::LastError();
  ASSERT_STREQ(platform::GetVideoDriverName(), "x11") << "needs a real X display";
  gScreenWidth = 800;
  gScreenHeight = 600;
  platform::WindowParams params;
  params.title = "cut-scene test";
  params.width = 800;
  params.height = 600;
  params.proc = EngineWindowProc;
  gMainWindow = platform::CreateMainWindow(params);
  ASSERT_NE(gMainWindow, nullptr) << platform::LastError();
  ASSERT_NE(gRenderContext, nullptr);
  platform::ShowWindow(gMainWindow, true);
}
