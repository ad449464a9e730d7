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

BoxKind BoxKindOfStyle(uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return BoxKind::kError;
    case MB_ICONEXCLAMATION: return BoxKind::kWarning;
    default: return BoxKind::kInformation;
  }
}

uint32_t BoxFlagsOfKind(BoxKind kind) {
  switch (kind) {
    case BoxKind::kError: return SDL_MESSAGEBOX_ERROR;
    case BoxKind::kWarning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

void ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  // Every box is in the log and on standard error, shown or not, before the person sees it:
  // a run that ends while the box is up has it recorded all the same.
  WriteBoxLine(text, caption);
  if (IsHeadless()) return;
  // Blocks until the person dismisses it. SDL draws it with its own X11 box where the X
  // server has the fonts for it, and through zenity otherwise; with neither the line above
  // is all there is, and why is said once more below it.
  const uint32_t flags = BoxFlagsOfKind(BoxKindOfStyle(style));
  if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr) != 0) {
    fprintf(stderr, "The box above could not be shown: %s\n", SDL_GetError());
    fflush(stderr);
  }
}

}  // namespace platform
