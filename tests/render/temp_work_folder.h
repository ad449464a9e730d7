#pragma once
// A fresh working folder with an empty base/ tree for one test; the test works in it until the
// folder is destroyed, so files the engine writes relative to its working folder land there.
#include "tests/support/temp_folder.h"

class TempWorkFolder : public TempFolder {
public:
  TempWorkFolder() : TempFolder(true, {"base/settings", "base/missions", "base/shaders", "base/textures"}) {}
};
