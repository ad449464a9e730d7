#pragma once
// The drop-down console: 512 coloured lines, also written to the engine log, and typed commands.

class Console {
public:
  void InitConsole(const char* backgroundPath);
  void ToggleConsole();
  void DrawConsole();
  void PrintToConsole(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ExecuteConsoleCommand(const char* line);
  void UpdateConsole();
  void TypeConsoleChar(int character);
};

extern Console gConsole;
