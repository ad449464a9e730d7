/*
 * Tests of the engine's core helpers: a file-existence check, a debug message written to stderr,
 * substring and lowercase checks, a search for one byte value, splitting a path at its first
 * separator, stripping an extension, and two numeric routines. Each test drives a helper with
 * small literal inputs, including empty, null and overlong ones, and compares the result with an
 * expected value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/utils.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

TEST(Utils, FileExistsOnlyForFiles) {
  TempFolder folder;
  WriteText("base/settings/run", "x");
  std::filesystem::create_directories("base/folder");
  EXPECT_TRUE(FileExists("base/settings/run"));
  // The lookup ignores letter case in every path part, so "BASE/Settings/RUN" finds the file
  // written as "base/settings/run".
  EXPECT_TRUE(FileExists("BASE/Settings/RUN"));
  EXPECT_FALSE(FileExists("base/folder"));
  EXPECT_FALSE(FileExists("base/missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
}

TEST(Utils, DebugMessageIsOneHeadlessLine) {
  testing::internal::CaptureStderr();
  DebugMessage("Missing %s (%d)", "map", 3);
  // A null format writes nothing: the captured stderr holds only the first message's line.
  DebugMessage(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MessageBox [Engine Debug Message:]: Missing map (3)\n");
}

TEST(Utils, Strings) {
  EXPECT_TRUE(StringContains("textures/wall", "wall"));
  // An empty needle counts as not contained.
  EXPECT_FALSE(StringContains("textures/wall", ""));
  EXPECT_FALSE(StringContains("", "a"));
  EXPECT_FALSE(StringContains("abc", "abcd"));
  // Only A-Z are lowered; bytes above 127 stay as they are.
  EXPECT_EQ(ToLowerString("Base/TEXTURES/\xC0x1"), "base/textures/\xC0x1");
  EXPECT_TRUE(HasFillByte("ab\xCC"));
  EXPECT_FALSE(HasFillByte("abc"));
  EXPECT_FALSE(HasFillByte(nullptr));
}

TEST(Utils, SplitAtFirst) {
  struct Case {
    const char* source;
    char separator;
    const char* head;
    const char* tail;
  } cases[] = {
      {"base/temp/textures", '/', "base", "temp/textures"},
      {"nothing", '/', "nothing", ""},
      {"/lead", '/', "", "lead"},
      {"trail/", '/', "trail", ""},
      {"", '/', "", ""},
  };
  // The cases show that with no separator the whole source becomes the head and the tail is empty.
  for (const auto& c : cases) {
    char head[256], tail[256];
    SplitAtFirst(c.source, c.separator, head, tail);
    EXPECT_STREQ(head, c.head) << c.source;
    EXPECT_STREQ(tail, c.tail) << c.source;
  }
  // The source may be the tail buffer itself; either output may be null.
  char buffer[256] = "a/b/c";
  char head[256];
  // The source and the tail are the same buffer here, so the split must work in place.
  SplitAtFirst(buffer, '/', head, buffer);
  EXPECT_STREQ(head, "a");
  EXPECT_STREQ(buffer, "b/c");
  SplitAtFirst("x/y", '/', nullptr, buffer);
  EXPECT_STREQ(buffer, "y");
  SplitAtFirst("x/y", '/', head, nullptr);
  EXPECT_STREQ(head, "x");
}

TEST(Utils, OverlongTextIsCutAtTheBuffer) {
  const std::string longText = std::string(2000, 'a') + "/" + std::string(2000, 'b');
  char head[256], tail[256];
  SplitAtFirst(longText.c_str(), '/', head, tail);
  // The 2000-character head is cut to 255 characters plus the terminator of the 256-byte buffer.
  EXPECT_EQ(strlen(head), 255u);
  char small[8];
  StripExtension(longText.c_str(), small, sizeof small);
  // A size of 8 keeps 7 characters and the terminator.
  EXPECT_STREQ(small, "aaaaaaa");
  char name[256];
  // Without a size argument the cut is at 255 characters, as for a 256-byte buffer.
  StripExtension(longText.c_str(), name);
  EXPECT_EQ(strlen(name), 255u);
}

TEST(Utils, StripExtensionCutsAtTheFirstPoint) {
  struct Case {
    const char* source;
    const char* want;
  } cases[] = {{"wall.tga", "wall"}, {"model.skin.bak", "model"}, {"noext", "noext"}, {".hidden", ""}, {"", ""}};
  for (const auto& c : cases) {
    char out[256];
    StripExtension(c.source, out);
    EXPECT_STREQ(out, c.want) << c.source;
  }
}

TEST(Utils, Numeric) {
  // z is ignored: the x sum is 3 and the y sum is 2, so 9 - 4 = 5.
  EXPECT_FLOAT_EQ(PlanarSumRoot({1, 1, 0}, {2, 1, 9}), std::sqrt(5.0f));  // (3)^2 - (2)^2
  // Here the x sum is 0 and the y sum is 2, so 0 - 4 is negative and its square root is NaN.
  EXPECT_TRUE(std::isnan(PlanarSumRoot({0, 2, 0}, {0, 0, 0})));
  std::vector<unsigned char> pixels(512 * 512 * 3);
  // Each pixel's three bytes become 1, 2, 3, so after the swap every pixel must read 3, 2, 1.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i % 3 + 1);
  SwapRedBlue512(pixels.data());
  for (size_t i = 0; i < pixels.size(); i += 3) {
    ASSERT_EQ(pixels[i], 3);
    ASSERT_EQ(pixels[i + 1], 2);
    ASSERT_EQ(pixels[i + 2], 1);
  }
}
