#pragma once
// Helpers of the configurator tests beside the shared temporary folder and whole-file text:
// what a save left in a folder, and a locale with a decimal comma.
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

bool FileExists(const std::string& path);
void MakeFolders(const std::string& path);
// The names in a folder, sorted: what a save left behind.
std::vector<std::string> FolderEntries(const std::string& folder);

// Builds the de_DE.UTF-8 locale (decimal comma) into the folder with localedef, for tests
// that check numbers keep their decimal point. Returns the value for LOCPATH, or an empty
// string when the locale cannot be built here.
std::string BuildCommaLocale(const std::string& folder);
inline constexpr const char* kCommaLocaleName = "de_DE.UTF-8";
