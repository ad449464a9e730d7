// The ground of the demo tree: its folders, the settings file and the font.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/content/content_step.h"
#include "tools/lib/engine_cfg.h"

namespace fs = std::filesystem;

namespace {

// Debian's fonts-dejavu-core; read at build time, never committed.
constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool BuildFoundation(const std::string& base) {
  const char* folders[] = {"settings", "menu",       "textures", "shaders", "sounds/footsteps",
                           "missions", "screenshot", "paths",    "models"};
  std::error_code error;
  for (const char* folder : folders) {
    fs::create_directories(fs::path(base) / folder, error);
    if (error) {
      fprintf(stderr, "foundation: cannot create %s/%s: %s\n", base.c_str(), folder, error.message().c_str());
      return false;
    }
  }
  EngineCfgValues settings;  // 1024 x 768 in a window, TGA shots, the menu at start
  if (!WriteEngineCfg(base + "/settings/engine.cfg", settings)) {
    fprintf(stderr, "foundation: cannot write %s/settings/engine.cfg\n", base.c_str());
    return false;
  }
  fs::copy_file(kFontSource, fs::path(base) / "menu/font.fnt", fs::copy_options::overwrite_existing, error);
  if (error) {
    fprintf(stderr, "foundation: cannot copy the font %s (package fonts-dejavu-core): %s\n", kFontSource,
            error.message().c_str());
    return false;
  }
  return true;
}

ContentStep step("foundation", 10, BuildFoundation);

}  // namespace
