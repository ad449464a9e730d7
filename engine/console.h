#pragma once
// The drop-down console over the top of the screen, in the menu and the game alike: the last
// 512 printed lines, each coloured by a two-character code ("@1".."@6") and copied to the
// engine log, a prompt fed by the keyboard text entry, and a small set of typed commands.
// Its draw also puts the menu's mouse cursor (menu_cursor.h) over the menu.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/font.h"
#include "engine/image/texture.h"
#include "engine/sound.h"
#include "engine/text_entry.h"
#include "engine/vec3.h"

class Console {
public:
  static constexpr int kLineCount = 512;
  static constexpr int kLineSize = 256;  // a printed text holds at most 255 characters
  static constexpr int kWordSize = 128;  // a command word holds at most 127 characters
  static constexpr float kOpenSlide = 400.0f;

  Console();
  ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void InitConsole(const char* backgroundPath);
  void ToggleConsole();
  void DrawConsole();
  void PrintToConsole(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ExecuteConsoleCommand(const char* line);
  void UpdateConsole();
  void TypeConsoleChar(int character);
  // Back to a new console's state: shut, no lines, nothing typed; the loaded panel and font stay.
  void ClearConsole();

  uint8_t open = 0;       // 1 while open or opening
  Texture background;     // the panel image
  Texture secondTexture;  // kept for the layout; nothing loads or draws it
  char lines[kLineCount][kLineSize];
  float slide = 0.0f;  // panel height in virtual units: 0 closed, 400 open
  GlyphFont font;
  int current = 0;                   // the newest line, also the bottom line of the view
  char input[TextEntry::kTextSize];  // the text being typed, lower case
  char lastCommand[kLineSize];
  Vec3 colours[kLineCount];
  char typedText[kLineSize];  // written only by TypeConsoleChar

private:
  std::string TypedFilePath(const char* name);
  void PrintTextFile(const char* name);
  void DumpLines(const char* name);
  void RunTypedLine();
};

extern Console gConsole;
extern SoundEffect gHohoSound;
extern uint8_t gHassMode;

// A level asked for with "load" or "map": the menu's loading stages read these.
extern uint8_t gLoadingLevel;
extern uint8_t gConsoleLevelRequested;
extern char gConsoleLevelName[256];  // "<name>.lvl"

// gConsole cleared, and the Hass mode and the level request as at start-up.
void ResetConsole();

// A name typed for "condump" or "text" names a file directly inside base/: letters, digits,
// '_', '-' and '.', at most 127 characters (a whole command word), not starting with '.'.
bool IsPlainFileName(const char* name);
