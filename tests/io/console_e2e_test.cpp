// The console as a person types at it, end to end: the real Brivan on an X server of its own,
// keys pressed and held through xdotool, Shift held down for the shifted characters. Names
// with dots and slashes reach the commands, the commands keep them inside base/ (watched with
// inotify in the folders above it), Page Up loses no line, and condump writes every line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/brivan_process.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/folder_watch.h"

namespace {

using e2e::Sleep;
using e2e::WaitFor;

// The key (an X keysym name) that types c on a US layout, and whether Shift is held for it.
struct UsKey {
  std::string keysym;
  bool shift = false;
};

bool KeyFor(char c, UsKey& key) {
  static const std::map<char, UsKey> kKeys = {
      {' ', {"space"}},
      {'.', {"period"}},
      {'/', {"slash"}},
      {'-', {"minus"}},
      {'=', {"equal"}},
      {',', {"comma"}},
      {';', {"semicolon"}},
      {'\'', {"apostrophe"}},
      {'[', {"bracketleft"}},
      {']', {"bracketright"}},
      {'_', {"minus", true}},
      {':', {"semicolon", true}},
      {'?', {"slash", true}},
      {'"', {"apostrophe", true}},
      {'<', {"comma", true}},
      {'>', {"period", true}},
      {'+', {"equal", true}},
      {'{', {"bracketleft", true}},
      {'}', {"bracketright", true}},
      {'!', {"1", true}},
      {'@', {"2", true}},
      {'#', {"3", true}},
      {'$', {"4", true}},
      {'%', {"5", true}},
      {'^', {"6", true}},
      {'&', {"7", true}},
      {'*', {"8", true}},
      {'(', {"9", true}},
      {')', {"0", true}},
  };
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    key = {std::string(1, c), false};
  } else if (c >= 'A' && c <= 'Z') {
    key = {std::string(1, static_cast<char>(c - 'A' + 'a')), true};
  } else {
    const auto found = kKeys.find(c);
    if (found == kKeys.end()) return false;
    key = found->second;
  }
  return true;
}

class ConsoleE2e : public e2e::DemoTreeTest {
protected:
  // Types text key by key as a person does: each key held down a moment, Shift pressed before
  // a shifted character and let go after it. Then waits until every key has been taken: F11
  // goes through the same queue of one message a pass, and its shot is written once the keys
  // before it have reached the prompt.
  void TypeKeys(const std::string& text, const std::vector<std::string>& extraKeys = {}) {
    std::string command = "xdotool";
    for (char c : text) {
      UsKey key;
      ASSERT_TRUE(KeyFor(c, key)) << "no US key types '" << c << "'";
      if (key.shift) command += " keydown Shift_L sleep 0.03";
      command += " keydown " + key.keysym + " sleep 0.04 keyup " + key.keysym;
      if (key.shift) command += " sleep 0.03 keyup Shift_L";
      command += " sleep 0.03";
    }
    for (const std::string& key : extraKeys) command += " keydown " + key + " sleep 0.04 keyup " + key + " sleep 0.03";
    Run(command);
    TakeShot();
  }

  // Types a command and Enter, and waits until the log holds expected.
  void Command(const std::string& line, const std::string& expected) {
    TypeKeys(line);
    Press("Return", 100);
    EXPECT_TRUE(WaitFor([&] { return Log().find(expected) != std::string::npos; }, 60))
        << "\"" << line << "\" did not log \"" << expected << "\"\n"
        << Log();
  }

  void TakeShot() {
    char name[32];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    Press("F11");
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(Base(name)); }, 60)) << name << "\n" << Log();
  }

  int shots_ = 0;
};

}  // namespace

TEST_F(ConsoleE2e, TypedNamesReachTheCommandsAndStayInsideBase) {
  std::filesystem::create_directories(Base("dumps"));
  std::filesystem::create_directories(Base("missions/sub"));
  std::filesystem::copy_file(Base("missions/test.lvl"), Base("missions/sub/test.lvl"));
  std::filesystem::copy_file(Base("missions/test.cnt"), Base("missions/sub/test.cnt"));
  const std::string aboveBase = folder_.path();
  const std::string twoAbove = std::filesystem::path(aboveBase).parent_path().string();
  Start();
  Press("grave");  // the console key
  Sleep(800);

  // Every character a US keyboard types here, Shift held for half of them ('~', '\' and '|'
  // are on the console's own keys). The console reads letters in lower case.
  const std::string typed = "Echo A.b_c:d?e\"f<g>h+i!j@k#l$m%n^o&p*q(r)s{t}u;v'w,x=y[z]0-9/";
  Command(typed, "a.b_c:d?e\"f<g>h+i!j@k#l$m%n^o&p*q(r)s{t}u;v'w,x=y[z]0-9/\n");
  // The keypad's operators.
  TypeKeys("echo kp");
  Run("xdotool key KP_Multiply KP_Add KP_Subtract KP_Divide");
  TakeShot();
  Press("Return", 100);
  EXPECT_TRUE(WaitFor([&] { return Log().find("kp*+-/\n") != std::string::npos; }, 60)) << Log();

  // A name with a dot in a folder below base/.
  Command("condump dumps/notes.v2", "wrote dump file to base/dumps/notes.v2.txt");
  EXPECT_NE(ReadText(Base("dumps/notes.v2.txt")).find("a.b_c:d?e\"f<g>h+i!j@k#l"), std::string::npos);

  // Names that lead out of base/ (from base/missions for load and map): refused, and no
  // file beside base/ or a folder higher is looked at or made.
  FolderWatch watchAbove(aboveBase), watchTwoAbove(twoAbove);
  ASSERT_TRUE(watchAbove.ok() && watchTwoAbove.ok());
  for (const std::string line : {"condump ../x", "text ../../x", "condump a/../../x", "load ../../x", "map /tmp/x",
                                 "condump c:x", "text /tmp/x"}) {
    Command(line, "Invalid file name: " + line.substr(line.find(' ') + 1) + "\n");
  }
  for (const std::string& name : watchAbove.Names()) {
    EXPECT_TRUE(name == "base" || name == "." || name == "stderr.txt") << "beside base/: " << name;
  }
  for (const std::string& name : watchTwoAbove.Names()) EXPECT_NE(name.rfind("x.", 0), 0u) << "two above: " << name;
  for (const std::string& file :
       std::vector<std::string>{aboveBase + "/x.txt", twoAbove + "/x.txt", aboveBase + "/x.lvl"})
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(Log().find("Incarc acum"), std::string::npos) << "nothing loaded";

  // Five lines, Page Up, a sixth: all six are dumped, in order.
  for (int i = 1; i <= 5; ++i) Command("echo line" + std::to_string(i), "line" + std::to_string(i) + "\n");
  Press("Prior", 100);
  Command("echo line6", "line6\n");
  Press("Next", 400);
  Command("condump dumps/six", "wrote dump file to base/dumps/six.txt");
  const std::string dump = ReadText(Base("dumps/six.txt"));
  size_t at = 0;
  for (int i = 1; i <= 6; ++i) {
    const size_t found = dump.find("line" + std::to_string(i) + "\n", at);
    ASSERT_NE(found, std::string::npos) << "line" << i << " after the one before\n" << dump;
    at = found;
  }

  // A level in a folder below base/missions, with its mission file beside it.
  Command("load sub/test", "-==[ Incarc acum: base/missions/sub/test.lvl\n");
  ASSERT_TRUE(
      WaitFor([&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running\n") != std::string::npos; }, 90))
      << Log();
  ASSERT_FALSE(brivan_.ended()) << Log() << brivan_.Err();
  EXPECT_NE(Log().find("LVL map has: "), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Cannot play"), std::string::npos) << Log();
  Press("Escape", 250);
  ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
  EXPECT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0) << Log();
}
