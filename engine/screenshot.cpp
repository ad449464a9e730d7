// Placeholder until screenshots land: nothing is written.
#include "engine/screenshot.h"

ScreenshotImage gScreenshotImage;

bool ScreenshotImage::TakeScreenshot(const char*, int, int) { return false; }
