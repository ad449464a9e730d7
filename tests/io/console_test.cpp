// The console's logic: printing and colour codes, the ring of lines, commands with their
// exact texts and debounce, Enter and scrolling through the real input manager, toggling.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "engine/ui/text_entry.h"
#include "game/console_commands.h"
#include "game/main_menu.h"
#include "platform/keyboard_mouse.h"
#include "platform/window.h"
#include "tests/support/file_text.h"
#include "tests/support/folder_watch.h"
#include "tests/support/temp_folder.h"

namespace {

bool SameColour(Vec3 a, Vec3 b) { return Vec3Equals(a, b.x, b.y, b.z); }

class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories("base");
    console_ = std::make_unique<Console>();
    ResetTimer();
    ResetConsole();
    RegisterGameCommands();  // "load", "map" and "timefactor" are the game's
    gMenuClock = 100000.0f;
    gTextEntry = TextEntry();
  }
  void TearDown() override {
    delete gInput;
    gInput = nullptr;
    platform::ResetInputState();
    ResetTimer();
  }

  // Lets the shared debounce pass for the next gated call.
  void Later() { gMenuClock += 1000.0f; }

  // Runs a command and returns the lines it printed.
  std::vector<std::string> Run(const char* line, bool later = true) {
    if (later) Later();
    const int before = console_->current;
    console_->ExecuteConsoleCommand(line);
    std::vector<std::string> printed;
    for (int i = before + 1; i <= console_->current; ++i) printed.push_back(console_->lines[i]);
    return printed;
  }

  // A real input manager with the window focused, fed like the event pump feeds it.
  void StartInput() {
    platform::SetInputFocus(true);
    gInput = new InputManager;
    ASSERT_TRUE(gInput->InitInput(nullptr, nullptr, 0));
  }
  void HoldKey(int dik, bool down) {
    platform::SetKeyState(dik, down);
    gInput->UpdateInput();
  }

  TempFolder folder_;
  std::unique_ptr<Console> console_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ConsoleTest, ColourCodesPickTheColourAndDropTwoCharacters) {
  struct Case {
    const char* text;
    const char* line;
    Vec3 colour;
  } cases[] = {
      {"plain\n", "plain\n", ColorWhite},
      {"@1red", "red", ColorRed},
      {"@2green", "green", ColorGreen},
      {"@3blue", "blue", ColorBlue},
      {"@4black", "black", ColorBlack},
      {"@5yellow", "yellow", ColorYellow},
      {"@6Window initialized->OK\n", "Window initialized->OK\n", ColorCyan},
      {"ab@5cd", "@5cd", ColorYellow},
      {"@6 then @1", " then @1", ColorRed},
      {"@7seven", "@7seven", ColorWhite},
      {"@", "@", ColorWhite},
      {"", "", ColorWhite},
  };
  for (const Case& c : cases) {
    console_->PrintToConsole("%s", c.text);
    EXPECT_STREQ(console_->lines[console_->current], c.line) << c.text;
    EXPECT_TRUE(SameColour(console_->colours[console_->current], c.colour)) << c.text;
  }
}

TEST_F(ConsoleTest, LongTextsAreCutAt255AndGoToTheLog) {
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  const std::string longText(600, 'x');
  console_->PrintToConsole("%s", longText.c_str());
  EXPECT_EQ(strlen(console_->lines[console_->current]), 255u);
  console_->PrintToConsole("@5%s", longText.c_str());
  EXPECT_EQ(strlen(console_->lines[console_->current]), 253u);
  console_->PrintToConsole("@3logged line");
  gEngineLog.CloseEngineLog();
  const std::string log = ReadText("base/engine.log");
  EXPECT_NE(log.find("logged line"), std::string::npos);
  EXPECT_EQ(log.find("@3logged"), std::string::npos);
}

TEST_F(ConsoleTest, TheRingWrapsFrom511To1AndNeverFillsLine0) {
  for (int i = 1; i <= 511; ++i) console_->PrintToConsole("line %d", i);
  EXPECT_EQ(console_->current, 511);
  EXPECT_STREQ(console_->lines[511], "line 511");
  console_->PrintToConsole("after");
  EXPECT_EQ(console_->current, 1);
  EXPECT_STREQ(console_->lines[1], "after");
  EXPECT_STREQ(console_->lines[0], "");
}

TEST_F(ConsoleTest, CommandTable) {
  std::ofstream("base/notes.txt") << "short line\n";
  std::ofstream("base/ReadMe.txt") << "any case\n";
  struct Case {
    const char* line;
    Lines printed;
  } cases[] = {
      {"quit ", {"unknown Command!\n"}},
      {"load", {"scrie: load [MAP] or map [MAP]\n"}},
      {"map", {"scrie: load [MAP] or map [MAP]\n"}},
      {"text", {"unknown Command!\n"}},
      {"text missing", {"File not found\n"}},
      {"text notes", {"short line\n\n"}},
      {"text readme", {"any case\n\n"}},
      {"text ../notes", {"Invalid file name: ../notes\n"}},
      {"text /etc/passwd", {"Invalid file name: /etc/passwd\n"}},
      {"echo", {}},
      {"echo hello   world", {"hello   world\n"}},
      {"cmdlist", {"Comenzi posibile: \n", "echo toggle clear load quit cmdlist\n"}},
      {"cmdlist extra words", {"Comenzi posibile: \n", "echo toggle clear load quit cmdlist\n"}},
      {"timefactor", {"usage timefactor 1000\n"}},
      {"condump", {"usage: condump dump\n"}},
      {"condump ../escape", {"Invalid file name: ../escape\n"}},
      {"condump a/b", {"Invalid file\n"}},  // no folder base/a: none is made
      {"condump .hidden", {"wrote dump file to base/.hidden.txt\n"}},
      {"hoho", {"HOHOHohohoho :D\n"}},
      {"", {">\n"}},
      {"   ", {"unknown Command!\n"}},
      {"nothing", {"unknown Command!\n"}},
      {"QUIT", {"unknown Command!\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.printed) << "\"" << c.line << "\"";
  EXPECT_FALSE(std::filesystem::exists("escape.txt"));
}

namespace {

// The names a watch's events were about, but for the one allowed.
std::string Others(const FolderWatch& watch, const std::string& allowed) {
  std::string names;
  for (const std::string& name : watch.Names())
    if (name != allowed) names += name + " ";
  return names;
}

}  // namespace

// Each command that takes a name keeps it inside base/ (load and map read it below
// base/missions): a name that is absolute or climbs out is refused with a line, and no file
// outside is looked at or made. Names with dots, and folders that exist below base/, are taken.
TEST_F(ConsoleTest, NamesTypedForCommandsStayInsideBase) {
  // The program runs in up/work, so both folders above base/ can be watched.
  std::filesystem::create_directories("up/work/base/a");
  std::filesystem::create_directories("up/work/base/sub");
  const std::string up = std::filesystem::absolute("up").string();
  ASSERT_EQ(chdir("up/work"), 0);
  {
    FolderWatch aboveBase(up + "/work"), twoAbove(up);
    ASSERT_TRUE(aboveBase.ok() && twoAbove.ok());
    const std::string absolute = up + "/abs";  // typed lines are lower case; this one is not typed
    // condump and text name files below base/, load and map below base/missions: each name
    // is refused once it climbs above base/ from there.
    const std::vector<const char*> belowBase = {"../x",      "../../x", absolute.c_str(), "/tmp/x",
                                                "a/../../x", "c:x",     "..\\x",          ".."};
    const std::vector<const char*> belowMissions = {"../../x", absolute.c_str(), "/tmp/x", "a/../../../x",
                                                    "c:x",     "..\\..\\x"};
    for (const char* command : {"condump", "text", "load", "map"}) {
      const bool level = command[0] == 'l' || command[0] == 'm';
      for (const char* name : level ? belowMissions : belowBase) {
        const std::string line = std::string(command) + " " + name;
        gLoadingLevel = 0;
        EXPECT_EQ(Run(line.c_str()), Lines{"Invalid file name: " + std::string(name) + "\n"}) << line;
        EXPECT_EQ(gLoadingLevel, 0) << line;
      }
    }
    // Taken: a ".." that stays inside, a folder that exists, a name with dots.
    EXPECT_EQ(Run("condump a/../b"), Lines{"wrote dump file to base/a/../b.txt\n"});
    EXPECT_EQ(Run("condump sub/name"), Lines{"wrote dump file to base/sub/name.txt\n"});
    EXPECT_EQ(Run("condump notes.txt"), Lines{"wrote dump file to base/notes.txt.txt\n"});
    EXPECT_EQ(Run("condump nofolder/x"), Lines{"Invalid file\n"}) << "no folder is made";
    EXPECT_TRUE(std::filesystem::is_regular_file("base/b.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file("base/sub/name.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file("base/notes.txt.txt"));
    EXPECT_FALSE(std::filesystem::exists("base/nofolder"));
    for (const char* line : {"text sub/name", "text a/../b"}) {
      const Lines printed = Run(line);
      ASSERT_FALSE(printed.empty()) << line;
      EXPECT_EQ(printed.front(), "Invalid file name: ../x\n\n") << line << ": the dump's first line";
    }
    for (const char* command : {"load", "map"}) {
      for (const char* name : {"sub/name", "a/../b", "oa_dm1", "a/..", "../maps/x", "a/../../x"}) {
        const std::string line = std::string(command) + " " + name;
        gLoadingLevel = 0;
        EXPECT_EQ(Run(line.c_str()), Lines{"Se incarca!!!\n"}) << line;
        EXPECT_EQ(gLoadingLevel, 1) << line;
        EXPECT_EQ(gConsoleLevelName, std::string(name) + ".lvl") << line;
      }
    }
    gLoadingLevel = 0;
    gConsoleLevelRequested = 0;
    EXPECT_EQ(Others(aboveBase, "base"), "") << "touched beside base/";
    EXPECT_EQ(Others(twoAbove, "work"), "") << "touched two folders above base/";
  }
  ASSERT_EQ(chdir("../.."), 0);
  for (const char* outside : {"up/x.txt", "up/work/x.txt", "up/abs.txt", "up/work/x.lvl", "up/x.lvl"})
    EXPECT_FALSE(std::filesystem::exists(outside)) << outside;
}

TEST_F(ConsoleTest, QuitPostsTheQuitMessage) {
  EXPECT_EQ(Run("quit"), Lines{"Shutting Down!\n"});
  platform::Message message;
  bool quit = false;
  for (int i = 0; i < 100 && !quit; ++i) quit = platform::PeekMessage(message) && message.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

TEST_F(ConsoleTest, LoadAsksForTheLevelAndClosesTheConsole) {
  console_->ToggleConsole();
  console_->slide = 400.0f;
  EXPECT_EQ(Run("map test"), Lines{"Se incarca!!!\n"});
  EXPECT_EQ(gLoadingLevel, 1);
  EXPECT_EQ(gConsoleLevelRequested, 1);
  EXPECT_STREQ(gConsoleLevelName, "test.lvl");
  EXPECT_EQ(console_->open, 0);
  const std::string longName(300, 'm');
  Run(("load " + longName).c_str());
  EXPECT_EQ(strlen(gConsoleLevelName), 127u + 4u) << "words are cut at 127 characters";
}

TEST_F(ConsoleTest, TimeFactorClearToggleAndHass) {
  EXPECT_EQ(Run("timefactor 2000"), Lines{"Setting timefactor to: 2000 (default is 1000)\n"});
  EXPECT_EQ(gTimeFactor, 2000.0f);
  Run("timefactor abc");
  EXPECT_EQ(gTimeFactor, 0.0f) << "not a number freezes motion";
  Run("timefactor 99999999999999999999");
  EXPECT_EQ(gTimeFactor, 2147483647.0f);
  Run("clear");
  EXPECT_EQ(console_->current, 0);
  Run("toggle");
  EXPECT_EQ(console_->open, 1);
  const Lines hass = Run("hass");
  ASSERT_EQ(hass.size(), 301u);
  EXPECT_EQ(hass[0], "ENTERING HASSMODE:\n");
  EXPECT_EQ(hass[1], "HATING!");
  EXPECT_EQ(gHassMode, 1);
}

TEST_F(ConsoleTest, CommandsWithin160UnitsOfTheirOwnAnswerLoseTheirGatedParts) {
  EXPECT_EQ(Run("cmdlist").size(), 2u);
  EXPECT_EQ(Run("cmdlist", false), Lines{});
  // Each command, and each answer of the console's own, waits on its own stamp.
  EXPECT_EQ(Run("unknown", false), Lines{"unknown Command!\n"});
  EXPECT_EQ(Run("", false), Lines{">\n"});
  EXPECT_EQ(Run("echo hi", false), Lines{"hi\n"});
  EXPECT_EQ(Run("timefactor 5", false), Lines{"Setting timefactor to: 5 (default is 1000)\n"});
  gMenuClock += 159.0f;
  EXPECT_EQ(Run("unknown", false), Lines{});
  EXPECT_EQ(Run("echo again", false), Lines{});
  // The ungated part of a command still runs.
  EXPECT_EQ(Run("timefactor 7", false), Lines{});
  EXPECT_EQ(gTimeFactor, 7.0f);
  gMenuClock += 1.0f;
  EXPECT_EQ(Run("unknown", false), Lines{"unknown Command!\n"});
  EXPECT_EQ(Run("cmdlist", false).size(), 2u);
  // A gated action is lost, not retried.
  Run("clear", false);
  ASSERT_EQ(console_->current, 0);
  console_->PrintToConsole("kept\n");
  Run("clear", false);
  EXPECT_NE(console_->current, 0);
}

TEST_F(ConsoleTest, ConDumpWritesTheLinesAsStored) {
  console_->PrintToConsole("@1first\n");
  console_->PrintToConsole("second");
  console_->PrintToConsole("third\n");
  EXPECT_EQ(Run("condump dump"), Lines{"wrote dump file to base/dump.txt\n"});
  // Every line, the newest included.
  EXPECT_EQ(ReadText("base/dump.txt"), "first\nsecondthird\n");
  std::ofstream("base/Old.txt") << "replaced";
  Run("condump old");
  EXPECT_EQ(ReadText("base/Old.txt"), "first\nsecondthird\nwrote dump file to base/dump.txt\n")
      << "the file in its own letter case";
  const std::string longName(127, 'n');
  EXPECT_EQ(Run(("condump " + longName).c_str()), Lines{"wrote dump file to base/" + longName + ".txt\n"})
      << "any plain name a word can hold";
  std::filesystem::create_directories("base/taken.txt");
  EXPECT_EQ(Run("condump taken"), Lines{"Invalid file\n"});
}

TEST_F(ConsoleTest, TextPrintsChunksOf112Characters) {
  const std::string longLine(200, 'a');
  std::ofstream("base/long.txt") << longLine << "\nend";
  const Lines printed = Run("text long");
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0], std::string(112, 'a') + "\n");
  EXPECT_EQ(printed[1], std::string(88, 'a') + "\n\n");
  EXPECT_EQ(printed[2], "end\n");
}

TEST_F(ConsoleTest, LongWordsAndLinesAreBounded) {
  const std::string huge(5000, 'q');
  EXPECT_EQ(Run(huge.c_str()), Lines{"unknown Command!\n"});
  const Lines echoed = Run(("echo " + huge).c_str());
  ASSERT_EQ(echoed.size(), 1u);
  EXPECT_EQ(echoed[0].size(), 255u);
  EXPECT_EQ(Run(("condump " + huge).c_str()).size(), 1u);
  // The dump just written, read back: the unknown command's line, then the 255-character echo
  // in chunks of 112.
  EXPECT_EQ(Run(("text " + huge).c_str()).size(), 4u);
  EXPECT_EQ(Run((std::string("map ") + huge + " " + huge + " " + huge + " " + huge).c_str()), Lines{"Se incarca!!!\n"});
}

TEST_F(ConsoleTest, TypedLineRunsOnEnter) {
  StartInput();
  console_->ToggleConsole();
  ASSERT_EQ(console_->open, 1);
  for (char c : std::string("ECHO HI")) gTextEntry.HandleTextEntryKey(c);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->input, "echo hi");
  Later();
  gTextEntry.HandleTextEntryKey(VK_RETURN);
  HoldKey(DIK_RETURN, true);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->lines[console_->current], "hi\n");
  EXPECT_STREQ(console_->lastCommand, "echo hi");
  EXPECT_STREQ(console_->input, "");
  // Held on the next pass: an empty line, whose ">" is within the debounce.
  const int before = console_->current;
  console_->UpdateConsole();
  EXPECT_EQ(console_->current, before);
  HoldKey(DIK_RETURN, false);
}

TEST_F(ConsoleTest, EachEnterRunsItsOwnLineAndTheNextLineTakesKeysAtOnce) {
  // Keys reach the text entry as messages, in the order typed; the console runs a line on the
  // pass after its Enter reached the text entry, whether or not the key is still held.
  StartInput();
  console_->ToggleConsole();
  ASSERT_EQ(console_->open, 1);
  struct Step {
    const char* typed;   // key messages handed on since the last pass, '\r' for Enter
    bool enterHeld;      // the Enter key's state when the pass polls it
    const char* prompt;  // the prompt after the pass
    const char* ran;     // the newest console line after the pass, nullptr: nothing ran
  };
  const Step steps[] = {
      {"ECHO A", false, "echo a", nullptr},
      // Held ahead of its message (the message still queued behind the keys): nothing runs.
      {"", true, "echo a", nullptr},
      {"B\r", false, "", "ab\n"},
      // The next line takes keys in the very next pass, the Enter held down or not.
      {"ECHO C", true, "echo c", nullptr},
      {"\r", true, "", "c\n"},
      {"ECHO D", true, "echo d", nullptr},
      {"\r", false, "", "d\n"},
      // Enter alone, or held and repeating: one empty line per Enter, none per held pass.
      {"\r", true, "", ">\n"},
      {"", true, "", nullptr},
      {"\r", true, "", ">\n"},
      {"HOHO", false, "hoho", nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("typed \"") + step.typed + "\"");
    Later();
    const int before = console_->current;
    for (const char* c = step.typed; *c; ++c) gTextEntry.HandleTextEntryKey(*c == '\r' ? VK_RETURN : *c);
    gTextEntry.TickTextEntry();
    HoldKey(DIK_RETURN, step.enterHeld);
    console_->UpdateConsole();
    console_->UpdateConsole();  // the prompt as the next pass shows it
    EXPECT_STREQ(console_->input, step.prompt);
    if (step.ran) {
      EXPECT_EQ(console_->current, before + 1);
      EXPECT_STREQ(console_->lines[console_->current], step.ran);
    } else {
      EXPECT_EQ(console_->current, before);
    }
  }
  HoldKey(DIK_RETURN, false);
}

TEST_F(ConsoleTest, APromptThatCouldNotStartAsksAgainUntilItDoes) {
  StartInput();
  gTextEntry.BeginTextEntry(kTextEntryString);
  gTextEntry.HandleTextEntryKey(VK_RETURN);  // an Enter in the game: no start for two passes
  console_->ToggleConsole();
  ASSERT_EQ(console_->open, 1);
  EXPECT_NE(gTextEntry.GetTextEntryMode(), kTextEntryString) << "refused";
  for (int pass = 0; pass < 2; ++pass) {
    gTextEntry.TickTextEntry();
    console_->UpdateConsole();
  }
  for (char c : std::string("HOHO")) gTextEntry.HandleTextEntryKey(c);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->input, "hoho");
}

TEST_F(ConsoleTest, A999CharacterLineIsCutTo255) {
  StartInput();
  console_->ToggleConsole();
  for (int i = 0; i < 1200; ++i) gTextEntry.HandleTextEntryKey('A');
  console_->UpdateConsole();
  EXPECT_EQ(strlen(console_->input), 999u);
  Later();
  gTextEntry.HandleTextEntryKey(VK_RETURN);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->lines[console_->current], "unknown Command!\n");
  EXPECT_EQ(strlen(console_->lastCommand), 255u);
}

TEST_F(ConsoleTest, EnterWithTheConsoleClosedRunsAnEmptyLine) {
  StartInput();
  Later();
  HoldKey(DIK_RETURN, true);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->lines[console_->current], ">\n");
}

TEST_F(ConsoleTest, TextLeftAtThePromptDoesNotRunOnAnEnterAfterClosing) {
  StartInput();
  console_->ToggleConsole();
  for (char c : std::string("HOHO")) gTextEntry.HandleTextEntryKey(c);
  console_->UpdateConsole();
  ASSERT_STREQ(console_->input, "hoho");
  console_->slide = 400.0f;
  console_->ToggleConsole();
  ASSERT_EQ(console_->open, 0);
  Later();
  HoldKey(DIK_RETURN, true);
  console_->UpdateConsole();
  EXPECT_STREQ(console_->lines[console_->current], ">\n") << "an empty line, not the abandoned command";
}

TEST_F(ConsoleTest, KeysPlayedAfterAnEnterInTheGameDoNotReachThePrompt) {
  StartInput();
  Later();
  HoldKey(DIK_RETURN, true);
  console_->UpdateConsole();  // Enter with the console closed starts a string entry
  HoldKey(DIK_RETURN, false);
  for (int i = 0; i < 3; ++i) gTextEntry.TickTextEntry();
  for (char c : std::string("WWWASD")) gTextEntry.HandleTextEntryKey(c);
  gTextEntry.HandleTextEntryKey(VK_OEM_3);  // the console key
  console_->ToggleConsole();
  ASSERT_EQ(console_->open, 1);
  gTextEntry.HandleTextEntryKey('E');
  console_->UpdateConsole();
  EXPECT_STREQ(console_->input, "e");
}

namespace {

// The texts of the rows the panel shows, bottom row first.
Lines ShownLines(const Console& console) {
  Lines shown;
  for (int row = 0; row < Console::kShownLines; ++row) {
    const int i = console.ShownLineIndex(row);
    if (i >= 0) shown.push_back(console.lines[i]);
  }
  return shown;
}

}  // namespace

TEST_F(ConsoleTest, PageUpAndDownScrollTheViewOnly) {
  StartInput();
  for (int i = 0; i < 3; ++i) console_->PrintToConsole("l%d\n", i);
  EXPECT_EQ(ShownLines(*console_), (Lines{"l2\n", "l1\n", "l0\n"}));
  HoldKey(DIK_PRIOR, true);
  for (int i = 0; i < 10; ++i) {
    Later();
    console_->UpdateConsole();
  }
  EXPECT_EQ(ShownLines(*console_), (Lines{"l0\n"})) << "Page Up stops with the oldest line at the bottom";
  EXPECT_EQ(console_->current, 3) << "the newest line stays where it was written";
  HoldKey(DIK_PRIOR, false);
  HoldKey(DIK_NEXT, true);
  console_->UpdateConsole();
  EXPECT_EQ(ShownLines(*console_), (Lines{"l1\n", "l0\n"})) << "Page Up's scroll does not hold Page Down back";
  console_->UpdateConsole();
  EXPECT_EQ(ShownLines(*console_).size(), 2u) << "within 85 units of its own scroll";
  for (int i = 0; i < 10; ++i) {
    gMenuClock += 85.0f;
    console_->UpdateConsole();
  }
  EXPECT_EQ(ShownLines(*console_), (Lines{"l2\n", "l1\n", "l0\n"})) << "Page Down stops at the newest line";
  HoldKey(DIK_NEXT, false);
  console_->PrintToConsole("next\n");
  EXPECT_EQ(console_->current, 4);
  EXPECT_EQ(ShownLines(*console_).front(), "next\n");
}

// Five lines, Page Up, a sixth: when Page Up moved the place lines are written to, the sixth
// took the fifth's place. Every line stays, on the panel after Page Down and in the dump.
TEST_F(ConsoleTest, PageUpEatsNoLineAndTheDumpHoldsEveryLine) {
  StartInput();
  for (int i = 1; i <= 5; ++i) console_->PrintToConsole("line %d\n", i);
  Later();
  HoldKey(DIK_PRIOR, true);
  console_->UpdateConsole();
  HoldKey(DIK_PRIOR, false);
  EXPECT_EQ(ShownLines(*console_).front(), "line 4\n") << "scrolled back one line";
  console_->PrintToConsole("line 6\n");
  EXPECT_EQ(ShownLines(*console_).front(), "line 5\n") << "the view stays one line back from the newest";
  const Lines all{"line 1\n", "line 2\n", "line 3\n", "line 4\n", "line 5\n", "line 6\n"};
  Later();
  HoldKey(DIK_NEXT, true);
  console_->UpdateConsole();
  HoldKey(DIK_NEXT, false);
  EXPECT_EQ(ShownLines(*console_), Lines(all.rbegin(), all.rend()));
  Run("condump six");
  EXPECT_EQ(ReadText("base/six.txt"), "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\n");
}

TEST_F(ConsoleTest, TheDumpAfterTheRingWrappedHoldsTheLast511LinesOldestFirst) {
  for (int i = 1; i <= 700; ++i) console_->PrintToConsole("%d\n", i);
  ASSERT_EQ(console_->current, 700 - 511);
  Run("condump ring");
  std::string expected;
  for (int i = 700 - 511 + 1; i <= 700; ++i) expected += std::to_string(i) + "\n";
  expected += "wrote dump file to base/ring.txt\n";
  // The dump line itself is printed after the file was written.
  EXPECT_EQ(ReadText("base/ring.txt"), expected.substr(0, expected.rfind("wrote")));
  Run("condump ring");
  EXPECT_EQ(ReadText("base/ring.txt"), expected.substr(expected.find('\n') + 1));
  // "clear" empties the panel and the dumps; what is printed after it is kept.
  Run("clear");
  EXPECT_EQ(ShownLines(*console_), Lines{});
  console_->PrintToConsole("fresh\n");
  Run("condump ring");
  EXPECT_EQ(ReadText("base/ring.txt"), "fresh\n");
}

// Hass mode scrolls the view back a line at a time and starts again at line 250 below line
// 10; lines printed meanwhile still go after the newest.
TEST_F(ConsoleTest, HassModeScrollsTheViewAndKeepsEveryLine) {
  for (int i = 1; i <= 9; ++i) console_->PrintToConsole("before %d\n", i);
  Run("hass");
  ASSERT_EQ(console_->current, 310);
  std::vector<int> bottoms;
  for (int pass = 0; pass < 305; ++pass) {
    gMenuClock += 85.0f;
    console_->UpdateConsole();
    bottoms.push_back(console_->ShownLineIndex(0));
  }
  EXPECT_EQ(bottoms[0], 309);
  EXPECT_EQ(bottoms[299], 10);
  EXPECT_EQ(bottoms[300], 250) << "below line 10 it starts again at 250";
  EXPECT_EQ(bottoms[304], 246);
  console_->PrintToConsole("after\n");
  EXPECT_EQ(console_->current, 311);
  EXPECT_STREQ(console_->lines[310], "HATING!") << "nothing written over";
  EXPECT_EQ(console_->ShownLineIndex(0), 247) << "as far back from the newest line as before";
  gHassMode = 0;
}

TEST_F(ConsoleTest, ToggleOnlyAtTheEndsOfTheSlide) {
  console_->ToggleConsole();
  EXPECT_EQ(console_->open, 1);
  EXPECT_EQ(gTextEntry.GetTextEntryMode(), kTextEntryString);
  console_->slide = 200.0f;
  console_->ToggleConsole();
  EXPECT_EQ(console_->open, 1) << "sliding: no effect";
  console_->slide = 400.5f;
  gTextEntry.HandleTextEntryKey('A');
  console_->ToggleConsole();
  EXPECT_EQ(console_->open, 0);
  EXPECT_EQ(gTextEntry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_STREQ(gTextEntry.GetTextEntryText(), "");
  console_->ToggleConsole();
  EXPECT_EQ(console_->open, 0) << "closing: no effect until the slide is back at 0";
}

TEST_F(ConsoleTest, TypeConsoleChar) {
  console_->TypeConsoleChar('a');
  EXPECT_STREQ(console_->typedText, "") << "closed";
  console_->ToggleConsole();
  for (int c : {int{'a'}, 31, 126, int{'}'}, int{'b'}}) {
    Later();
    console_->TypeConsoleChar(c);
  }
  EXPECT_STREQ(console_->typedText, "a}b");
  console_->TypeConsoleChar('c');
  EXPECT_STREQ(console_->typedText, "a}b") << "within 100 units";
  console_->TypeConsoleChar(8);
  EXPECT_STREQ(console_->typedText, "a}");
  for (int i = 0; i < 400; ++i) {
    Later();
    console_->TypeConsoleChar('z');
  }
  EXPECT_EQ(strlen(console_->typedText), 255u);
}
