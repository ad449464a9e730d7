// The one temporary folder of the tests: made with mkdtemp, so no two tests share one.
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>

TempFolder::TempFolder(bool enter, std::initializer_list<const char*> subfolders) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brivan-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  std::error_code error;
  for (const char* sub : subfolders) std::filesystem::create_directories(path_ + "/" + sub, error);
  if (enter) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  if (!previous_.empty()) std::filesystem::current_path(previous_, error);
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
}
