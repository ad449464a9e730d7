#pragma once
// "base/engine.log", the one printing function that hands each printed line to its sinks (the
// log file, the consoles), and the one-file text writer.
#include <cstdarg>

class EngineLog {
public:
  // Starts a new "base/engine.log"; the one already there becomes "base/engine.log.1" (an
  // older one of that name goes). False when the log cannot be written.
  bool OpenEngineLog();
  void WriteEngineLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteEngineLogRaw(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void CloseEngineLog();
  bool IsOpen() const;
};

extern EngineLog gEngineLog;

// A printed line as the sinks get it: the text, at most kLogLineSize - 1 characters, less its
// colour code, and the code's number (1..6 for "@1".."@6", 0 without one). The first code found
// anywhere in the text colours the line, which then loses its first two characters, whatever
// they are.
constexpr int kLogLineSize = 256;
constexpr int kLogColourCodeCount = 6;
struct LogLine {
  const char* text;
  int colourCode;
};
using LogSink = void (*)(void* context, const LogLine& line);

// Prints one line: formats it, reads its colour code and hands it to every sink in the order
// they were added. The log file is always the first sink: it writes the line raw
// ("-==[ text\n \n") while the log is open.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// A sink receives every line printed from then on; false when the sinks are full (8).
bool AddLogSink(LogSink sink, void* context);
void RemoveLogSink(LogSink sink, void* context);

// One text file at a time through one process-wide handle. The text goes to "<path>.tmp"
// and replaces path only when CloseTextFile finds every write done; otherwise the old file
// stays and one line in the log says why.
void WriteTextFile(const char* path, const char* text);
void PrintTextFileLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseTextFile();
