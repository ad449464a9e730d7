/*
 * Builds the engine settings as text in a fixed line order and writes it to a file. Append formats
 * printf-style into a 256-character buffer, FormatEngineCfg puts the lines together, and
 * WriteEngineCfg writes them out.
 */
#include "tools/lib/engine_cfg.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Lets the compiler check the arguments against the format string.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // Output longer than 255 characters is cut short.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

}  // namespace

std::string FormatEngineCfg(const EngineCfgValues& v) {
  std::string out = "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n";
  Append(out, "X: %d\nY: %d\n", v.width, v.height);
  Append(out, "fullscreen: %d\n", v.fullscreen);
  out += v.shotAsTga ? "shotmode: TGA\n" : "shotmode: JPG\n";
  out += v.noShadows ? "noshadows: 1\n" : "noshadows: 0\n";
  out += v.debugPrint ? "debugprint: 1\n" : "debugprint: 0\n";
  Append(out, "gamma: %0.2f\n", v.gamma);
  out += v.menuRun ? "menurun: 1\n" : "menurun: 0\n";
  out += v.invertMouse ? "invertmouse: 1\n" : "invertmouse: 0\n";
  // The sensitivity is text as typed, at most 127 characters.
  out += "sensivity: ";
  // A shorter string is kept whole; an empty one gives "sensivity: " with nothing after it.
  out += v.sensitivity.substr(0, 127);
  out += "\n";
  return out;
}

bool WriteEngineCfg(const std::string& path, const EngineCfgValues& values) {
  FILE* file = fopen(path.c_str(), "w");
  if (!file) return false;
  const std::string text = FormatEngineCfg(values);
  const bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed even when the write fell short, and both must succeed for true.
  return fclose(file) == 0 && ok;
}
