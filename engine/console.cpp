// Placeholder until the console lands: lines go to the engine log only.
#include "engine/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/engine_log.h"

Console gConsole;

// The console has no state yet: these calls do nothing.
void Console::InitConsole(const char*) {}
void Console::ToggleConsole() {}
void Console::DrawConsole() {}
void Console::ExecuteConsoleCommand(const char*) {}
void Console::UpdateConsole() {}
void Console::TypeConsoleChar(int) {}

void Console::PrintToConsole(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer texts are cut to 255 characters.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const char* line = text;
  // A colour code anywhere in the text cuts the text's first two characters, whatever they are:
  // "x@3y" is logged as "3y".
  for (const char* code : {"@1", "@2", "@3", "@4", "@5", "@6"}) {
    if (strstr(text, code)) {
      line = strlen(text) >= 2 ? text + 2 : text + strlen(text);
      break;
    }
  }
  gEngineLog.WriteEngineLogRaw("%s\n", line);
}
