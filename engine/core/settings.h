#pragma once
// "base/settings/engine.cfg": its values live in one record, gSettings, whose field
// initialisers are the defaults a program runs with before (or without) reading the file.
// The rest of the program reads and writes them under their own g* names, references bound to
// the record's fields.
#include <cstdint>

struct Settings {
  int screenWidth = 0;    // X
  int screenHeight = 0;   // Y
  int fullscreen = 0;     // nonzero: popup window; exactly 1: also switch the display mode
  uint8_t shotAsTga = 1;  // 1: TGA screenshots, 0: JPEG
  uint8_t noShadows = 0;
  uint8_t debugPrint = 1;
  float gamma = 1.0f;
  uint8_t menuRun = 0;
  uint8_t invertMouse = 0;
  int mouseSensitivity = 5;
};

extern Settings gSettings;

// Binding a reference to a field of a static object is a constant initialisation: these are
// bound before any file's dynamic initialisers run, whatever the order of the files.
inline int& gScreenWidth = gSettings.screenWidth;
inline int& gScreenHeight = gSettings.screenHeight;
inline int& gFullscreen = gSettings.fullscreen;
inline uint8_t& gShotAsTga = gSettings.shotAsTga;
inline uint8_t& gNoShadows = gSettings.noShadows;
inline uint8_t& gDebugPrint = gSettings.debugPrint;
inline float& gGamma = gSettings.gamma;
inline uint8_t& gMenuRun = gSettings.menuRun;
inline uint8_t& gInvertMouse = gSettings.invertMouse;
inline int& gMouseSensitivity = gSettings.mouseSensitivity;

// Puts every setting back to its default.
void ResetSettings();

class EngineConfig {
public:
  // True when the file was read; false (after the "engine.cfg not found!" box) when it could not be opened.
  bool LoadEngineConfig(const char* path);
};

extern EngineConfig gEngineConfig;
