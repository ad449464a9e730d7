/*
 * Checks the engine's global log and the code that writes through it, plus the headless message
 * box and the text-file writer. Each test works in its own temporary folder. It creates base/ when
 * the log should open, then opens gEngineLog, writes, closes it, and reads base/engine.log back to
 * match lines by pattern or substring. The log is one shared object, so every test closes it
 * before reading. Tests that add sinks remove them again so later tests find the sink table empty.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "platform/message_box.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

// Splits on '\n' with getline, so a final newline adds no empty last line ("a\n" gives {"a"}),
// while a blank line in the middle stays as "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// asctime form without its newline: "Sat Dec 12 18:38:27 2026".
const std::string kTime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})";

}  // namespace

// WriteEngineLog entries carry the "-==[ " prefix and end in " at " plus the time. A message that
// already ends in a newline pushes " at <time>" onto a line of its own, as the fourth and fifth
// patterns show. The raw write gets the prefix and a trailing space but no time.
TEST(EngineLog, LineFormats) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  // OpenEngineLog fails when base/ is missing, so the folder has to exist first.
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  gEngineLog.WriteEngineLog("Show Window->OK");
  gEngineLog.WriteEngineLog("Window initialized->OK\n");
  gEngineLog.WriteEngineLogRaw("%s", "Console line 100%");
  // "%%" in the format becomes a single "%", so the entry reads "42% at ...".
  gEngineLog.WriteEngineLog("%d%%", 42);
  gEngineLog.CloseEngineLog();
  EXPECT_FALSE(gEngineLog.IsOpen());

  const std::vector<std::string> lines = Lines(ReadText("base/engine.log"));
  const std::vector<std::string> patterns = {
      "-==\\[ Engine initialized at " + kTime,
      // The console's greeting comes through the console, which writes its lines raw.
      "-==\\[ .*Brivane Engine initializat - " + kTime + ".*",
      "-==\\[ Show Window->OK at " + kTime,
      "-==\\[ Window initialized->OK",
      " at " + kTime,
      "-==\\[ Console line 100% ",
      "-==\\[ 42% at " + kTime,
      "-==\\[ Engine shutdown at " + kTime,
  };
  // The console greeting may take more than one line (its text ends in the time's newline).
  size_t line = 0;
  // Patterns are searched in order, each search resuming after the previous match. Extra lines,
  // such as a greeting that spills over, may sit between them, but the order may not change.
  for (const std::string& pattern : patterns) {
    bool found = false;
    for (; line < lines.size(); ++line) {
      // regex_match has to cover the whole line, so anything after the time on the same line would
      // fail the pattern.
      if (std::regex_match(lines[line], std::regex(pattern))) {
        found = true;
        // Steps past the matched line so the next pattern cannot match the same one.
        ++line;
        break;
      }
    }
    EXPECT_TRUE(found) << "no line matching " << pattern << " in order";
  }
  // rfind with position 0 returns 0 only when the line starts with the prefix. This pins the
  // opening entry to the first line and the shutdown entry to the last, so nothing follows the
  // close.
  EXPECT_EQ(lines.front().rfind("-==[ Engine initialized at ", 0), 0u);
  EXPECT_EQ(lines.back().rfind("-==[ Engine shutdown at ", 0), 0u);
}

// Opening moves the previous file's text to engine.log.1 and starts engine.log over. After
// CloseEngineLog, writes of either kind and a second close must leave the file exactly as it was.
TEST(EngineLog, TruncatesAtEachStartAndIgnoresWritesAfterClose) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  WriteText("base/engine.log", "old run\n");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  gEngineLog.CloseEngineLog();
  const std::string closed = ReadText("base/engine.log");
  EXPECT_EQ(closed.find("old run"), std::string::npos);
  EXPECT_EQ(ReadText("base/engine.log.1"), "old run\n");
  gEngineLog.WriteEngineLog("late %s", "line");
  gEngineLog.WriteEngineLogRaw("late raw");
  gEngineLog.CloseEngineLog();
  EXPECT_EQ(ReadText("base/engine.log"), closed);
}

// Each start keeps the run before it as engine.log.1, in place of the one before that.
TEST(EngineLog, EachStartKeepsThePreviousRunsLogAsDotOne) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  WriteText("base/engine.log.1", "the run before the last\n");
  // After two runs, .1 must hold the whole first run from its opening entry to its shutdown. The
  // text seeded into .1 before both runs must be gone.
  for (const char* run : {"first run", "second run"}) {
    ASSERT_TRUE(gEngineLog.OpenEngineLog());
    gEngineLog.WriteEngineLog("%s", run);
    gEngineLog.CloseEngineLog();
  }
  const std::string previous = ReadText("base/engine.log.1");
  const std::string current = ReadText("base/engine.log");
  EXPECT_EQ(previous.rfind("-==[ Engine initialized at ", 0), 0u) << previous;
  EXPECT_NE(previous.find("-==[ first run at "), std::string::npos) << previous;
  EXPECT_NE(previous.find("-==[ Engine shutdown at "), std::string::npos) << previous;
  EXPECT_EQ(previous.find("second run"), std::string::npos) << previous;
  EXPECT_EQ(previous.find("the run before the last"), std::string::npos) << previous;
  EXPECT_NE(current.find("-==[ second run at "), std::string::npos) << current;
  EXPECT_EQ(current.find("first run"), std::string::npos) << current;
  // "not kept" comes only from the note written when the previous log cannot be moved, so a move
  // that succeeds must not produce it.
  EXPECT_EQ(current.find("not kept"), std::string::npos) << current;
}

// A folder where the previous log would go: the new log starts all the same and says why the
// old one is gone.
TEST(EngineLog, APreviousLogThatCannotBeKeptIsNamedInTheNewOne) {
  TempFolder folder;
  // A non-empty directory stands where engine.log.1 would go, which is expected to make the move
  // fail. The log must still open, start without the old text, name the target and a reason after
  // the colon, and leave the directory in place.
  std::filesystem::create_directories("base/engine.log.1/inside");
  WriteText("base/engine.log", "old run\n");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  gEngineLog.CloseEngineLog();
  const std::string current = ReadText("base/engine.log");
  EXPECT_NE(current.find("-==[ The previous log was not kept as base/engine.log.1: "), std::string::npos) << current;
  EXPECT_EQ(current.find("old run"), std::string::npos) << current;
  EXPECT_TRUE(std::filesystem::is_directory("base/engine.log.1/inside"));
}

TEST(EngineLog, NoFolderMeansNoLogAndNoCrash) {
  TempFolder folder;  // no base/ folder
  // Once the open has failed, the later write and close must be harmless on the unopened log and
  // must create no file.
  EXPECT_FALSE(gEngineLog.OpenEngineLog());
  gEngineLog.WriteEngineLog("nothing");
  gEngineLog.CloseEngineLog();
  EXPECT_FALSE(std::filesystem::exists("base/engine.log"));
}

TEST(EngineLog, OverlongMessagesAreCutNotOverrun) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  // 100000 characters go through both the timed and the raw write paths.
  const std::string huge(100000, 'x');
  gEngineLog.WriteEngineLog("%s", huge.c_str());
  gEngineLog.WriteEngineLogRaw("%s", huge.c_str());
  gEngineLog.CloseEngineLog();
  // Each line must stay under 1100 bytes, so an overlong message has to be cut to a bounded
  // length, not written out in full.
  for (const std::string& line : Lines(ReadText("base/engine.log"))) EXPECT_LT(line.size(), 1100u);
}

TEST(EngineLog, HeadlessBoxGoesToStandardErrorAndTheLog) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  // The stderr form checked below holds only in headless mode.
  ASSERT_TRUE(platform::IsHeadless()) << "tests run with BRIVAN_HEADLESS=1";
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  testing::internal::CaptureStderr();
  // The newline inside the text is expected to turn into a space, both on stderr and in the log
  // entry.
  platform::ShowMessageBox("two\nlines", nullptr);
  // No bracketed kind appears here. The error box in settings_test's missing-file case prints
  // "[Error]" instead.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MessageBox: two lines\n");
  gEngineLog.CloseEngineLog();
  EXPECT_NE(ReadText("base/engine.log").find("-==[ MessageBox: two lines at "), std::string::npos);
}

// The icon bits of a box's style choose its kind, and the kind SDL's flags: the engine's error
// boxes ask for the hand (MB_ICONERROR) and are shown as error boxes.
TEST(MessageBox, TheIconOfTheStyleChoosesTheKindOfBox) {
  using platform::BoxKind;
  // Each row gives a style, the kind it must map to, and the SDL flag that kind must map to.
  const struct {
    uint32_t style;
    BoxKind kind;
    uint32_t flags;
  } cases[] = {
      {platform::MB_OK, BoxKind::kInformation, SDL_MESSAGEBOX_INFORMATION},
      {platform::MB_OK | platform::MB_ICONERROR, BoxKind::kError, SDL_MESSAGEBOX_ERROR},
      {platform::MB_ICONHAND, BoxKind::kError, SDL_MESSAGEBOX_ERROR},
      {platform::MB_ICONSTOP | 0x1u, BoxKind::kError, SDL_MESSAGEBOX_ERROR},  // with OK and Cancel
      {platform::MB_ICONWARNING, BoxKind::kWarning, SDL_MESSAGEBOX_WARNING},
      {platform::MB_ICONEXCLAMATION, BoxKind::kWarning, SDL_MESSAGEBOX_WARNING},
      {platform::MB_ICONINFORMATION, BoxKind::kInformation, SDL_MESSAGEBOX_INFORMATION},
      {platform::MB_ICONQUESTION, BoxKind::kInformation, SDL_MESSAGEBOX_INFORMATION},
      {0xF0u, BoxKind::kInformation, SDL_MESSAGEBOX_INFORMATION},  // no icon of its own
  };
  // Any style whose icon bits are neither error nor warning falls back to information, including
  // the question icon and 0xF0. Button bits such as 0x1 leave the kind unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::BoxKindOfStyle(c.style), c.kind) << std::hex << c.style;
    // The flags are taken from the kind that BoxKindOfStyle returned, so a wrong kind fails both
    // expectations.
    EXPECT_EQ(platform::BoxFlagsOfKind(platform::BoxKindOfStyle(c.style)), c.flags) << std::hex << c.style;
  }
}

// WriteTextFile writes its text as given, so "%s %d" stay literal. PrintTextFileLine treats its
// first argument as a printf format and adds a newline.
TEST(TextFile, WritesTextAsDataAndLinesAsFormats) {
  TempFolder folder;
  WriteTextFile("a.txt", "100% %s %d\n");
  PrintTextFileLine("%d-%s", 7, "x");
  CloseTextFile();
  EXPECT_EQ(ReadText("a.txt"), "100% %s %d\n7-x\n");
  // Closed: further lines go nowhere.
  PrintTextFileLine("late");
  CloseTextFile();
  EXPECT_EQ(ReadText("a.txt"), "100% %s %d\n7-x\n");
}

// Opening a second file closes the first with only its initial text. Later lines go to the newest
// file, straight after its text with no separator ("two" then "more\n").
TEST(TextFile, SecondFileReplacesTheFirstWhichKeepsItsText) {
  TempFolder folder;
  WriteTextFile("first.txt", "one");
  WriteTextFile("second.txt", "two");
  PrintTextFileLine("more");
  CloseTextFile();
  EXPECT_EQ(ReadText("first.txt"), "one");
  EXPECT_EQ(ReadText("second.txt"), "twomore\n");
}

TEST(TextFile, UnwritablePathWritesNothing) {
  TempFolder folder;
  // Missing parent folders are not created, and the following line and close write nothing
  // anywhere.
  WriteTextFile("no/such/folder/x.txt", "text");
  PrintTextFileLine("line");
  CloseTextFile();
  EXPECT_FALSE(std::filesystem::exists("no"));
}

TEST(TextFile, ReplacesTheOldFileAndLeavesNoTemporaryFile) {
  TempFolder folder;
  std::filesystem::create_directories("base/settings");
  // The old text is longer than the new, so any leftover tail would show in the comparison below.
  WriteText("base/settings/shaders.def", "old text that is longer than the new one");
  WriteTextFile("base/settings/shaders.def", "new");
  PrintTextFileLine("line %d", 2);
  CloseTextFile();
  EXPECT_EQ(ReadText("base/settings/shaders.def"),
            "new"
            "line 2\n");
  // The writer works through a ".tmp" file beside the target, and that file must be gone once the
  // close succeeds.
  EXPECT_FALSE(std::filesystem::exists("base/settings/shaders.def.tmp"));
}

// A disk that fills up while the text is written: the old file stays whole, the temporary
// file goes, and the log says so in one line.
struct FullDisk {
  // Becomes the suffix of the instantiated test's name.
  const char* label;
  std::function<void()> fill;     // makes writes fail from here on
  std::function<void()> restore;  // undoes fill
};

// Two ways to make the writer's output fail partway through, each with a way to undo it.
std::vector<FullDisk> FullDisks() {
  return {
      // The kernel refuses to grow any file past 4 KB (EFBIG), as a full disk refuses space.
      {"file_size_limit",
       [] {
         // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring
         // the signal makes the write fail with EFBIG instead.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         // Only the soft limit is lowered, so restore can raise it back to rlim_max without
         // privileges.
         limit.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       [] {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
         // Gives SIGXFSZ its default action back once the limit is lifted.
         signal(SIGXFSZ, SIG_DFL);
       }},
      // The temporary file lands on the full device (ENOSPC on every write).
      {"no_space_left", [] { std::filesystem::create_symlink("/dev/full", "base/settings/shaders.def.tmp"); }, [] {}},
  };
}

class TextFileOnFullDisk : public ::testing::TestWithParam<FullDisk> {};

TEST_P(TextFileOnFullDisk, KeepsTheOldFileAndLogsOneLine) {
  TempFolder folder;
  std::filesystem::create_directories("base/settings");
  WriteText("base/settings/shaders.def", "the old scripts\n");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  // fill runs after the log is open and before a 64 KB text, well past the 4096-byte limit.
  GetParam().fill();
  WriteTextFile("base/settings/shaders.def", std::string(64 * 1024, 'x').c_str());
  PrintTextFileLine("and a line");
  CloseTextFile();
  // Undone before the log closes, so the shutdown entry is written without the limit in force.
  GetParam().restore();
  gEngineLog.CloseEngineLog();
  EXPECT_EQ(ReadText("base/settings/shaders.def"), "the old scripts\n");
  // symlink_status looks at the link itself. exists() would follow a link to /dev/full and report
  // the device instead.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("base/settings/shaders.def.tmp")));
  const std::string log = ReadText("base/engine.log");
  size_t lines = 0;
  for (const std::string& line : Lines(log))
    if (line.find("Text file base/settings/shaders.def not written") != std::string::npos) ++lines;
  // Exactly one line is allowed, so the failing write, the extra line and the close must not each
  // log the failure.
  EXPECT_EQ(lines, 1u) << log;
}

// The label names each case, e.g.
// Foundation/TextFileOnFullDisk.KeepsTheOldFileAndLogsOneLine/no_space_left.
INSTANTIATE_TEST_SUITE_P(Foundation, TextFileOnFullDisk, ::testing::ValuesIn(FullDisks()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(EngineLog, PrintedLinesGoToTheFileAndEverySink) {
  TempFolder folder;
  std::filesystem::create_directories("base");
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  using Seen = std::vector<std::pair<std::string, int>>;
  // The sink gets back the context pointer that was given to AddLogSink. Here it collects each
  // line's text and colour code.
  const LogSink record = [](void* context, const LogLine& line) {
    static_cast<Seen*>(context)->emplace_back(line.text, line.colourCode);
  };
  Seen seen;
  ASSERT_TRUE(AddLogSink(record, &seen));
  // An "@" and a digit make that digit the colour code, and the text reaching sinks loses its
  // first two characters. Plain text has code 0 and stays whole. Sinks get at most 255 characters.
  LogPrint("@5yellow %d\n", 5);
  LogPrint("plain");
  LogPrint("x@1 red anywhere");
  LogPrint("%s", std::string(400, 'a').c_str());
  // Removal names the same function and context pair that was added.
  RemoveLogSink(record, &seen);
  LogPrint("after removal");
  gEngineLog.CloseEngineLog();

  const Seen expected = {
      {"yellow 5\n", 5},
      {"plain", 0},
      {"1 red anywhere", 1},  // the first two characters go, whatever they are
      {std::string(255, 'a'), 0},
  };
  EXPECT_EQ(seen, expected);
  const std::string log = ReadText("base/engine.log");
  // Each printed text is written to the file after "-==[ ", followed by "\n \n". This includes the
  // line printed after the sink was removed.
  for (const char* line :
       {"-==[ yellow 5\n\n \n", "-==[ plain\n \n", "-==[ 1 red anywhere\n \n", "-==[ after removal\n \n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
}

TEST(EngineLog, SinksAreBoundedAndRemovable) {
  const LogSink count = [](void* context, const LogLine&) { ++*static_cast<int*>(context); };
  int counts[9] = {};
  int added = 0;
  while (added < 9 && AddLogSink(count, &counts[added])) ++added;
  EXPECT_LT(added, 9) << "the table of sinks is full before nine";
  // A null sink is refused even while places may be free.
  EXPECT_FALSE(AddLogSink(nullptr, nullptr));
  LogPrint("to every sink");
  for (int i = 0; i < added; ++i) EXPECT_EQ(counts[i], 1) << i;
  for (int i = 0; i < added; ++i) RemoveLogSink(count, &counts[i]);
  LogPrint("to none of them");
  for (int i = 0; i < added; ++i) EXPECT_EQ(counts[i], 1) << i;
  // Removal frees a place, so a sink can be added again once the table has emptied.
  EXPECT_TRUE(AddLogSink(count, &counts[0])) << "removed sinks free their places";
  // Leaves the table empty for the tests that follow.
  RemoveLogSink(count, &counts[0]);
}
