#pragma once
// "base/engine.log" and the one-file text writer.

class EngineLog {
public:
  bool OpenEngineLog();
  void WriteEngineLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteEngineLogRaw(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void CloseEngineLog();
  bool IsOpen() const;
};

extern EngineLog gEngineLog;

// One text file at a time through one process-wide handle. The text goes to "<path>.tmp"
// and replaces path only when CloseTextFile finds every write done; otherwise the old file
// stays and one line in the log says why.
void WriteTextFile(const char* path, const char* text);
void PrintTextFileLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseTextFile();
