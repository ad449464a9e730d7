#pragma once
// "base/settings/engine.cfg": the values live in these process-wide variables.
#include <cstdint>

extern int gScreenWidth;        // X
extern int gScreenHeight;       // Y
extern int gFullscreen;         // nonzero: popup window; exactly 1: also switch the display mode
extern uint8_t gShotAsTga;      // 1: TGA screenshots, 0: JPEG
extern uint8_t gNoShadows;
extern uint8_t gDebugPrint;
extern float gGamma;
extern uint8_t gMenuRun;
extern uint8_t gInvertMouse;
extern int gMouseSensitivity;

class EngineConfig {
public:
  // True when the file was read; false (after the "engine.cfg not found!" box) when it could not be opened.
  bool LoadEngineConfig(const char* path);
};

extern EngineConfig gEngineConfig;
