// The configurator's reader and writer of the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "configurator/model/settings_file.h"
#include "test_files.h"

using namespace configurator;

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  ConfiguratorSettings expected;
};

// Starts from the default settings and applies only the change, so each case below names just the
// fields it expects to differ.
ConfiguratorSettings With(std::function<void(ConfiguratorSettings&)> change) {
  ConfiguratorSettings settings;
  change(settings);
  return settings;
}

// These are exactly the bytes FormatSettingsFile gives for the values of the writing test,
// including the three blanks after the header. The parsing test reads the same text back.
const std::string kWritten =
    "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n"
    "X: 1280\nY: 1024\nfullscreen: 1\nshotmode: JPG\nnoshadows: 1\ndebugprint: 0\n"
    "gamma: 2.75\nmenurun: 1\ninvertmouse: 1\nsensivity: 42\n";

}  // namespace

TEST(ConfiguratorSettingsFile, ParsesEachKeyByTheReadingRules) {
  const ConfiguratorSettings defaults;
  // The first occurrence of a key decides, even when its value is malformed. So in "// eXtra" the
  // capital X takes the width search, and the later "X: 1024" is never reached.
  const ParseCase cases[] = {
      {"empty text keeps every default", "", defaults},
      {"what the configurator writes", kWritten, With([](auto& s) {
         s.width = 1280;
         s.fullscreen = 1;
         // JPG clears shotAsTga; per the cases below, only the exact word TGA keeps the default.
         s.shotAsTga = false;
         s.noShadows = 1;
         s.debugPrint = 0;
         s.gamma = 2.75f;
         s.menuRun = 1;
         s.invertMouse = 1;
         s.sensitivity = 42;
       })},
      {"lines in any order, CR LF ends", "sensivity: 9\r\ngamma: 1.5\r\nX: 800\r\n", With([](auto& s) {
         s.width = 800;
         s.gamma = 1.5f;
         s.sensitivity = 9;
       })},
      {"no blank after the colon", "X:640\nfullscreen:1", With([](auto& s) {
         s.width = 640;
         s.fullscreen = 1;
       })},
      {"a blank before the colon does not match", "X : 640\n", defaults},
      {"a capital X in a comment captures the width search", "// eXtra\nX: 1024\n", defaults},
      {"the first occurrence wins", "X: 800\nX: 1024\n", With([](auto& s) { s.width = 800; })},
      {"a malformed first occurrence is not retried", "menurun: on\nmenurun: 1\n", defaults},
      {"the height is never read", "Y: 768\n", defaults},
      {"fullscreen 2 stays 2", "fullscreen: 2\n", With([](auto& s) { s.fullscreen = 2; })},
      {"negative numbers", "X: -640\n", With([](auto& s) { s.width = -640; })},
      {"numbers too large saturate", "X: 99999999999999999999\nsensivity: -99999999999\n", With([](auto& s) {
         // Values past the int range clamp: 99999999999999999999 gives INT_MAX and -99999999999
         // gives INT_MIN.
         s.width = INT_MAX;
         s.sensitivity = INT_MIN;
       })},
      {"sensitivity nothing typed", "sensivity: \n", defaults},
      {"sensitivity not a number", "sensivity: abc\n", defaults},
      {"sensitivity 12abc reads 12", "sensivity: 12abc\n", With([](auto& s) { s.sensitivity = 12; })},
      {"gamma with one decimal", "gamma: 2.5\n", With([](auto& s) { s.gamma = 2.5f; })},
      {"gamma with the display's f", "gamma: 2.50f\n", With([](auto& s) { s.gamma = 2.5f; })},
      {"gamma with a decimal comma stops at the comma", "gamma: 1,5\n", With([](auto& s) { s.gamma = 1.0f; })},
      {"gamma not a number", "gamma: high\n", defaults},
      {"shotmode TGA", "shotmode: TGA\n", defaults},
      {"shotmode JPG", "shotmode: JPG\n", With([](auto& s) { s.shotAsTga = false; })},
      {"shotmode tga in lower case means JPEG", "shotmode: tga\n", With([](auto& s) { s.shotAsTga = false; })},
      {"shotmode TGAX means JPEG", "shotmode: TGAX\n", With([](auto& s) { s.shotAsTga = false; })},
      {"shotmode word of 200 characters means JPEG", "shotmode: " + std::string(200, 'T') + "\n",
       With([](auto& s) { s.shotAsTga = false; })},
      {"shotmode without a word keeps TGA", "shotmode:   ", defaults},
      {"flags keep the whole number", "debugprint: 256\nnoshadows: 7\n", With([](auto& s) {
         s.debugPrint = 256;
         s.noShadows = 7;
       })},
      {"key at the very end of the text", "invertmouse", defaults},
      {"text after a NUL byte is not seen", std::string("X: 800\n\0menurun: 1\n", 20),
       With([](auto& s) { s.width = 800; })},
  };
  for (const ParseCase& c : cases) {
    ConfiguratorSettings got;
    // got is default-constructed for each case, so fields a text does not set keep their defaults.
    ParseConfiguratorSettings(c.text, got);
    // The trace is set before the checks, so every failing field is reported with its case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(got.shotAsTga, c.expected.shotAsTga);
    EXPECT_EQ(got.noShadows, c.expected.noShadows);
    EXPECT_EQ(got.debugPrint, c.expected.debugPrint);
    // Gamma is compared exactly; every expected value (2.75, 1.5, 2.5, 1.0) is exactly
    // representable in a float.
    EXPECT_EQ(got.gamma, c.expected.gamma);
    EXPECT_EQ(got.menuRun, c.expected.menuRun);
    EXPECT_EQ(got.invertMouse, c.expected.invertMouse);
    EXPECT_EQ(got.sensitivity, c.expected.sensitivity);
  }
}

TEST(ConfiguratorSettingsFile, UnreadableFilesLeaveTheSettingsAlone) {
  TempFolder folder{false};
  ConfiguratorSettings settings;
  settings.width = 800;
  // Neither a missing path nor a folder can be read. Both return false, and the width set just
  // before stays 800.
  EXPECT_FALSE(ReadConfiguratorSettings(folder / "missing.cfg", settings));
  EXPECT_FALSE(ReadConfiguratorSettings(folder.path(), settings));  // a folder
  EXPECT_EQ(settings.width, 800);

  WriteText(folder / "engine.cfg", kWritten);
  // A successful read overwrites the fields found in the file, here width 1280 and sensitivity 42.
  EXPECT_TRUE(ReadConfiguratorSettings(folder / "engine.cfg", settings));
  EXPECT_EQ(settings.width, 1280);
  EXPECT_EQ(settings.sensitivity, 42);
}

TEST(ConfiguratorSettingsFile, WritesTheElevenLinesByteForByte) {
  SettingsFileValues values;
  values.width = 1280;
  values.height = 1024;
  values.fullscreen = 1;
  values.shotAsJpeg = true;
  values.noShadows = true;
  values.debugPrint = false;
  values.gamma = 2.75f;
  values.menuRun = true;
  values.invertMouse = true;
  // Sensitivity is held as text and written as given, so the empty string below yields "sensivity:
  // " with nothing after the blank.
  values.sensitivity = "42";
  EXPECT_EQ(FormatSettingsFile(values), kWritten);

  SettingsFileValues other;
  // Booleans print as 0 or 1, and shotmode follows shotAsJpeg, so false gives TGA; gamma 6.0
  // prints with two decimals as 6.00.
  other.shotAsJpeg = false;
  other.debugPrint = true;
  other.gamma = 6.0f;
  other.sensitivity = "";
  EXPECT_EQ(FormatSettingsFile(other),
            "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n"
            "X: 0\nY: 0\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 6.00\nmenurun: 0\ninvertmouse: 0\nsensivity: \n");
}

TEST(ConfiguratorSettingsFile, GammaHasTwoDecimalsAndAPoint) {
  // Rounding goes by the float's exact binary value. 0.125 and 0.375 are exact halves and give
  // 0.12 and 0.38, to the even digit. 2.005f is stored a little above 2.005 and gives 2.01.
  // Infinities print without decimals.
  const std::pair<float, const char*> cases[] = {
      {1.0f, "1.00"},      {1.25f, "1.25"},  {5.75f, "5.75"},           {6.0f, "6.00"},
      {7.5f, "7.50"},      {0.125f, "0.12"}, {0.375f, "0.38"},          {2.005f, "2.01"},
      {2.004f, "2.00"},    {-0.5f, "-0.50"}, {1e10f, "10000000000.00"}, {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFixed2(value), text) << value;
}

TEST(ConfiguratorSettingsFile, NumbersIgnoreTheUsersLocale) {
  TempFolder folder{false};
  // The current LC_NUMERIC name is copied before switching so it can be restored.
  std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // When the system lacks the comma locale, one is built into the test folder and LOCPATH points
  // the C library at it; the test is skipped if it cannot be built.
  if (!std::setlocale(LC_NUMERIC, kCommaLocaleName)) {
    std::string locales = BuildCommaLocale(folder.path());
    if (locales.empty()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, kCommaLocaleName));
  }
  char printed[16];
  // Printing with snprintf after the switch shows whether the locale really uses a decimal comma;
  // that check waits until the locale is restored.
  std::snprintf(printed, sizeof printed, "%.2f", 2.25);
  SettingsFileValues values;
  values.gamma = 2.25f;
  std::string text = FormatSettingsFile(values);
  ConfiguratorSettings read;
  ParseConfiguratorSettings("gamma: 3.5\n", read);
  // The earlier locale comes back before any check, so the rest of the test process runs with its
  // usual decimal point.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_STREQ(printed, "2,25") << "the locale really uses a decimal comma";
  EXPECT_NE(text.find("gamma: 2.25\n"), std::string::npos) << text;
  EXPECT_EQ(read.gamma, 3.5f);
}

TEST(ConfiguratorSettingsFile, ReplacingAFileLeavesNoTemporaryBehind) {
  TempFolder folder{false};
  const std::string path = folder / "engine.cfg";
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(path, "first\n", &error)) << error;
  EXPECT_EQ(ReadText(path), "first\n");

  // The mode changes between the two saves to check that a replacement keeps the existing file's
  // permissions.
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileContents(path, "second\n", &error)) << error;
  EXPECT_EQ(ReadText(path), "second\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";

  // Only engine.cfg remains, so neither save left a temporary file.
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"engine.cfg"});
}

TEST(ConfiguratorSettingsFile, ASaveRemovesTemporariesOfInterruptedSaves) {
  TempFolder folder{false};
  // A process id that no process has now.
  pid_t ended = 4000000;
  while (kill(ended, 0) == 0 || errno != ESRCH) --ended;
  // Temporaries are named target, then ".tmp", then a process id, "_" and a number. The loop above
  // steps down from 4000000 until kill reports ESRCH, skipping EPERM, which means a process
  // exists. The file of that ended process counts as stale. The file naming this test's parent,
  // still running, must stay.
  const std::string stale = "engine.cfg.tmp" + std::to_string(ended) + "_0";
  const std::string running = "engine.cfg.tmp" + std::to_string(getppid()) + "_3";
  for (const std::string& name : {stale, running, std::string("other.cfg.tmp1_0"), std::string("engine.cfg.tmpnote")})
    WriteText(folder / name, "left over");
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(folder / "engine.cfg", "saved\n", &error)) << error;
  EXPECT_EQ(ReadText(folder / "engine.cfg"), "saved\n");
  // Of the four leftovers only the stale one is gone; other.cfg.tmp1_0 belongs to another target
  // and tmpnote carries no process id. The list is sorted because FolderEntries sorts.
  std::vector<std::string> expected = {"engine.cfg", running, "engine.cfg.tmpnote", "other.cfg.tmp1_0"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(folder.path()), expected);
}

TEST(ConfiguratorSettingsFile, AFailedReplaceKeepsTheOldFileAndSaysWhy) {
  TempFolder folder{false};
  // No folder to write into.
  std::string error;
  // The missing parent folder makes the save fail at once, and the message carries the system's
  // error text.
  EXPECT_FALSE(ReplaceFileContents(folder / "missing/engine.cfg", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

  // The target is a folder: the rename fails, the folder and its contents stay, the
  // temporary file is removed.
  MakeFolders(folder / "engine.cfg");
  WriteText(folder / "engine.cfg/inside", "kept");
  error.clear();
  // Renaming a file onto a non-empty folder fails; the checks afterwards find the folder's content
  // intact and no temporary beside it.
  EXPECT_FALSE(ReplaceFileContents(folder / "engine.cfg", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadText(folder / "engine.cfg/inside"), "kept");
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"engine.cfg"});
}

TEST(ConfiguratorSettingsFile, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempFolder folder{false};
  const std::string path = folder / "engine.cfg";
  WriteText(path, "old\n");
  // The folder stays writable and only the file's mode is 0444; the replace must still refuse and
  // keep the old bytes.
  chmod(path.c_str(), 0444);
  std::string error;
  EXPECT_FALSE(ReplaceFileContents(path, "new\n", &error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(ReadText(path), "old\n");
}
