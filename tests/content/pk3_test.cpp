// The pk3 layer on archives written by the content writer: names in any case, reads, the
// shader-name listing and whole members read into memory. No GL needed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "content/content_test_util.h"
#include "engine/archive/pk3.h"
#include "engine/core/engine_log.h"
#include "engine/core/utils.h"
#include "tests/support/file_text.h"
#include "tools/lib/pk3_writer.h"

namespace {

namespace fs = std::filesystem;

// 90 + 7 = 97 characters, which tests that listed names are not cut at 64.
const std::string kLongShader = std::string(90, 'L') + ".shader";  // longer than 64

class Pk3Test : public ::testing::Test {
protected:
  // The archive holds a mixed-case path, three names ending in lower-case ".shader" (one of them
  // long, one bare), an upper-case ".SHADER", a 5000-byte member and five names that would point
  // outside a folder if used as paths. The last AddMember argument, true, keeps the bytes raw in
  // the archive, which CorruptMemberIsNotRead relies on to find them.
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
  // gPk3Archive is global, so each test closes it for the next.
  void TearDown() override { ClosePk3(); }
  TempFolder folder_;
};

TEST_F(Pk3Test, MembersAreFoundInAnyCase) {
  for (const char* name : {"Textures/Walls/Brick.JPG", "textures/walls/brick.jpg", "TEXTURES/WALLS/BRICK.JPG"}) {
    ASSERT_TRUE(OpenPk3Member(name)) << name;
    // 11 is the length of "brick bytes"; the zeroed 32-byte buffer keeps a terminator after the
    // read.
    EXPECT_EQ(GetPk3MemberSize(), 11u);
    char buffer[32] = {};
    EXPECT_EQ(ReadPk3Member(buffer, 1, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "brick bytes");
    EXPECT_EQ(ClosePk3Member(), UNZ_OK);
  }
  EXPECT_FALSE(OpenPk3Member("textures/walls/missing.jpg"));
  // Empty and null names are refused, not matched.
  EXPECT_FALSE(OpenPk3Member(""));
  EXPECT_FALSE(OpenPk3Member(nullptr));
}

TEST_F(Pk3Test, ReadCountsWholeItems) {
  ASSERT_TRUE(OpenPk3Member("stored/plain.tga"));
  char buffer[5000];
  // The result counts items, not bytes.
  EXPECT_EQ(ReadPk3Member(buffer, 3, 10), 10);     // 30 bytes
  // 5000 - 30 = 4970 bytes remain, which is exactly 710 items of 7.
  EXPECT_EQ(ReadPk3Member(buffer, 7, 1000), 710);  // the other 4970 bytes: 710 whole items
  EXPECT_EQ(ReadPk3Member(buffer, 1, 10), 0);
  EXPECT_EQ(ReadPk3Member(buffer, 0, 10), 0) << "an item size of 0 reads nothing";
  ClosePk3Member();
}

// The lookup ignores case like OpenPk3Member. The member becomes current but is not opened, as the
// failed read below shows.
TEST_F(Pk3Test, ExistsMakesTheMemberCurrentWithoutOpeningIt) {
  EXPECT_TRUE(Pk3MemberExists("readme.TXT"));
  EXPECT_FALSE(Pk3MemberExists("nothing"));
  char buffer[16];
  // Nothing is open: minizip's error is counted as nothing read.
  EXPECT_EQ(ReadPk3Member(buffer, 1, sizeof buffer), 0);
}

TEST_F(Pk3Test, LoadMemberChecksTheBufferSize) {
  char buffer[64] = {};
  // Returns the member's 12 bytes; the zeroed buffer supplies the terminator.
  EXPECT_EQ(LoadPk3Member("readme.txt", sizeof buffer, buffer), 12);
  EXPECT_STREQ(buffer, "not a shader");
  char small[4] = {};
  // 12 bytes do not fit in 4, so the call reads nothing and returns 0.
  EXPECT_EQ(LoadPk3Member("readme.txt", sizeof small, small), 0);
  EXPECT_EQ(small[0], '\0') << "nothing written into a buffer that is too small";
  EXPECT_EQ(LoadPk3Member("missing", sizeof buffer, buffer), 0);
}

TEST_F(Pk3Test, ListsShaderNamesWhole) {
  // Filled with 0x7f so a missing terminator would run a name into garbage.
  std::vector<char> buffer(4096, '\x7f');
  const int count = pak_listshaders(static_cast<int>(buffer.size()), buffer.data());
  // Only the lower-case ".shader" endings count: readme.txt and x.SHADER are left out. Names come
  // back in archive order, each NUL-terminated, and the loop walks them by strlen + 1.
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
  // With a size of 0 nothing is listed.
  EXPECT_EQ(pak_listshaders(0, buffer.get()), 0);
}

TEST_F(Pk3Test, MembersAreReadIntoMemory) {
  std::vector<unsigned char> bytes;
  // The second argument is the largest size accepted; both members are within it.
  ASSERT_TRUE(ReadPk3MemberBytes("textures/walls/brick.jpg", 1000, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "brick bytes");
  ASSERT_TRUE(ReadPk3MemberBytes("stored/plain.tga", 5000, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(5000, 's'));
  EXPECT_FALSE(ReadPk3MemberBytes("textures/walls/none.jpg", 1000, bytes));
  // A failed read leaves the vector empty, not holding the last member.
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadPk3MemberBytes(nullptr, 1000, bytes));
  // Nothing is written to disk, whatever the member's name says.
  for (const char* name : {"../escape.jpg", "/absolute.jpg", "a/../../up.jpg", "c:/drive.jpg", "back\\..\\slash.jpg"})
    EXPECT_TRUE(ReadPk3MemberBytes(name, 1000, bytes)) << name;
  EXPECT_FALSE(fs::exists("base/temp"));
  EXPECT_FALSE(fs::exists("base/escape.jpg"));
  EXPECT_FALSE(fs::exists("base/up.jpg"));
}

// A member longer than its reader takes is refused from its directory entry, or from its
// first bytes, before the rest of it is inflated.
TEST_F(Pk3Test, MembersLongerThanTheLimitAreRefused) {
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  std::vector<unsigned char> bytes;
  // 4999 is one byte under the member's 5000, so it is refused from its directory entry.
  EXPECT_FALSE(ReadPk3MemberBytes("stored/plain.tga", 4999, bytes));
  EXPECT_TRUE(bytes.empty());
  size_t headSeen = 0;
  // The callback gets the member's first bytes and returns the limit to apply. A member starting
  // with 's' is held to 100 bytes and refused; readme.txt starts with 'n' and gets 10000.
  const Pk3HeadLimit head = [&](const unsigned char* data, size_t size) {
    headSeen = size;
    return data[0] == 's' ? size_t{100} : size_t{10000};
  };
  EXPECT_FALSE(ReadPk3MemberBytes("stored/plain.tga", 5000, bytes, head));
  // For this member the callback saw all 5000 bytes.
  EXPECT_EQ(headSeen, 5000u);
  EXPECT_TRUE(ReadPk3MemberBytes("readme.txt", 5000, bytes, head));
  gEngineLog.CloseEngineLog();
  EXPECT_NE(ReadText("base/engine.log").find("pk3: member stored/plain.tga refused (5000 bytes)"), std::string::npos);
}

TEST_F(Pk3Test, CorruptMemberIsNotRead) {
  // Closed first, because the archive file is rewritten below and then reopened.
  ClosePk3();
  // Flip one byte of the stored member's data: its checksum no longer matches.
  std::string archive = ReadText("base/textures.pk3");
  const size_t at = archive.find(std::string(5000, 's'));
  ASSERT_NE(at, std::string::npos);
  // The byte is inside the 5000-byte run of 's', away from either end.
  archive[at + 100] = 't';
  std::ofstream("base/textures.pk3", std::ios::binary) << archive;
  OpenPk3("base/textures.pk3");
  ASSERT_NE(gPk3Archive, nullptr);
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(ReadPk3MemberBytes("stored/plain.tga", 5000, bytes));
  EXPECT_TRUE(bytes.empty()) << "nothing of a damaged member is kept";
  char buffer[5000];
  // LoadPk3Member also refuses the damaged member.
  EXPECT_EQ(LoadPk3Member("stored/plain.tga", sizeof buffer, buffer), 0);
}

// With no archive open, each entry point returns its failure value (false, 0 or null), and closing
// again still gives UNZ_OK.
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
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(ReadPk3MemberBytes("a.jpg", 100, bytes));
  EXPECT_EQ(ClosePk3(), UNZ_OK);
}

}  // namespace
