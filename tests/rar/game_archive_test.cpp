// The packed game archive "base/game.lpk" in a working folder of its own, with members
// written to "temp/" and read back. Archives come from the test-only writer (checked with
// unar, see rar_unpack_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/game_archive.h"
#include "platform/message_box.h"
#include "rar/rar20_writer.h"
#include "rar/rar_test_support.h"

namespace rartest {
namespace {

// Every message-box line seen while a test runs; SetUp clears it and installs CaptureBox as the
// log hook, so each test starts with an empty list.
std::vector<std::string> gBoxes;
void CaptureBox(const char* line) { gBoxes.push_back(line); }

// True when any captured line contains text as a substring, so checks need not match a whole
// message.
bool SawBox(const std::string& text) {
  for (const std::string& line : gBoxes)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Content of the packed member; its 40000-byte size is what the debug log must report after
// extracting it.
const Bytes kCoin = TextLikeData(40000, 3);
const Bytes kReadme = ToBytes("readme\r\n");

// A working folder holding base/game.lpk, entered for the test and left afterwards.
class GameArchiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs before the hook is installed and before gBoxes is cleared, so nothing shown while
    // writing is counted. This is the password the password test expects to work without a
    // settings file.
    WriteArchive("QuRalt");
    gBoxes.clear();
    platform::SetMessageBoxLogHook(CaptureBox);
  }
  // Removes the hook so message boxes shown after the test no longer reach gBoxes.
  void TearDown() override { platform::SetMessageBoxLogHook(nullptr); }
  // Rewrites base/game.lpk with the same two members under the given password: the coin packed
  // with PackRar20 and encrypted, and the readme stored unpacked and encrypted. Both names keep
  // their stored case and backslashes, while the tests ask for them in other spellings.
  static void WriteArchive(const std::string& password) {
    RarTestMember coin;
    coin.name = "models\\coin\\coin.md3";
    coin.plain = kCoin;
    coin.packed = PackRar20(kCoin);
    coin.encrypted = true;
    RarTestMember readme;
    readme.name = "README.TXT";
    readme.plain = kReadme;
    readme.stored = true;
    readme.encrypted = true;
    RarArchiveOptions options;
    options.password = password;
    WriteFileBytes("base/game.lpk", BuildRarArchive({coin, readme}, options));
  }

  TempFolder folder_{true, {"base/settings"}};
};

TEST_F(GameArchiveTest, ExtractsMembersBelowTemp) {
  struct Case {
    const char* member;
    const char* written;
    const Bytes* content;
  };
  // Each case gives a member name as asked, the path it must land at below temp/, and the bytes
  // expected there.
  const Case cases[] = {
      {"readme.txt", "temp/readme.txt", &kReadme},
      {"models/coin/coin.md3", "temp/models/coin/coin.md3", &kCoin},
      // Backslashes become folders; a file that exists in another letter case is
      // written in place.
      {"MODELS\\COIN\\COIN.MD3", "temp/models/coin/coin.md3", &kCoin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // An empty file is written first, so reading back the expected bytes shows that the extraction
    // replaced it.
    WriteFileBytes(c.written, {});
    EXPECT_TRUE(ExtractArchiveMember(c.member));
    EXPECT_EQ(ReadFileBytes(c.written), *c.content);
    EXPECT_EQ(gArchiveData, nullptr) << "the buffer is released once written";
  }
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(GameArchiveTest, HasMemberKeepsTheBytes) {
  // The lookup decodes the member and keeps it in gArchiveData and gArchiveSize instead of writing
  // a file.
  EXPECT_TRUE(ArchiveHasMember("README.TXT"));
  ASSERT_NE(gArchiveData, nullptr);
  EXPECT_EQ(Bytes(gArchiveData, gArchiveData + gArchiveSize), kReadme);
  // A second answer replaces (and releases) the first buffer.
  EXPECT_TRUE(ArchiveHasMember("models/coin/coin.md3"));
  EXPECT_EQ(Bytes(gArchiveData, gArchiveData + gArchiveSize), kCoin);
  // A missing member leaves no buffer behind: both the pointer and the size are reset.
  EXPECT_FALSE(ArchiveHasMember("models/coin/missing.md3"));
  EXPECT_EQ(gArchiveData, nullptr);
  EXPECT_EQ(gArchiveSize, 0u);
  EXPECT_FALSE(ArchiveHasMember(nullptr));
  EXPECT_TRUE(gBoxes.empty()) << "asking shows nothing";
}

TEST_F(GameArchiveTest, FailuresShowTheirMessage) {
  // Two failure paths share one message: a name that is not in the archive, and an archive that no
  // longer exists.
  EXPECT_FALSE(ExtractArchiveMember("textures/none.jpg"));
  EXPECT_TRUE(SawBox("filename textures/none.jpg not extracted!"));
  std::filesystem::remove("base/game.lpk");
  EXPECT_FALSE(ExtractArchiveMember("readme.txt"));
  EXPECT_TRUE(SawBox("filename readme.txt not extracted!"));
  EXPECT_FALSE(std::filesystem::exists("temp/readme.txt"));
}

// Names that would leave "temp/" are refused before anything is extracted or written.
TEST_F(GameArchiveTest, NamesOutsideTempAreNeverWritten) {
  // Every hostile name is stored as a real member, so a refusal comes from the name check and not
  // from a failed lookup.
  RarTestMember evil;
  evil.plain = ToBytes("escaped");
  evil.stored = true;
  const char* const names[] = {"../escaped.txt",
                               "models/../../escaped.txt",
                               "..\\escaped.txt",
                               "/tmp/escaped.txt",
                               "\\escaped.txt",
                               "C:\\escaped.txt",
                               "..",
                               ""};
  std::vector<RarTestMember> members;
  for (const char* name : names) {
    evil.name = name;
    members.push_back(evil);
  }
  WriteFileBytes("base/game.lpk", BuildRarArchive(members, {}));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Cleared for each name so that each refusal must show its own message.
    gBoxes.clear();
    EXPECT_FALSE(ExtractArchiveMember(name));
    EXPECT_TRUE(SawBox(std::string("filename ") + name + " not extracted!"));
  }
  // Neither the working folder nor its parent received the payload.
  EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists("../escaped.txt"));
}

TEST_F(GameArchiveTest, PasswordAndDebugLogComeFromTheirSettingsFile) {
  // Without the settings file: the built-in password and no debug log anywhere.
  EXPECT_TRUE(ArchiveHasMember("readme.txt"));
  // Lists the working folder after a successful lookup to show that no log file was created
  // without the settings file.
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"base"}) << "nothing but the base folder in the working folder";

  WriteArchive("another one");
  // After re-encrypting with another password, the same lookup fails until the settings file
  // supplies that password.
  EXPECT_FALSE(ArchiveHasMember("readme.txt")) << "the built-in password no longer fits";
  // The settings file uses CRLF line ends here; the later rewrite uses a bare LF.
  WriteFileBytes("base/settings/archive.cfg", ToBytes("password another one\r\ndebuglog archive.log\r\n"));
  EXPECT_TRUE(ArchiveHasMember("readme.txt"));
  EXPECT_TRUE(ExtractArchiveMember("models/coin/coin.md3"));
  EXPECT_EQ(ReadFileBytes("temp/models/coin/coin.md3"), kCoin);

  const Bytes log = ReadFileBytes("archive.log");
  const std::string text(log.begin(), log.end());
  // The log names the member and the archive but masks the password with asterisks.
  EXPECT_NE(text.find("Extracting >readme.txt< from >base/game.lpk< (password is >********<)..."), std::string::npos)
      << text;
  EXPECT_NE(text.find("Extracted 40000 Bytes."), std::string::npos) << text;
  EXPECT_EQ(text.find("another"), std::string::npos) << "the password never reaches the log";

  // Logging off again: the file stays as it was.
  WriteFileBytes("base/settings/archive.cfg", ToBytes("password another one\n"));
  EXPECT_TRUE(ArchiveHasMember("readme.txt"));
  EXPECT_EQ(ReadFileBytes("archive.log"), log);
}

TEST_F(GameArchiveTest, WriteBufferToFile) {
  const Bytes data = NoiseData(5000, 1);
  EXPECT_TRUE(WriteBufferToFile("out.bin", data.data(), uint32_t(data.size())));
  EXPECT_EQ(ReadFileBytes("out.bin"), data);
  EXPECT_TRUE(gBoxes.empty());
  struct Case {
    const char* path;
    const uint8_t* data;
  };
  // Three failures: a folder that does not exist, a null buffer and a null path, each with a size
  // of 10; each must show the same message.
  const Case failures[] = {{"no/such/folder/out.bin", data.data()}, {"null.bin", nullptr}, {nullptr, data.data()}};
  for (const Case& c : failures) {
    gBoxes.clear();
    EXPECT_FALSE(WriteBufferToFile(c.path, c.data, 10));
    EXPECT_TRUE(SawBox("unable to create file!"));
  }
}

}  // namespace
}  // namespace rartest
