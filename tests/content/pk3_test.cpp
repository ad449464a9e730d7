// The pk3 layer on archives written by the content writer: names in any case, reads, the
// shader-name listing and extraction below base/temp. No GL needed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "content/content_test_util.h"
#include "engine/archive/pk3.h"
#include "engine/utils.h"
#include "tests/support/file_text.h"
#include "tools/lib/pk3_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kLongShader = std::string(90, 'L') + ".shader";  // longer than 64

class Pk3Test : public ::testing::Test {
protected:
  void SetUp() override {
    Pk3Writer writer;
    ASSERT_TRUE(writer.Open("base/textures.pk3"));
    ASSERT_TRUE(writer.AddMember("Textures/Walls/Brick.JPG", std::string("brick bytes")));
    ASSERT_TRUE(writer.AddMember("scripts/a.shader", std::string("a")));
    ASSERT_TRUE(writer.AddMember("readme.txt", std::string("not a shader")));
    ASSERT_TRUE(writer.AddMember(kLongShader, std::string("long")));
    ASSERT_TRUE(writer.AddMember(".shader", std::string("bare")));
    ASSERT_TRUE(writer.AddMember("x.SHADER", std::string("upper case ending is not listed")));
    ASSERT_TRUE(writer.AddMember("stored/plain.tga", std::string(5000, 's'), true));
    ASSERT_TRUE(writer.AddMember("../escape.jpg", std::string("outside")));
    ASSERT_TRUE(writer.AddMember("/absolute.jpg", std::string("outside")));
    ASSERT_TRUE(writer.AddMember("a/../../up.jpg", std::string("outside")));
    ASSERT_TRUE(writer.AddMember("c:/drive.jpg", std::string("outside")));
    ASSERT_TRUE(writer.AddMember("back\\..\\slash.jpg", std::string("outside")));
    ASSERT_TRUE(writer.Close());
    OpenPk3("base/textures.pk3");
    ASSERT_NE(gPk3Archive, nullptr);
  }
  void TearDown() override { ClosePk3(); }
  TempFolder folder_;
};

TEST_F(Pk3Test, MembersAreFoundInAnyCase) {
  for (const char* name : {"Textures/Walls/Brick.JPG", "textures/walls/brick.jpg", "TEXTURES/WALLS/BRICK.JPG"}) {
    ASSERT_TRUE(OpenPk3Member(name)) << name;
    EXPECT_EQ(GetPk3MemberSize(), 11u);
    char buffer[32] = {};
    EXPECT_EQ(ReadPk3Member(buffer, 1, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "brick bytes");
    EXPECT_EQ(ClosePk3Member(), UNZ_OK);
  }
  EXPECT_FALSE(OpenPk3Member("textures/walls/missing.jpg"));
  EXPECT_FALSE(OpenPk3Member(""));
  EXPECT_FALSE(OpenPk3Member(nullptr));
}

TEST_F(Pk3Test, ReadCountsWholeItems) {
  ASSERT_TRUE(OpenPk3Member("stored/plain.tga"));
  char buffer[5000];
  EXPECT_EQ(ReadPk3Member(buffer, 3, 10), 10);     // 30 bytes
  EXPECT_EQ(ReadPk3Member(buffer, 7, 1000), 710);  // the other 4970 bytes: 710 whole items
  EXPECT_EQ(ReadPk3Member(buffer, 1, 10), 0);
  EXPECT_EQ(ReadPk3Member(buffer, 0, 10), 0) << "an item size of 0 reads nothing";
  ClosePk3Member();
}

TEST_F(Pk3Test, ExistsMakesTheMemberCurrentWithoutOpeningIt) {
  EXPECT_TRUE(Pk3MemberExists("readme.TXT"));
  EXPECT_FALSE(Pk3MemberExists("nothing"));
  char buffer[16];
  // Nothing is open: minizip's error is counted as nothing read.
  EXPECT_EQ(ReadPk3Member(buffer, 1, sizeof buffer), 0);
}

TEST_F(Pk3Test, LoadMemberChecksTheBufferSize) {
  char buffer[64] = {};
  EXPECT_EQ(LoadPk3Member("readme.txt", sizeof buffer, buffer), 12);
  EXPECT_STREQ(buffer, "not a shader");
  char small[4] = {};
  EXPECT_EQ(LoadPk3Member("readme.txt", sizeof small, small), 0);
  EXPECT_EQ(small[0], '\0') << "nothing written into a buffer that is too small";
  EXPECT_EQ(LoadPk3Member("missing", sizeof buffer, buffer), 0);
}

TEST_F(Pk3Test, ListsShaderNamesWhole) {
  std::vector<char> buffer(4096, '\x7f');
  const int count = pak_listshaders(static_cast<int>(buffer.size()), buffer.data());
  ASSERT_EQ(count, 3);
  std::vector<std::string> names;
  for (const char* at = buffer.data(); names.size() < 3; at += strlen(at) + 1) names.push_back(at);
  EXPECT_EQ(names[0], "scripts/a.shader");
  EXPECT_EQ(names[1], kLongShader) << "names of 64 characters or more stay whole and terminated";
  EXPECT_EQ(names[2], ".shader");
}

TEST_F(Pk3Test, ListingStopsBeforeTheBufferEnds) {
  // Room for the first name only; an exact-size heap buffer catches any write past it.
  const size_t room = strlen("scripts/a.shader") + 1 + 20;
  std::unique_ptr<char[]> buffer(new char[room]);
  EXPECT_EQ(pak_listshaders(static_cast<int>(room), buffer.get()), 1);
  EXPECT_STREQ(buffer.get(), "scripts/a.shader");
  EXPECT_EQ(pak_listshaders(0, buffer.get()), 0);
}

TEST_F(Pk3Test, ExtractsBelowBaseTemp) {
  ASSERT_TRUE(ExtractPk3MemberToTemp("textures/walls/brick.jpg"));
  EXPECT_EQ(ReadText("base/temp/textures/walls/brick.jpg"), "brick bytes");
  ASSERT_TRUE(ExtractPk3MemberToTemp("stored/plain.tga"));
  EXPECT_EQ(ReadText("base/temp/stored/plain.tga"), std::string(5000, 's'));
  EXPECT_FALSE(ExtractPk3MemberToTemp("textures/walls/none.jpg"));
  EXPECT_FALSE(fs::exists("base/temp/textures/walls/none.jpg"));
}

TEST_F(Pk3Test, UnsafeMemberNamesAreNeverExtracted) {
  for (const char* name :
       {"../escape.jpg", "/absolute.jpg", "a/../../up.jpg", "c:/drive.jpg", "back\\..\\slash.jpg", "", "x/"}) {
    EXPECT_FALSE(ExtractPk3MemberToTemp(name)) << name;
  }
  EXPECT_FALSE(fs::exists("base/escape.jpg"));
  EXPECT_FALSE(fs::exists("base/up.jpg"));
  EXPECT_FALSE(fs::exists("/absolute.jpg"));
  EXPECT_FALSE(ExtractPk3MemberToTemp(nullptr));
}

TEST_F(Pk3Test, OverlongMemberNameIsRefused) {
  EXPECT_FALSE(ExtractPk3MemberToTemp((std::string(300, 'n') + ".jpg").c_str()));
}

TEST_F(Pk3Test, FailedWriteIsReported) {
  // base/temp is a file: nothing can be created below it.
  std::ofstream("base/temp") << "in the way";
  EXPECT_FALSE(ExtractPk3MemberToTemp("readme.txt"));
}

TEST_F(Pk3Test, CorruptMemberIsNotExtracted) {
  ClosePk3();
  // Flip one byte of the stored member's data: its checksum no longer matches.
  std::string archive = ReadText("base/textures.pk3");
  const size_t at = archive.find(std::string(5000, 's'));
  ASSERT_NE(at, std::string::npos);
  archive[at + 100] = 't';
  std::ofstream("base/textures.pk3", std::ios::binary) << archive;
  OpenPk3("base/textures.pk3");
  ASSERT_NE(gPk3Archive, nullptr);
  EXPECT_FALSE(ExtractPk3MemberToTemp("stored/plain.tga"));
  EXPECT_FALSE(fs::exists("base/temp/stored/plain.tga")) << "no partial copy is left behind";
  char buffer[5000];
  EXPECT_EQ(LoadPk3Member("stored/plain.tga", sizeof buffer, buffer), 0);
}

TEST(Pk3Closed, EveryCallFailsQuietly) {
  TempFolder folder;
  ClosePk3();
  OpenPk3("base/none.pk3");  // shows (in tests: logs) "Failed to open pk3 file"
  EXPECT_EQ(gPk3Archive, nullptr);
  char buffer[8];
  EXPECT_FALSE(OpenPk3Member("a"));
  EXPECT_FALSE(Pk3MemberExists("a"));
  EXPECT_EQ(ReadPk3Member(buffer, 1, 8), 0);
  EXPECT_EQ(GetPk3MemberSize(), 0u);
  EXPECT_EQ(LoadPk3Member("a", sizeof buffer, buffer), 0);
  EXPECT_EQ(pak_listshaders(sizeof buffer, buffer), 0);
  EXPECT_FALSE(ExtractPk3MemberToTemp("a.jpg"));
  EXPECT_EQ(ClosePk3(), UNZ_OK);
}

}  // namespace
