#include "game/console_commands.h"

#include <climits>
#include <cstdlib>

#include "engine/core/engine_log.h"
#include "engine/core/timer.h"
#include "engine/ui/console.h"
#include "game/main_menu.h"
#include "game/mission.h"

namespace {

constexpr float kCommandInterval = Console::kCommandInterval;

// atoi without its overflow: digits beyond the int range clamp to it.
int ParseInt(const char* text) {
  const long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// "load <name>" or "map <name>": the menu loads base/missions/<name>.lvl, and the console
// closes. The name may lead into a folder of base/; one that is absolute or climbs out of
// base/ is refused with a line, and nothing is loaded.
bool LoadCommand(Console& console, const ConsoleWords& words, Debounce& debounce) {
  if (!words.hasSecond) {
    if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("scrie: load [MAP] or map [MAP]\n");
    return true;
  }
  if (!LevelNameStaysInsideBase(words.second)) {
    if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("Invalid file name: %s\n", words.second);
    return true;
  }
  if (IntervalElapsed(debounce, kCommandInterval)) LogPrint("Se incarca!!!\n");
  RequestConsoleLevel(words.second);
  console.ToggleConsole();
  return true;
}

// "timefactor <n>": 1000 is normal speed; a word that is no number reads as 0.
bool TimeFactorCommand(Console&, const ConsoleWords& words, Debounce& debounce) {
  if (words.hasSecond) {
    if (IntervalElapsed(debounce, kCommandInterval))
      LogPrint("Setting timefactor to: %s (default is 1000)\n", words.second);
    gTimeFactor = static_cast<float>(ParseInt(words.second));
  } else if (IntervalElapsed(debounce, kCommandInterval)) {
    LogPrint("usage timefactor 1000\n");
  }
  return true;
}

}  // namespace

void RegisterGameCommands() {
  RegisterConsoleCommand("load", LoadCommand, 4);  // listed by "cmdlist" between clear and quit
  RegisterConsoleCommand("map", LoadCommand);
  RegisterConsoleCommand("timefactor", TimeFactorCommand);
}
