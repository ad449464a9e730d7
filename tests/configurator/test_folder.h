#pragma once
// A temporary folder of one test, removed with everything in it when the test ends.
#include <string>
#include <vector>

class TestFolder {
public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
  std::string path_;
};

// Whole-file helpers for checking what was written, byte for byte.
bool FileExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
void MakeFolders(const std::string& path);
// The names in a folder, sorted: what a save left behind.
std::vector<std::string> FolderEntries(const std::string& folder);

// Builds the de_DE.UTF-8 locale (decimal comma) into the folder with localedef, for tests
// that check numbers keep their decimal point. Returns the value for LOCPATH, or an empty
// string when the locale cannot be built here.
std::string BuildCommaLocale(const std::string& folder);
inline constexpr const char* kCommaLocaleName = "de_DE.UTF-8";
