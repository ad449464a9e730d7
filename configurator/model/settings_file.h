#pragma once
// The configurator's own reader and writer of "base/settings/engine.cfg". The engine has
// its own reader; the two programs share the file's layout and nothing else.
#include <string>
#include <string_view>

namespace configurator {

inline constexpr const char* kSettingsPath = "base/settings/engine.cfg";

// What the dialog takes from the file. The starting values are the dialog's defaults; a key
// that is missing or malformed keeps them.
struct ConfiguratorSettings {
  int width = 0;
  int fullscreen = 0;
  bool shotAsTga = true;
  int noShadows = 0;
  int debugPrint = 1;
  float gamma = 1.0f;
  int menuRun = 0;
  int invertMouse = 0;
  int sensitivity = 0;
};

// Looks each key up at its first occurrence anywhere in the text ("X" is the width, the
// height is not read: the width alone picks the size). The text counts up to its first NUL.
void ParseConfiguratorSettings(std::string_view text, ConfiguratorSettings& settings);

// Reads the whole file and parses it. False when it cannot be read; the settings are then
// left as they were.
bool ReadConfiguratorSettings(const std::string& path, ConfiguratorSettings& settings);

// The values of the eleven lines the configurator writes.
struct SettingsFileValues {
  int width = 0;
  int height = 0;
  int fullscreen = 0;
  bool shotAsJpeg = true;
  bool noShadows = false;
  bool debugPrint = false;
  float gamma = 1.0f;
  bool menuRun = false;
  bool invertMouse = false;
  std::string sensitivity;  // exactly as typed
};

// The whole file, byte for byte. Numbers never depend on the process's locale.
std::string FormatSettingsFile(const SettingsFileValues& values);

// "%0.2f" with a decimal point whatever the locale.
std::string FormatFixed2(float value);

// Replaces the file with the given bytes so that a reader sees either the old file or the
// whole new one: the bytes go to a temporary file beside it, are flushed to the disk and then
// renamed over it. False, with a readable reason, when any step fails; the old file is
// then untouched and no temporary file is left behind. Temporary files that an interrupted
// save left beside it are removed first.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace configurator
