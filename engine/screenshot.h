#pragma once
// Screenshots into "base/screenshot".

class ScreenshotImage {
public:
  bool TakeScreenshot(const char* prefix, int width, int height);
};

extern ScreenshotImage gScreenshotImage;
