#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

TEST(Files, ResolvesContentPaths) {
  TempFolder folder;
  WriteText("base/Textures/Wall/Brick01.TGA", "brick");
  WriteText("base/menu/font.fnt", "font");
  struct Case {
    const char* asked;
    const char* resolved;
  } cases[] = {
      {"base/menu/font.fnt", "base/menu/font.fnt"},                             // exact
      {"base/textures/wall/brick01.tga", "base/Textures/Wall/Brick01.TGA"},     // any case
      {"BASE\\TEXTURES\\WALL\\BRICK01.tga", "base/Textures/Wall/Brick01.TGA"},  // backslashes
      {"base//textures/wall/brick01.tga", "base/Textures/Wall/Brick01.TGA"},
      {"./base/MENU/font.fnt", "./base/menu/font.fnt"},
      {"base/textures/missing.tga", "base/textures/missing.tga"},  // nothing to match: as asked
      {"base\\new\\file.txt", "base/new/file.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolvePath(c.asked), c.resolved) << c.asked;
}

TEST(Files, ExactNameWinsOverOtherCases) {
  TempFolder folder;
  WriteText("data/a.txt", "lower");
  WriteText("data/A.txt", "upper");
  EXPECT_EQ(platform::ResolvePath("data/A.txt"), "data/A.txt");
  EXPECT_EQ(platform::ResolvePath("data/a.txt"), "data/a.txt");
  WriteText("data/B.txt", "1");
  WriteText("data/b.TXT", "2");
  // No exact match: the choice does not depend on the listing order.
  EXPECT_EQ(platform::ResolvePath("data/b.txt"), "data/B.txt");
}

TEST(Files, OpensForReadingAndWritingThroughTheResolver) {
  TempFolder folder;
  WriteText("Base/Settings/Run", "old");
  FILE* in = platform::OpenFile("base/settings/run", "rb");
  ASSERT_NE(in, nullptr);
  fclose(in);
  // Writing an existing file in another case writes that file, not a second one.
  FILE* out = platform::OpenFile("base/settings/run", "w");
  ASSERT_NE(out, nullptr);
  fputs("new", out);
  fclose(out);
  EXPECT_EQ(ReadText("Base/Settings/Run"), "new");
  // A new file goes into the folder as it exists on disk, under the name asked for.
  out = platform::OpenFile("base\\settings\\shaders.def", "w");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(fs::exists("Base/Settings/shaders.def"));
  EXPECT_EQ(platform::OpenFile("base/nothing/here.txt", "rb"), nullptr);
  EXPECT_EQ(platform::OpenFile(nullptr, "rb"), nullptr);
}

TEST(Files, FoldersAndListing) {
  TempFolder folder;
  EXPECT_TRUE(platform::CreateFolders("base/temp/textures/x"));
  EXPECT_TRUE(platform::IsFolder("BASE/TEMP"));
  EXPECT_FALSE(platform::IsRegularFile("base/temp"));
  EXPECT_TRUE(platform::CreateFolder("base/temp"));     // existing is fine
  EXPECT_FALSE(platform::CreateFolder("nope/deeper"));  // one level only
  WriteText("base/missions/b.lvl", "");
  WriteText("base/missions/A.LVL", "");
  WriteText("base/missions/c.cnt", "");
  WriteText("base/missions/lvl", "");
  fs::create_directories("base/missions/d.lvl");  // a folder is not listed
  EXPECT_EQ(platform::ListFolder("base/Missions", ".lvl"), (std::vector<std::string>{"A.LVL", "b.lvl"}));
  EXPECT_EQ(platform::ListFolder("base/missions", "").size(), 4u);
  EXPECT_TRUE(platform::ListFolder("base/none", ".lvl").empty());
}

TEST(Files, ReadsWholeFiles) {
  TempFolder folder;
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteText("big.bin", big);
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(platform::ReadWholeFile("BIG.bin", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
  WriteText("empty.bin", "");
  EXPECT_TRUE(platform::ReadWholeFile("empty.bin", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(platform::ReadWholeFile("missing.bin", bytes));
  fs::create_directories("dir");
  EXPECT_FALSE(platform::ReadWholeFile("dir", bytes));
}

namespace {
// Makes a folder look unchanged for a minute, so that its listing is kept.
void AgeFolder(const std::string& folder) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = time(nullptr) - 60;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}
}  // namespace

TEST(Files, KeptListingsFollowChangesToTheFolder) {
  TempFolder folder;
  WriteText("base/textures/Old.TGA", "");
  AgeFolder("base/textures");
  EXPECT_EQ(platform::ResolvePath("base/textures/old.tga"), "base/textures/Old.TGA");  // listing kept now
  EXPECT_EQ(platform::ResolvePath("base/textures/new.tga"), "base/textures/new.tga");  // not there yet
  WriteText("base/textures/NEW.tga", "");                                              // changes the folder's time
  EXPECT_EQ(platform::ResolvePath("base/textures/new.tga"), "base/textures/NEW.tga");
  AgeFolder("base/textures");
  EXPECT_EQ(platform::ResolvePath("base/textures/new.TGA"), "base/textures/NEW.tga");
  fs::remove("base/textures/NEW.tga");
  EXPECT_EQ(platform::ResolvePath("base/textures/new.TGA"), "base/textures/new.TGA");
  // Another folder of the same name elsewhere (another working folder) has its own listing.
  TempFolder other;
  WriteText("base/textures/Other.tga", "");
  AgeFolder("base/textures");
  EXPECT_EQ(platform::ResolvePath("base/textures/old.tga"), "base/textures/old.tga");
  EXPECT_EQ(platform::ResolvePath("base/textures/other.TGA"), "base/textures/Other.tga");
}
