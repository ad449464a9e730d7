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

// One text file at a time through one process-wide handle.
void WriteTextFile(const char* path, const char* text);
void PrintTextFileLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CloseTextFile();
