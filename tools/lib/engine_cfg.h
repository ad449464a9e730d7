#pragma once
// Writes "base/settings/engine.cfg" exactly as the configurator does, line for line.
#include <string>

struct EngineCfgValues {
  int width = 1024;
  int height = 768;
  int fullscreen = 0;
  bool shotAsTga = true;
  bool noShadows = false;
  bool debugPrint = false;
  float gamma = 1.0f;
  bool menuRun = true;
  bool invertMouse = false;
  std::string sensitivity = "5";  // as typed: it may be empty or not a number
};

std::string FormatEngineCfg(const EngineCfgValues& values);
bool WriteEngineCfg(const std::string& path, const EngineCfgValues& values);
