#pragma once
// The one temporary folder of the tests: a private folder made under the system's temporary
// folder, removed with everything in it when the object goes. A test that works in it (the
// engine's paths are relative to the working folder) is back in its old working folder after.
#include <initializer_list>
#include <string>

class TempFolder {
public:
  // enter: make it the working folder until destroyed. subfolders: made inside it first
  // (for example "base/settings").
  explicit TempFolder(bool enter = true, std::initializer_list<const char*> subfolders = {});
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of something inside it; folder / "a.txt" says the same.
  std::string File(const std::string& relative) const { return path_ + "/" + relative; }
  std::string operator/(const std::string& relative) const { return File(relative); }
  // The working folder from before it was entered (empty when it was not).
  const std::string& previous() const { return previous_; }

private:
  std::string path_;
  std::string previous_;
};
