#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

MessageBoxLogHook gLogHook = nullptr;

// One line: the caption and the text, line breaks folded into blanks so that a log reader
// or a test sees exactly one line per box.
std::string BoxLine(const char* text, const char* caption) {
  std::string line = "MessageBox";
  if (caption && *caption) {
    line += " [";
    line += caption;
    line += "]";
  }
  line += ": ";
  line += text ? text : "";
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

void WriteBoxLine(const char* text, const char* caption) {
  const std::string line = BoxLine(text, caption);
  fprintf(stderr, "%s\n", line.c_str());
  fflush(stderr);
  if (gLogHook) gLogHook(line.c_str());
}

}  // namespace

bool IsHeadless() {
  const char* value = getenv("BRIVAN_HEADLESS");
  return value && strcmp(value, "1") == 0;
}

void SetMessageBoxLogHook(MessageBoxLogHook hook) { gLogHook = hook; }

void ShowMessageBox(const char* text, const char* caption) {
  if (IsHeadless()) {
    WriteBoxLine(text, caption);
    return;
  }
  // Blocks until the person dismisses it. Where SDL cannot show a box (no display, no
  // dialog helper), the box still reaches standard error and the log.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "", nullptr) != 0) {
    WriteBoxLine(text, caption);
  }
}

}  // namespace platform
