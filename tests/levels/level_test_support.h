#pragma once
// Shared helpers of the level tests: the shared temporary folder with a base/ tree, and file I/O.
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace leveltest {

// A fresh folder with base/settings, base/missions and base/shaders, worked in until destroyed.
class TempWorkFolder : public TempFolder {
public:
  TempWorkFolder() : TempFolder(true, {"base/settings", "base/missions", "base/shaders"}) {}
};

}  // namespace leveltest
