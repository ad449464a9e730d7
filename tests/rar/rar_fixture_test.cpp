// The reader on real archives made by other tools (see the shared fixtures' README).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/archive/urarlib/urarlib.h"
#include "rar/rar_test_support.h"

namespace rartest {
namespace {

// One extraction from a shared fixture. A null password means none is given. ok selects the
// expected result, content is compared only on success, and logMessage must appear in the debug
// log either way.
struct FixtureCase {
  const char* archive;
  const char* member;
  const char* password;
  bool ok;
  const char* content;     // expected bytes on success
  const char* logMessage;  // a line the debug log must hold
};

// FILE2.TXT of rar15-comment.rar holds "baaaar\r\n" (8 bytes): its header CRC and size
// say so, and so does unar, whatever the fixtures' README lists for it.
const FixtureCase kFixtureCases[] = {
    {"rar202-comment-nopsw.rar", "FILE1.TXT", nullptr, true, "file1\r\n", "Extracted 7 Bytes."},
    {"rar202-comment-nopsw.rar", "file2.txt", nullptr, true, "file2\r\n", "Extracted 7 Bytes."},
    {"rar202-comment-psw.rar", "FILE1.TXT", "password", true, "file1\r\n", "Extracted 7 Bytes."},
    {"rar202-comment-psw.rar", "FILE2.TXT", "password", true, "file2\r\n", "Extracted 7 Bytes."},
    {"rar202-comment-psw.rar", "FILE1.TXT", "wrong", false, nullptr,
     "CRC32 error - file couldn't be decompressed correctly!"},
    {"rar202-comment-psw.rar", "FILE1.TXT", nullptr, false, nullptr,
     "CRC32 error - file couldn't be decompressed correctly!"},
    {"rar202-comment-psw.rar", "FILE1.TXT", "", false, nullptr,
     "CRC32 error - file couldn't be decompressed correctly!"},
    {"rar2-unix-owner.rar", "file.txt", nullptr, true, "foo\n", "Extracted 4 Bytes."},
    // Past the member come an owner sub-block and a recovery record: the walk steps over
    // them and ends at the end of the archive.
    {"rar2-unix-owner.rar", "other.txt", nullptr, false, nullptr,
     "Error - couldn't extract >other.txt< and allocated 0 Bytes of unused memory!"},
    {"rar15-comment.rar", "FILE1.TXT", nullptr, false, nullptr,
     "CRC32 error - file couldn't be decompressed correctly!"},
    {"rar15-comment.rar", "FILE2.TXT", nullptr, true, "baaaar\r\n", "Extracted 8 Bytes."},
};

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ExtractsOrFailsCleanly) {
  const FixtureCase& c = GetParam();
  TempFolder folder{false};
  // An empty path means the fixture was not found. The assertion then stops this case with a
  // message naming the directory variable.
  const std::string archive = CopySharedFixture(folder, c.archive);
  ASSERT_FALSE(archive.empty()) << "shared fixture " << c.archive << " not found (BRIVAN_SHARED_DIR)";
  const Extraction e = Extract(folder, archive, c.member, c.password);
  // The reader returns 1 on success and 0 on failure.
  EXPECT_EQ(e.result, c.ok ? 1 : 0);
  EXPECT_NE(e.log.find(c.logMessage), std::string::npos) << e.log;
  if (c.ok) {
    // Data and size are checked apart: "file1\r\n" is 7 bytes, which matches the "Extracted 7
    // Bytes." log line.
    EXPECT_EQ(e.data, ToBytes(c.content));
    EXPECT_EQ(e.size, ToBytes(c.content).size());
  } else {
    // A failure must leave the buffer null and the size zero, not a partial result.
    EXPECT_TRUE(e.dataWasNull);
    EXPECT_EQ(e.size, 0u);
  }
  // Skipped for null and empty passwords. Otherwise the log must hold the masked form and never
  // the password between angle brackets.
  if (c.password && *c.password) {
    EXPECT_EQ(e.log.find(std::string(">") + c.password + "<"), std::string::npos)
        << "the password must never reach the log";
    EXPECT_NE(e.log.find("(password is >********<)"), std::string::npos) << e.log;
  }
}

INSTANTIATE_TEST_SUITE_P(RealArchives, FixtureTest, ::testing::ValuesIn(kFixtureCases));

// Expected member names and unpacked sizes, in the order the listing gives them.
struct ListCase {
  const char* archive;
  std::vector<std::string> names;
  std::vector<uint32_t> sizes;
};

TEST(FixtureList, ListsMembersWithTheirHeaders) {
  const ListCase cases[] = {
      {"rar202-comment-nopsw.rar", {"FILE1.TXT", "FILE2.TXT"}, {7, 7}},
      {"rar202-comment-psw.rar", {"FILE1.TXT", "FILE2.TXT"}, {7, 7}},
      {"rar2-unix-owner.rar", {"file.txt"}, {4}},
      {"rar15-comment.rar", {"FILE1.TXT", "FILE2.TXT"}, {7, 8}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.archive);
    TempFolder folder{false};
    const std::string archive = CopySharedFixture(folder, c.archive);
    ASSERT_FALSE(archive.empty());
    RarMemberInfo* list = nullptr;
    // Returns the member count and fills a linked list through next. Each list is released with
    // FreeRarMemberList.
    const int count = ListRarArchive(archive.c_str(), &list);
    ASSERT_EQ(count, int(c.names.size()));
    int i = 0;
    // Walks the list alongside the expected vectors. nameSize must equal the name's length, and i
    // counts the nodes so the check after the loop ties the list length to the returned count.
    for (RarMemberInfo* m = list; m; m = m->next, ++i) {
      EXPECT_EQ(m->name, c.names[i]);
      EXPECT_EQ(m->unpackedSize, c.sizes[i]);
      EXPECT_EQ(m->nameSize, c.names[i].size());
    }
    EXPECT_EQ(i, count);
    FreeRarMemberList(list);
  }
}

TEST(FixtureList, PasswordArchiveHeadersCarryEncryptionAndVersion) {
  TempFolder folder{false};
  const std::string archive = CopySharedFixture(folder, "rar202-comment-psw.rar");
  ASSERT_FALSE(archive.empty());
  RarMemberInfo* list = nullptr;
  ASSERT_EQ(ListRarArchive(archive.c_str(), &list), 2);
  // list points at the first header in the archive, FILE1.TXT in the listing case above.
  EXPECT_EQ(list->version, 20);
  EXPECT_EQ(list->method, 0x33);
  EXPECT_EQ(list->packedSize, 32u);
  EXPECT_EQ(list->fileCrc, 0x7a197dbau);
  FreeRarMemberList(list);
}

}  // namespace
}  // namespace rartest
