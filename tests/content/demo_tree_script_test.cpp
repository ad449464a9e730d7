// The demo-writing step that "bash tools/setup.sh play" runs (tools/demo_tree.sh), on a folder
// someone has played in: the demo is written anew and what the player made stays.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
  int status = -1;
  std::string out;  // standard output and error
};

// Runs the script on folder with the given content builder (the real one by default).
ScriptRun WriteDemo(const std::string& folder, const std::string& builder = "") {
  const char* source = getenv("BRIVAN_SOURCE_DIR");
  const char* build = getenv("BRIVAN_BUILD_DIR");
  if (!source || !build) return {};
  const std::string out = folder + ".out";
  const std::string command = "bash " + std::string(source) + "/tools/demo_tree.sh " +
                              (builder.empty() ? std::string(build) + "/brivan_content" : builder) + " " + folder +
                              " > " + out + " 2>&1";
  ScriptRun run;
  const int status = system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(out);
  fs::remove(out);
  return run;
}

// What the game and the configurator write into the tree, beside the demo's own files.
struct PlayerFile {
  const char* path;
  const char* text;
};
const PlayerFile kPlayerFiles[] = {
    {"base/screenshot/shot0000.tga", "a screenshot's bytes"},
    {"base/screenshot/0000.jpg", "a recorded frame"},
    {"base/paths/walk0000.pth", "0 0 0\n//Path ends here"},
    {"base/notes.txt", "a console dump"},
    {"base/engine.log", "-==[ Engine initialized"},
    {"base/engine.log.1", "-==[ Engine initialized (the run before)"},
    {"base/settings/run", "Fisier creat de Brivane 03"},
    {"base/settings/shaders.def", "textures/demo/water"},
    {"base/settings/entities.def", "{ \"classname\" \"worldspawn\" }"},
    {"temp/member.txt", "extracted from the game archive"},
};

class DemoTreeScript : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    const ScriptRun first = WriteDemo(demo_);
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_TRUE(fs::exists(demo_ + "/base/missions/test.lvl"));
    demoSettings_ = ReadText(demo_ + "/base/settings/engine.cfg");
    ASSERT_FALSE(demoSettings_.empty());
  }

  std::string File(const std::string& path) const { return demo_ + "/" + path; }

  TempFolder folder_{false};
  const std::string demo_ = folder_.path() + "/demo";
  std::string demoSettings_;
};

TEST_F(DemoTreeScript, WritingTheDemoAgainKeepsWhatThePlayerMadeAndRenewsTheDemo) {
  EngineCfgValues changed;
  changed.width = 800;
  changed.height = 600;
  changed.menuRun = false;
  changed.sensitivity = "9";
  ASSERT_TRUE(WriteEngineCfg(File("base/settings/engine.cfg"), changed));
  const std::string settings = ReadText(File("base/settings/engine.cfg"));
  ASSERT_NE(settings, demoSettings_);
  for (const PlayerFile& f : kPlayerFiles) ASSERT_TRUE(WriteText(File(f.path), f.text)) << f.path;
  // A demo file spoilt and one gone: both come back as the builder writes them.
  const std::string mission = ReadText(File("base/missions/test.cnt"));
  ASSERT_TRUE(WriteText(File("base/missions/test.cnt"), "level: elsewhere\n"));
  const std::string font = ReadText(File("base/menu/font.fnt"));
  fs::remove(File("base/menu/font.fnt"));
  // A file an older demo wrote and this one does not: it goes.
  ASSERT_TRUE(WriteText(File("base/missions/old.lvl"), "an older demo's level"));
  ASSERT_TRUE(WriteText(File(".demo-files"), ReadText(File(".demo-files")) + "base/missions/old.lvl\n"));

  const ScriptRun again = WriteDemo(demo_);
  ASSERT_EQ(again.status, 0) << again.out;

  EXPECT_EQ(ReadText(File("base/settings/engine.cfg")), settings);
  for (const PlayerFile& f : kPlayerFiles) EXPECT_EQ(ReadText(File(f.path)), f.text) << f.path;
  EXPECT_EQ(ReadText(File("base/missions/test.cnt")), mission);
  EXPECT_EQ(ReadText(File("base/menu/font.fnt")), font);
  EXPECT_FALSE(fs::exists(File("base/missions/old.lvl")));
  EXPECT_EQ(again.out, "demo: kept your settings " + demo_ +
                           "/base/settings/engine.cfg (delete it and run play again for the demo's own)\n");
}

TEST_F(DemoTreeScript, SettingsThePlayerDeletedAreWrittenAgainWithoutAWord) {
  fs::remove(File("base/settings/engine.cfg"));
  const ScriptRun again = WriteDemo(demo_);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadText(File("base/settings/engine.cfg")), demoSettings_);
  EXPECT_EQ(again.out, "");
}

// The list of the demo's files is only a file in the folder: whatever it names outside base/,
// or through "..", is never removed, wherever it is.
TEST_F(DemoTreeScript, AListNamingFilesOutsideBaseRemovesNoneOfThem) {
  const struct {
    const char* listed;  // as the list names it
    const char* file;    // the file that would go, from the folder
  } kCases[] = {
      {"notes.txt", "notes.txt"},
      {"settings/engine.cfg", "settings/engine.cfg"},
      {"base/../notes2.txt", "notes2.txt"},
      {"base/missions/../../notes3.txt", "notes3.txt"},
      {"base/../../beside.txt", "../beside.txt"},
      {"../beside.txt", "../beside.txt"},
  };
  std::string list = ReadText(File(".demo-files"));
  for (const auto& c : kCases) {
    ASSERT_TRUE(WriteText(File(c.file), std::string("kept: ") + c.file)) << c.file;
    list += std::string(c.listed) + "\n";
  }
  ASSERT_TRUE(WriteText(File(".demo-files"), list));

  const ScriptRun again = WriteDemo(demo_);
  ASSERT_EQ(again.status, 0) << again.out;
  for (const auto& c : kCases) EXPECT_EQ(ReadText(File(c.file)), std::string("kept: ") + c.file) << c.listed;
}

TEST_F(DemoTreeScript, ABuilderThatFailsLeavesTheTreeAsItWas) {
  ASSERT_TRUE(WriteText(File("base/screenshot/shot0000.tga"), "a screenshot's bytes"));
  ASSERT_TRUE(WriteText(File("base/missions/test.cnt"), "level: elsewhere\n"));
  const ScriptRun failed = WriteDemo(demo_, "false");
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.out.find("the content builder failed"), std::string::npos) << failed.out;
  EXPECT_EQ(ReadText(File("base/screenshot/shot0000.tga")), "a screenshot's bytes");
  EXPECT_EQ(ReadText(File("base/missions/test.cnt")), "level: elsewhere\n");
  EXPECT_EQ(ReadText(File("base/settings/engine.cfg")), demoSettings_);
  // Nothing is left beside the folder either.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
