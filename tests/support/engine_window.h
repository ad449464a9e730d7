#pragma once
// The engine's own window for tests that drive its window procedure: 800 x 600 on a real X
// display, with the engine's procedure and its GL context, shown. A test program opens it once
// and keeps it for all its tests; gMainWindow stays null when it could not be made.
#include <gtest/gtest.h>

#include "engine/core/settings.h"
#include "engine/shell.h"
#include "platform/window.h"

inline void OpenEngineWindow(const char* title) {
  if (gMainWindow) return;
  ASSERT_TRUE(platform::InitPlatform()) << platform::LastError();
  ASSERT_STREQ(platform::GetVideoDriverName(), "x11") << "needs a real X display";
  gScreenWidth = 800;
  gScreenHeight = 600;
  platform::WindowParams params;
  params.title = title;
  params.width = 800;
  params.height = 600;
  params.proc = EngineWindowProc;
  gMainWindow = platform::CreateMainWindow(params);
  ASSERT_NE(gMainWindow, nullptr) << platform::LastError();
  ASSERT_NE(gRenderContext, nullptr) << platform::LastError();
  platform::ShowWindow(gMainWindow, true);
}

inline void CloseEngineWindow() {
  platform::MakeCurrent(gDeviceContext, nullptr);
  platform::DeleteGlContext(gRenderContext);
  platform::DestroyWindow(gMainWindow);
  gMainWindow = nullptr;
  platform::ShutdownPlatform();
}
