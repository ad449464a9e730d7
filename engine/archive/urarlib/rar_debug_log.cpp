/*
 * Keeps a timed debug log of reader steps in one file per path. OpenRarDebugLog creates the file
 * and writes its banner once per path. The message functions only append after that, and each
 * entry carries the milliseconds since that open. Setting a path turns logging off until the next
 * open.
 */
#include "engine/archive/urarlib/rar_debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/archive/urarlib/urarlib.h"
#include "platform/clock.h"

namespace {

std::string gLogPath;        // empty: logging is off
bool gLogOpenTried = false;  // the file is created once per path
bool gLogOn = false;
uint64_t gLogStartMs = 0;

}  // namespace

void SetRarDebugLogPath(const char* path) {
  gLogPath = path ? path : "";
  gLogOpenTried = false;
  gLogOn = false;
}

void OpenRarDebugLog() {
  if (gLogOpenTried || gLogPath.empty()) return;
  gLogOpenTried = true;
  gLogStartMs = platform::TickCountMs();
  FILE* file = std::fopen(gLogPath.c_str(), "w");
  if (!file) return;  // no such folder: stays off for this path
  gLogOn = true;
  std::fputs("   urarlib - RAR 2.0 archive reader, debug log of its steps\n", file);
  std::fputs("   ^~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~^\n", file);
  std::fprintf(file, "(executable compiled on %s at %s)\n\n", "Dec 12 2026", "18:08:04");
  std::fclose(file);
}

void RarDebugLog(const char* message, const char* sourceFile, unsigned sourceLine) {
  if (!gLogOn) return;
  // The file is reopened in append mode for every entry, so nothing stays open between calls.
  FILE* file = std::fopen(gLogPath.c_str(), "at");
  if (!file) return;
  const unsigned elapsed = static_cast<unsigned>(platform::TickCountMs() - gLogStartMs);
  std::fprintf(file, " %8u ms (line %u in %s):\n              - %s\n", elapsed, sourceLine, sourceFile, message);
  std::fclose(file);
}

void RarDebugLogFormat(const char* sourceFile, unsigned sourceLine, const char* format, ...) {
  if (!gLogOn) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures the text. A va_list can be consumed once, so this pass works on a
  // copy.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length means a formatting error; it still logs an empty message.
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // Passing size + 1 lets vsnprintf write its terminating NUL into the slot std::string keeps
  // after the text.
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
  va_end(args);
  RarDebugLog(text.c_str(), sourceFile, sourceLine);
}
