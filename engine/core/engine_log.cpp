#include "engine/core/engine_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"

EngineLog gEngineLog;

namespace {

FILE* gLogFile = nullptr;
// The text file is written beside its target under a temporary name and renamed over the
// target when it is closed whole: a full disk or a crash never leaves a file cut short.
platform::ReplacingFile gTextFile;
constexpr const char* kLogPath = "base/engine.log";
// The run before this one: what went wrong in a run is still there after the next start.
constexpr const char* kPreviousLogPath = "base/engine.log.1";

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

// The log file as a sink: the line raw, as the console shows it.
void WriteFileSink(void*, const LogLine& line) { gEngineLog.WriteEngineLogRaw("%s\n", line.text); }

struct SinkEntry {
  LogSink sink;
  void* context;
};
constexpr int kMaxSinks = 8;
// Filled before any constructor runs, so that a console built during start-up can add itself.
SinkEntry gSinks[kMaxSinks] = {{WriteFileSink, nullptr}};

constexpr const char* kColourCodes[kLogColourCodeCount] = {"@1", "@2", "@3", "@4", "@5", "@6"};

}  // namespace

void LogPrintV(const char* format, va_list args) {
  char text[kLogLineSize];
  text[0] = 0;
  if (format) vsnprintf(text, sizeof text, format, args);
  LogLine line{text, 0};
  for (int code = 0; code < kLogColourCodeCount; ++code) {
    if (strstr(text, kColourCodes[code])) {
      line.colourCode = code + 1;
      line.text = text + 2;
      break;
    }
  }
  for (const SinkEntry& entry : gSinks) {
    if (entry.sink) entry.sink(entry.context, line);
  }
}

void LogPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}

bool AddLogSink(LogSink sink, void* context) {
  if (!sink) return false;
  for (SinkEntry& entry : gSinks) {
    if (!entry.sink) {
      entry = {sink, context};
      return true;
    }
  }
  return false;
}

void RemoveLogSink(LogSink sink, void* context) {
  for (SinkEntry& entry : gSinks) {
    if (entry.sink == sink && entry.context == context) entry = {nullptr, nullptr};
  }
}

bool EngineLog::OpenEngineLog() {
  if (gLogFile) fclose(gLogFile);
  int keepError = 0;
  if (platform::IsRegularFile(kLogPath) && !platform::ReplaceFile(kLogPath, kPreviousLogPath)) keepError = errno;
  gLogFile = platform::OpenFile(kLogPath, "w");
  if (!gLogFile) return false;
  char started[64];
  FormatNow(started);
  fprintf(gLogFile, "-==[ Engine initialized at %s", started);
  if (keepError != 0) {
    fprintf(gLogFile, "-==[ The previous log was not kept as %s: %s \n", kPreviousLogPath, strerror(keepError));
  }
  fflush(gLogFile);
  // Every box shown is recorded here as well.
  platform::SetMessageBoxLogHook(LogBoxLine);
  LogPrint("@2Brivane Engine initializat - %s", started);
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
  if (!gTextFile.Open(path, "w")) {
    gEngineLog.WriteEngineLog("Text file %s not written: %s", path, strerror(gTextFile.error()));
    return;
  }
  if (text) fputs(text, gTextFile.file());  // data, not a format: "%" is written as it stands
  gTextFile.CheckWrites();
}

void PrintTextFileLine(const char* format, ...) {
  if (!gTextFile.IsOpen() || !format) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  fputs(line, gTextFile.file());
  fputc('\n', gTextFile.file());
  gTextFile.CheckWrites();
}

void CloseTextFile() {
  if (!gTextFile.IsOpen()) return;
  if (!gTextFile.Commit()) {
    gEngineLog.WriteEngineLog("Text file %s not written, the old one is kept: %s", gTextFile.target().c_str(),
                              strerror(gTextFile.error()));
  }
}
