#pragma once
// Helpers of the content tests: a private working folder and small images.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Makes a fresh folder, works inside it, and removes it again at the end.
class ScopedWorkFolder {
public:
  ScopedWorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brivan_content_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkFolder() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::filesystem::path previous_;
};

// width x height pixels of one colour.
inline std::vector<uint8_t> SolidImage(int width, int height, std::vector<uint8_t> colour) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return pixels;
}

// Every pixel different: channel c of pixel i is (i * 7 + c * 31 + 1) & 0xFF.
inline std::vector<uint8_t> PatternImage(int width, int height, int channels) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>((i * 7 + c * 31 + 1) & 0xFF));
  return pixels;
}
