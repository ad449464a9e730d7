// The error box a person sees: the real Brivan, started as from a desktop (without
// BRIVAN_HEADLESS), on a tree whose mission file is missing, shows its box as a window on the
// X server, an error box with the error icon; the program waits on it, and dismissing it ends
// the program with status 1.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"

namespace {

using e2e::Shell;
using e2e::WaitFor;

constexpr const char* kBoxLine = "MessageBox [Error]: Mission file not found!";

// The visible windows titled "Error". SDL shows its box through zenity, or draws its own where
// the X server has core fonts; its own box has no class and a UTF-8 title, which xdotool's
// search by name does not read, so every visible window's title is asked for.
std::string FindBoxWindow() {
  const std::string ids = Shell(
      "for w in $(xdotool search --onlyvisible --class ''); do "
      "[ \"$(xdotool getwindowname $w)\" = Error ] && echo $w; done");
  std::istringstream lines(ids);
  std::string first;
  std::getline(lines, first);
  return first;
}

// The command line of the program's child running zenity, its words joined with blanks; empty
// when it has none.
std::string ZenityCommandLine(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream statFile(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // pid (comm) state ppid ...: the name may hold blanks, so read from its closing bracket.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(zenity)") == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid != parent) continue;
    std::ifstream cmdlineFile(entry.path() / "cmdline");
    std::string words((std::istreambuf_iterator<char>(cmdlineFile)), std::istreambuf_iterator<char>());
    for (char& c : words)
      if (c == '\0') c = ' ';
    return words;
  }
  return "";
}

class ErrorBoxE2e : public DemoMissionTest {};

TEST_F(ErrorBoxE2e, AMissingMissionFileShowsABoxAndDismissingItEndsTheProgramWithStatusOne) {
  ASSERT_FALSE(Shell("command -v zenity").empty())
      << "zenity is not installed: SDL has nothing to show Brivan's message boxes with on an X server "
         "without core fonts, and a person sees no box (tools/setup.sh installs it)";
  std::filesystem::remove(Base("missions/test.cnt"));
  // The box is shown for a person: this program alone runs without BRIVAN_HEADLESS.
  ASSERT_TRUE(brivan_.Start(folder_.path(), "", {"BRIVAN_HEADLESS"}));

  std::string box;
  WaitFor(
      [&] {
        box = FindBoxWindow();
        return !box.empty() || brivan_.Reap();
      },
      60);
  ASSERT_FALSE(box.empty()) << "no box window appeared" << (brivan_.ended() ? " and Brivan ended" : "") << "\n"
                            << brivan_.Err() << Log();
  // The program waits on the box, and has recorded it already.
  EXPECT_FALSE(brivan_.Reap()) << brivan_.Err();
  EXPECT_NE(Log().find(std::string("-==[ ") + kBoxLine + " at "), std::string::npos) << Log();
  // It is an error box: SDL shows it through zenity here (the X server has no core fonts for
  // its own), asking for the error icon.
  const std::string zenity = ZenityCommandLine(brivan_.pid());
  EXPECT_NE(zenity.find("--icon-name dialog-error"), std::string::npos) << "zenity's command line: " << zenity;

  // Return presses the box's one button once the box has the keyboard focus.
  Shell("xdotool windowfocus --sync " + box + " key Return");
  ASSERT_TRUE(brivan_.WaitForExit(60)) << "still running after the box was dismissed\n" << brivan_.Err();
  EXPECT_TRUE(FindBoxWindow().empty());
  ASSERT_TRUE(WIFEXITED(brivan_.status()));
  EXPECT_EQ(WEXITSTATUS(brivan_.status()), 1);
  EXPECT_EQ(e2e::BoxLines(brivan_.Err()), std::vector<std::string>{kBoxLine}) << brivan_.Err();
  EXPECT_EQ(brivan_.Err().find("could not be shown"), std::string::npos) << brivan_.Err();
  const std::string log = Log();
  const size_t line = log.find(std::string("-==[ ") + kBoxLine + " at ");
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_LT(line, log.find("Engine shutdown->OK")) << log;
}

}  // namespace
