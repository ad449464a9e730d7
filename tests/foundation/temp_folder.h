#pragma once
// A private temporary folder that the test works in (the engine's paths are relative to the
// working folder), removed with everything in it at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
  explicit TempFolder(bool enter = true) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brivan-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    if (enter && !path_.empty()) {
      previous_ = std::filesystem::current_path().string();
      std::filesystem::current_path(path_);
    }
  }
  ~TempFolder() {
    std::error_code error;
    if (!previous_.empty()) std::filesystem::current_path(previous_, error);
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::string previous_;
};
