#pragma once
// The drop-down console over the top of the screen, in the menu and the game alike: the last
// 512 printed lines, each coloured by a two-character code ("@1".."@6"), a prompt fed by the
// keyboard text entry, and a table of typed commands that their owners fill. Every console is
// a sink of the engine log (engine_log.h) while it exists: it shows each line printed with
// LogPrint, and its own PrintToConsole goes through LogPrint, so the log file gets it as well.
// Its draw also puts the menu's mouse cursor (menu_cursor.h) over the menu.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/timer.h"
#include "engine/gl/font.h"
#include "engine/image/texture.h"
#include "engine/math/vec3.h"
#include "engine/media/sound.h"
#include "engine/ui/text_entry.h"

class Console;

// The words of a typed command line as a command's handler reads them.
struct ConsoleWords {
  const char* line;    // the whole line, lower case
  const char* second;  // the second word, cut at 127 characters; "" when there is none
  bool hasSecond;
};
// Runs a command typed into console. False when the line is no form of the command: the
// console then answers it as an unknown command. debounce is the command's own: its gated
// answers and actions wait on it (kCommandInterval), and no other command restarts it.
using ConsoleCommand = bool (*)(Console& console, const ConsoleWords& words, Debounce& debounce);

// Adds a command under its first word (a name already there takes the new handler). A
// listOrder above 0 puts the name at that place in the line "cmdlist" prints; 0 leaves it out.
// False when the table is full.
bool RegisterConsoleCommand(const char* name, ConsoleCommand handler, int listOrder = 0);

class Console {
public:
  static constexpr int kLineCount = 512;
  static constexpr int kRingLines = kLineCount - 1;  // printing fills lines 1 to 511, then 1 again
  static constexpr int kShownLines = 26;             // rows of lines the open panel shows
  static constexpr int kLineSize = 256;              // a printed text holds at most 255 characters
  static constexpr int kWordSize = 128;              // a command word holds at most 127 characters
  static constexpr float kOpenSlide = 400.0f;
  // The debounce of the commands' printed answers and actions (IntervalElapsed units).
  static constexpr float kCommandInterval = 160.0f;

  Console();
  ~Console();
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
  // "clear": the lines printed so far are gone from the panel and from later dumps.
  void ClearLines();
  // The index in lines of the line age lines older than the newest (0: the newest); -1 when
  // no line that old is held.
  int LineIndex(int age) const;
  // The index of the line the panel shows in row (0: the bottom row), -1 for an empty row.
  int ShownLineIndex(int row) const { return row >= 0 && row < kShownLines ? LineIndex(scrolledBack + row) : -1; }

  uint8_t open = 0;       // 1 while open or opening
  Texture background;     // the panel image
  Texture secondTexture;  // kept for the layout; nothing loads or draws it
  char lines[kLineCount][kLineSize];
  float slide = 0.0f;  // panel height in virtual units: 0 closed, 400 open
  GlyphFont font;
  int current = 0;                   // the newest line; 0 before the first and after "clear"
  int lineCount = 0;                 // lines held: the newest ones, at most kRingLines
  int scrolledBack = 0;              // lines between the newest and the view's bottom line
  char input[TextEntry::kTextSize];  // the text being typed, lower case
  char lastCommand[kLineSize];
  Vec3 colours[kLineCount];
  char typedText[kLineSize];  // written only by TypeConsoleChar

  // "text": prints base/<name>.txt; "condump": writes the lines held, oldest first, to
  // base/<name>.txt. Their refusals are answers of the command whose debounce is given.
  void PrintTextFile(const char* name, Debounce& debounce);
  void DumpLines(const char* name, Debounce& debounce);

private:
  static void ReceiveLogLine(void* context, const LogLine& line);
  std::string TypedFilePath(const char* name, Debounce& debounce);
  void RunTypedLine();

  // The console's own timed actions, each on its own wait.
  Debounce pageUpDebounce;
  Debounce pageDownDebounce;
  Debounce hassScrollDebounce;
  Debounce typeDebounce;         // TypeConsoleChar
  Debounce unknownLineDebounce;  // "unknown Command!"
  Debounce emptyLineDebounce;    // ">"
};

extern Console gConsole;
extern SoundEffect gHohoSound;
extern uint8_t gHassMode;

// gConsole cleared, and the Hass mode as at start-up.
void ResetConsole();

// A plain file name, of a file directly inside its folder: letters, digits, '_', '-' and '.',
// at most 127 characters (a whole command word), not starting with '.'.
bool IsPlainFileName(const char* name);
