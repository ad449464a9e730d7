#include "engine/gl/screen_metrics.h"

#include "engine/core/settings.h"

int gClientWidth = 0;
int gClientHeight = 0;

int GetScreenWidth() { return gScreenWidth; }
int GetScreenHeight() { return gScreenHeight; }

// A size of 0 (no settings file) must not turn into a zero scale that the mouse position is
// later divided by: such a screen is drawn 1:1.
float GetScreenScaleX() { return gScreenWidth > 0 ? gScreenWidth / 1024.0f : 1.0f; }
float GetScreenScaleY() { return gScreenHeight > 0 ? gScreenHeight / 768.0f : 1.0f; }

int GetClientWidth() { return gClientWidth; }
int GetClientHeight() { return gClientHeight; }
