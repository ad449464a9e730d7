// The one rule for names below base/, as every caller takes it: levels, scripts, skins,
// missions and the console's names all ask these functions.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base_names.h"

namespace {

TEST(BaseNames, TheRuleKeepsNamesBelowBase) {
  struct Case {
    const char* name;
    bool absolute;
    bool staysInside;
  };
  const Case cases[] = {
      {"", false, true},
      {".", false, true},
      {"./x", false, true},
      {"textures/x.tga", false, true},
      {"textures/a/../x.tga", false, true},  // a ".." that stays inside
      {"a/..", false, true},
      {"a/../..", false, false},
      {"..", false, false},
      {"../x", false, false},
      {"a/../../x", false, false},
      {"./../x", false, false},
      {"a/./../../x", false, false},
      {"a//../../x", false, false},  // an empty part is no folder
      {"textures\\a\\..\\x.tga", false, true},
      {"a\\..\\..\\x", false, false},  // backslashes count as slashes
      {"a/..\\../x", false, false},
      {"/x", true, false},
      {"/", true, false},
      {"\\x", true, false},
      {"\\\\server\\share\\x", true, false},
      {"C:x", true, false},  // relative to the drive's own folder: still not below base/
      {"C:/games/x", true, false},
      {"c:\\x", true, false},
      {"x:", true, false},
      {"ab:c", false, true},  // a colon further on is part of the name
      {"...", false, true},   // a name of three dots is a name
      {"..x/../y", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    EXPECT_EQ(IsAbsoluteName(c.name), c.absolute);
    EXPECT_EQ(StaysInsideBase(c.name), c.staysInside);
  }
}

TEST(BaseNames, ScriptImagesFromTheRootAreReadBelowBase) {
  struct Case {
    const char* name;
    const char* belowBase;
    bool staysInside;
  };
  const Case cases[] = {
      {"/textures/x.tga", "textures/x.tga", true},
      {"textures/x.tga", "textures/x.tga", true},
      {"//textures/x.tga", "textures/x.tga", true},
      {"\\textures\\x.tga", "textures\\x.tga", true},
      {"/\\/models/players/x/skin.tga", "models/players/x/skin.tga", true},
      {"/", "", true},
      {"", "", true},
      {"/../x", "../x", false},
      {"/a/../../x", "a/../../x", false},
      {"\\..\\x", "..\\x", false},
      {"/C:/x", "C:/x", false},
      {"/textures/a/../x", "textures/a/../x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    EXPECT_EQ(std::string(ScriptImageBelowBase(c.name)), c.belowBase);
    EXPECT_EQ(StaysInsideBase(ScriptImageBelowBase(c.name)), c.staysInside);
  }
}

}  // namespace
