#pragma once
// Shared helpers of the level tests: a temporary working folder with a base/ tree, and file I/O.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace leveltest {

// Makes a fresh folder with base/settings and base/missions and works in it until destroyed.
class TempWorkFolder {
public:
  TempWorkFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brivan_levels_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(path_ + "/base/settings");
    std::filesystem::create_directories(path_ + "/base/missions");
    std::filesystem::create_directories(path_ + "/base/shaders");
    std::filesystem::current_path(path_);
  }
  ~TempWorkFolder() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  std::string previous() const { return previous_.string(); }

private:
  std::string path_;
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
