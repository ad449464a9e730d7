#pragma once
// A fresh working folder with an empty base/ tree for one test; the test works in it until the
// folder is destroyed, so files the engine writes relative to its working folder land there.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TempWorkFolder {
public:
  TempWorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brivan_render_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    path_ = buffer.data();
    previous_ = std::filesystem::current_path();
    for (const char* sub : {"/base/settings", "/base/missions", "/base/shaders", "/base/textures"})
      std::filesystem::create_directories(path_ + sub);
    std::filesystem::current_path(path_);
  }
  ~TempWorkFolder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }
  TempWorkFolder(const TempWorkFolder&) = delete;
  TempWorkFolder& operator=(const TempWorkFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::filesystem::path previous_;
};
