#pragma once
// Shared helpers of the level tests: a temporary working folder with a base/ tree, and file I/O.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/temp_folder.h"

namespace leveltest {

// A fresh folder with base/settings, base/missions and base/shaders, worked in until destroyed.
class TempWorkFolder : public TempFolder {
public:
  TempWorkFolder() : TempFolder(false), previous_(std::filesystem::current_path()) {
    for (const char* folder : {"/base/settings", "/base/missions", "/base/shaders"})
      std::filesystem::create_directories(path() + folder);
    std::filesystem::current_path(path());
  }
  ~TempWorkFolder() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
  }
  std::string previous() const { return previous_.string(); }

private:
  std::filesystem::path previous_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace leveltest
