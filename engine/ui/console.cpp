#include "engine/ui/console.h"

#include <GL/gl.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base_names.h"
#include "engine/core/engine_log.h"
#include "engine/core/shell_state.h"
#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_quad.h"
#include "engine/ui/input.h"
#include "engine/ui/menu_cursor.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"

Console gConsole;
SoundEffect gHohoSound;
uint8_t gHassMode = 0;

namespace {

constexpr float kScrollInterval = 85.0f;
constexpr float kTypeInterval = 100.0f;
constexpr float kSlideSpeed = 0.85f;
constexpr float kCommandInterval = Console::kCommandInterval;

// By colour code number less one ("@1".."@6").
constexpr Vec3 kCodeColours[kLogColourCodeCount] = {ColorRed,   ColorGreen,  ColorBlue,
                                                    ColorBlack, ColorYellow, ColorCyan};

// Copies text into a fixed buffer, cut to fit and always terminated.
template <size_t N>
void CopyBounded(char (&destination)[N], const char* source) {
  const size_t length = source ? strnlen(source, N - 1) : 0;
  if (length > 0) memcpy(destination, source, length);
  destination[length] = 0;
}

void SetColour(Vec3 colour) { glColor3f(colour.x, colour.y, colour.z); }

// Commands are read in lower case, whether Shift was held on a letter or not. Only the letters
// A-Z change: Shift's punctuation ('_', ':', '?') is what was typed and stays.
void LowerCase(char* text) {
  for (char* c = text; *c; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
}

}  // namespace

bool IsPlainFileName(const char* name) {
  if (!name || !name[0] || name[0] == '.') return false;
  size_t length = 0;
  for (const char* c = name; *c; ++c, ++length) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (length >= static_cast<size_t>(Console::kWordSize - 1)) return false;
    if (!(isalnum(byte) || byte == '_' || byte == '-' || byte == '.')) return false;
  }
  return true;
}

namespace {

// The console's own commands; the game adds its own ("load", "map", "timefactor") when it
// starts.
bool QuitCommand(Console&, const ConsoleWords& words, Debounce& debounce) {
  // The whole line, not its first word: "quit " is an unknown command.
  if (strcmp(words.line, "quit") != 0) return false;
  if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("Shutting Down!\n");
  platform::PostQuitMessage(0);
  return true;
}

bool TextCommand(Console& console, const ConsoleWords& words, Debounce& debounce) {
  if (!words.hasSecond) return false;
  console.PrintTextFile(words.second, debounce);
  return true;
}

bool EchoCommand(Console&, const ConsoleWords& words, Debounce& debounce) {
  if (IntervalElapsed(debounce, kCommandInterval) && words.hasSecond) LogPrint("%s\n", words.line + 5);
  return true;
}

bool ClearCommand(Console& console, const ConsoleWords&, Debounce& debounce) {
  if (IntervalElapsed(debounce, kCommandInterval)) console.ClearLines();
  return true;
}

bool ToggleCommand(Console& console, const ConsoleWords&, Debounce& debounce) {
  if (IntervalElapsed(debounce, kCommandInterval)) console.ToggleConsole();
  return true;
}

bool CmdListCommand(Console&, const ConsoleWords&, Debounce& debounce);

bool HassCommand(Console&, const ConsoleWords&, Debounce& debounce) {
  if (IntervalElapsed(debounce, kCommandInterval)) {
    LogPrint("ENTERING HASSMODE:\n");
    gHassMode = 1;
    for (int i = 0; i < 300; ++i) LogPrint("@%dHATING!", platform::Random() % 6 + 1);
  }
  return true;
}

bool CondumpCommand(Console& console, const ConsoleWords& words, Debounce& debounce) {
  if (words.hasSecond) {
    console.DumpLines(words.second, debounce);
  } else if (IntervalElapsed(debounce, kCommandInterval)) {
    LogPrint("usage: condump dump\n");
  }
  return true;
}

bool HohoCommand(Console&, const ConsoleWords&, Debounce& debounce) {
  if (IntervalElapsed(debounce, kCommandInterval)) {
    LogPrint("HOHOHohohoho :D\n");
    gHohoSound.PlaySoundEffect();
    gHohoSound.RestartSoundEffect();
  }
  return true;
}

struct CommandEntry {
  const char* name;
  ConsoleCommand handler;
  int listOrder;
  Debounce debounce;  // the command's own wait
};

constexpr int kMaxCommands = 32;
// The console's own commands are in place before any constructor runs; owners append theirs.
CommandEntry gCommands[kMaxCommands] = {
    {"quit", QuitCommand, 5, {}},   {"text", TextCommand, 0, {}},       {"echo", EchoCommand, 1, {}},
    {"clear", ClearCommand, 3, {}}, {"toggle", ToggleCommand, 2, {}},   {"cmdlist", CmdListCommand, 6, {}},
    {"hass", HassCommand, 0, {}},   {"condump", CondumpCommand, 0, {}}, {"hoho", HohoCommand, 0, {}},
};

CommandEntry* FindCommand(const char* name) {
  for (CommandEntry& entry : gCommands) {
    if (entry.name && strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

// "cmdlist": the listed names in their list order, one space apart.
bool CmdListCommand(Console&, const ConsoleWords&, Debounce& debounce) {
  if (!IntervalElapsed(debounce, kCommandInterval)) return true;
  std::string names;
  int order = 0;
  for (;;) {
    const CommandEntry* next = nullptr;
    for (const CommandEntry& entry : gCommands) {
      if (entry.name && entry.listOrder > order && (!next || entry.listOrder < next->listOrder)) next = &entry;
    }
    if (!next) break;
    if (!names.empty()) names += ' ';
    names += next->name;
    order = next->listOrder;
  }
  LogPrint("Comenzi posibile: \n");
  LogPrint("%s\n", names.c_str());
  return true;
}

}  // namespace

bool RegisterConsoleCommand(const char* name, ConsoleCommand handler, int listOrder) {
  if (!name || !handler) return false;
  for (CommandEntry& entry : gCommands) {
    if (entry.name && strcmp(entry.name, name) == 0) {
      entry.handler = handler;
      entry.listOrder = listOrder;
      return true;
    }
  }
  for (CommandEntry& entry : gCommands) {
    if (!entry.name) {
      entry = {name, handler, listOrder, Debounce()};
      return true;
    }
  }
  return false;
}

Console::Console() {
  ClearConsole();
  AddLogSink(ReceiveLogLine, this);
}

Console::~Console() { RemoveLogSink(ReceiveLogLine, this); }

void Console::ClearConsole() {
  open = 0;
  slide = 0.0f;
  ClearLines();
  memset(lines, 0, sizeof lines);
  memset(input, 0, sizeof input);
  memset(lastCommand, 0, sizeof lastCommand);
  memset(typedText, 0, sizeof typedText);
  for (Vec3& colour : colours) colour = ColorWhite;
}

void Console::ClearLines() {
  current = 0;
  lineCount = 0;
  scrolledBack = 0;
}

int Console::LineIndex(int age) const {
  if (age < 0 || age >= lineCount) return -1;
  return ((current - 1 - age) % kRingLines + kRingLines) % kRingLines + 1;
}

void ResetConsole() {
  gConsole.ClearConsole();
  gHassMode = 0;
}

void Console::InitConsole(const char* backgroundPath) {
  LoadTexture(background, backgroundPath);
  LoadTextFont(font, "base/menu/font.fnt", 12);
  LoadMenuCursor();
  glShadeModel(GL_SMOOTH);
  SetGlCap(GlCap::DepthTest, true);
  SetGlTexturing(true);
  SetGlCap(GlCap::AlphaTest, true);
  SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
  for (Vec3& colour : colours) colour = ColorWhite;
  gHohoSound.LoadSoundEffect("base/sounds/hoho.wav", false, 100);
}

void Console::ToggleConsole() {
  if (open && slide >= kOpenSlide) {
    open = 0;
    // The prompt is only refreshed while open: what was typed but not entered would
    // otherwise run on the next Enter in the game.
    input[0] = 0;
    gTextEntry.StopTextEntry();
    gTextEntry.ClearTextEntryText();
  } else if (!open && slide <= 0.0f) {
    open = 1;
    // An Enter in the game leaves an entry running with the console closed, and the keys
    // played since (movement, the console key itself) went into it: the prompt starts empty.
    gTextEntry.ClearTextEntryText();
    // Refused within two passes of an Enter: the prompt then waits stopped, not finished
    // (a finished line would run), and UpdateConsole asks again.
    if (!gTextEntry.BeginTextEntry(kTextEntryString)) gTextEntry.StopTextEntry();
  }
}

void Console::PrintToConsole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}

void Console::ReceiveLogLine(void* context, const LogLine& line) {
  Console& console = *static_cast<Console*>(context);
  // The view stays as far back from the newest line as it was: scrolled back, it moves on with
  // the lines; at the bottom, it shows the new one.
  console.current = console.current >= kRingLines ? 1 : console.current + 1;
  if (console.lineCount < kRingLines) ++console.lineCount;
  console.colours[console.current] = line.colourCode > 0 ? kCodeColours[line.colourCode - 1] : ColorWhite;
  CopyBounded(console.lines[console.current], line.text);
}

void Console::UpdateConsole() {
  if (open) {
    CopyBounded(input, gTextEntry.GetTextEntryText());
    LowerCase(input);
    RunTypedLine();
  } else if (gInput && gInput->IsKeyDown(DIK_RETURN)) {
    // Closed, Enter is read as held, not pressed: this runs on every pass while it is down
    // and runs the empty line that closing left at the prompt.
    char line[kLineSize];
    CopyBounded(line, input);
    ExecuteConsoleCommand(line);
    CopyBounded(lastCommand, line);
    input[0] = 0;
    gTextEntry.ClearTextEntryText();
    gTextEntry.StopTextEntry();
    gTextEntry.BeginTextEntry(kTextEntryString);
  }

  // Scrolling moves the view only: the lines printed meanwhile still go after the newest, so
  // none is written over. Page Up stops with the oldest line at the bottom, Page Down with the
  // newest.
  if (gInput && gInput->IsKeyDown(DIK_PRIOR) && IntervalElapsed(pageUpDebounce, kScrollInterval)) {
    if (scrolledBack + 1 < lineCount) ++scrolledBack;
  }
  if (gHassMode) {
    // The view creeps back a line at a time; below line 10 (or past the oldest line) it starts
    // again at line 250, or at the newest line while 250 holds none.
    if (IntervalElapsed(hassScrollDebounce, kScrollInterval)) ++scrolledBack;
    if (scrolledBack >= lineCount || LineIndex(scrolledBack) < 10) {
      const int ageOf250 = ((current - 250) % kRingLines + kRingLines) % kRingLines;
      scrolledBack = ageOf250 < lineCount ? ageOf250 : 0;
    }
  }
  if (gInput && gInput->IsKeyDown(DIK_NEXT) && IntervalElapsed(pageDownDebounce, kScrollInterval)) {
    if (scrolledBack > 0) --scrolledBack;
  }
}

// Open, the prompt runs a line when its Enter reaches the text entry, in order with the keys
// typed before and after it, not when the Enter key is seen held: the held state runs ahead of
// the key messages, which reach the text entry one per pass after the pass's update. A line
// run on the held key would miss the keys still on their way, and the Enter's own message
// would then finish the next line before anything was typed into it, with nothing left to
// start another. The next line starts at once, and the prompt is kept taking keys whatever
// stopped it.
void Console::RunTypedLine() {
  char line[kLineSize];
  if (gTextEntry.TakeTextEntryLine(line, sizeof line)) {
    LowerCase(line);
    input[0] = 0;
    ExecuteConsoleCommand(line);
    CopyBounded(lastCommand, line);
  } else if (gTextEntry.GetTextEntryMode() != kTextEntryString) {
    // Opened within two passes of an Enter, the text entry refuses to start: ask again.
    gTextEntry.BeginTextEntry(kTextEntryString);
  }
}

void Console::ExecuteConsoleCommand(const char* line) {
  if (!line) line = "";
  // Words the scan did not reach are missing; every word is cut at 127 characters.
  char words[4][kWordSize];
  const int found = sscanf(line, "%127s %127s %127s %127s", words[0], words[1], words[2], words[3]);
  const ConsoleWords typed{line, found >= 2 ? words[1] : "", found >= 2};
  CommandEntry* command = found >= 1 ? FindCommand(words[0]) : nullptr;
  if (command && command->handler(*this, typed, command->debounce)) return;
  if (line[0] != 0) {
    if (IntervalElapsed(unknownLineDebounce, kCommandInterval)) LogPrint("unknown Command!\n");
  } else if (IntervalElapsed(emptyLineDebounce, kCommandInterval)) {
    LogPrint(">\n");
  }
}

// The path base/<name>.txt for "text" or "condump" (the typed line is lower case; the file is
// found in whatever letter case it has on disk). The name may hold dots and name a folder
// below base/ ("notes.txt" is base/notes.txt.txt, "dumps/a" is base/dumps/a.txt); one that is
// absolute or climbs out of base/ is refused with a line, and the path is then empty, so no
// file is looked at or made.
std::string Console::TypedFilePath(const char* name, Debounce& debounce) {
  if (!name || !name[0] || !StaysInsideBase(name)) {
    if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("Invalid file name: %s\n", name);
    return std::string();
  }
  char path[kLineSize];
  snprintf(path, sizeof path, "base/%s.txt", name);
  return path;
}

// "text": prints base/<name>.txt in chunks of at most 112 characters.
void Console::PrintTextFile(const char* name, Debounce& debounce) {
  const std::string path = TypedFilePath(name, debounce);
  if (path.empty()) return;
  FILE* file = platform::OpenFile(path.c_str(), "r");
  if (!file) {
    if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("File not found\n");
    return;
  }
  char chunk[113];
  while (fgets(chunk, sizeof chunk, file)) LogPrint("%s\n", chunk);
  fclose(file);
}

// "condump": writes every line held, oldest first and each exactly as stored, to
// base/<name>.txt, wherever the view is scrolled to. The dump replaces an old one only when it
// was written whole.
void Console::DumpLines(const char* name, Debounce& debounce) {
  const std::string path = TypedFilePath(name, debounce);
  if (path.empty()) return;
  platform::ReplacingFile file;
  if (!file.Open(path.c_str(), "w")) {
    if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("Invalid file\n");
    return;
  }
  for (int age = lineCount - 1; age >= 0; --age) {
    const char* line = lines[LineIndex(age)];
    const size_t length = strlen(line);
    if (length > 0) fwrite(line, 1, length, file.file());
  }
  if (file.Commit()) {
    LogPrint("wrote dump file to base/%s.txt\n", name);
  } else {
    LogPrint("@1condump failed: base/%s.txt (%s)\n", name, strerror(file.error()));
  }
}

void Console::TypeConsoleChar(int character) {
  if (!open) return;
  const size_t length = strlen(typedText);
  if (character >= 32 && character <= 125) {
    if (IntervalElapsed(typeDebounce, kTypeInterval) && length + 1 < sizeof typedText) {
      typedText[length] = static_cast<char>(character);
      typedText[length + 1] = 0;
    }
  } else if (character == 8 && length > 0) {
    typedText[length - 1] = 0;
  }
}

void Console::DrawConsole() {
  // The panel slides on the length of the pass, not on the game's time factor: a factor
  // near 0 (or below) would hold it half-way, where its keys cannot toggle it, and with it
  // the only way to type the factor back.
  if (open && slide < kOpenSlide) slide += kSlideSpeed * gFrameTime;
  if (!open && slide > 0.0f) slide -= kSlideSpeed * gFrameTime;

  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawMenuCursor();
  if (slide <= 0.0f) return;

  const int height = static_cast<int>(slide);
  SetGlCap(GlCap::Blend, true);
  glColor4f(1.0f, 1.0f, 1.0f, 0.56f);
  DrawScreenQuad(0, 0, 1024, height, background.glName);
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  DrawScreenQuad(0, height, 1024, 3, 0);  // the red edge under the panel
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);

  SetColour(ColorBlack);
  PrintText(font, 1.0f, slide - 32.0f, "[>>");
  PrintText(font, 29.0f, slide - 32.0f, "%s", input);
  SetColour(ColorWhite);
  PrintText(font, 2.0f, slide - 33.0f, "[>>");
  PrintText(font, 30.0f, slide - 33.0f, "%s", input);

  // The view's bottom line 50 units above the panel's edge, older lines above it, 15 apart.
  for (int row = kShownLines - 1; row >= 0; --row) {
    const int i = ShownLineIndex(row);
    if (i < 0) continue;
    const float y = slide - 35.0f - 15.0f * static_cast<float>(row + 1);
    const Vec3 colour = colours[i];
    const bool bright = Vec3Equals(colour, ColorRed.x, ColorRed.y, ColorRed.z) ||
                        Vec3Equals(colour, ColorBlue.x, ColorBlue.y, ColorBlue.z);
    if (bright) {
      glColor3f(0.0f, 83.0f / 256.0f, 108.0f / 256.0f);
    } else {
      SetColour(ColorBlack);
    }
    PrintText(font, 5.0f, y + 1.0f, "%s", lines[i]);
    SetColour(colour);
    PrintText(font, 3.0f, y, "%s", lines[i]);
  }
  glPopMatrix();
}
