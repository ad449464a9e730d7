#include "engine/engine_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "engine/console.h"
#include "platform/files.h"
#include "platform/message_box.h"

EngineLog gEngineLog;

namespace {

FILE* gLogFile = nullptr;
FILE* gTextFile = nullptr;
constexpr const char* kLogPath = "base/engine.log";

// The current local time in asctime form ("Sat Dec 12 18:38:27 2026\n").
void FormatNow(char (&out)[64]) {
  const time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local) || !asctime_r(&local, out)) snprintf(out, sizeof out, "?\n");
}

void LogBoxLine(const char* line) { gEngineLog.WriteEngineLog("%s", line); }

// One line: stamped with the time ("-==[ text at time"), or raw ("-==[ text \n").
void WriteLogLine(bool stamped, const char* format, va_list args) {
  if (!gLogFile || !format) return;
  char message[1024];
  vsnprintf(message, sizeof message, format, args);
  if (stamped) {
    char now[64];
    FormatNow(now);
    fprintf(gLogFile, "-==[ %s at %s", message, now);
  } else {
    fprintf(gLogFile, "-==[ %s \n", message);
  }
  fflush(gLogFile);
}

}  // namespace

bool EngineLog::OpenEngineLog() {
  if (gLogFile) fclose(gLogFile);
  gLogFile = platform::OpenFile(kLogPath, "w");
  if (!gLogFile) return false;
  char started[64];
  FormatNow(started);
  fprintf(gLogFile, "-==[ Engine initialized at %s", started);
  fflush(gLogFile);
  // Boxes shown without a person (BRIVAN_HEADLESS=1) are recorded here as well.
  platform::SetMessageBoxLogHook(LogBoxLine);
  gConsole.PrintToConsole("@2Brivane Engine initializat - %s", started);
  return true;
}

void EngineLog::WriteEngineLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLogLine(true, format, args);
  va_end(args);
}

void EngineLog::WriteEngineLogRaw(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLogLine(false, format, args);
  va_end(args);
}

void EngineLog::CloseEngineLog() {
  if (!gLogFile) return;
  char now[64];
  FormatNow(now);
  fprintf(gLogFile, "-==[ Engine shutdown at %s", now);
  fclose(gLogFile);
  // Later writes (the rest of the shutdown, static destructors) find no file and do nothing.
  gLogFile = nullptr;
}

bool EngineLog::IsOpen() const { return gLogFile != nullptr; }

void WriteTextFile(const char* path, const char* text) {
  // Only one text file is open at a time; a file still open from an earlier dump is
  // complete (every write is flushed) and is closed rather than leaked.
  CloseTextFile();
  if (!path) return;
  gTextFile = platform::OpenFile(path, "w");
  if (!gTextFile) return;
  if (text) fputs(text, gTextFile);  // data, not a format: "%" is written as it stands
  fflush(gTextFile);
}

void PrintTextFileLine(const char* format, ...) {
  if (!gTextFile || !format) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  fputs(line, gTextFile);
  fputc('\n', gTextFile);
  fflush(gTextFile);
}

void CloseTextFile() {
  if (!gTextFile) return;
  fclose(gTextFile);
  gTextFile = nullptr;
}
