// Starting the engine: a real executable started directly, in the current folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "configurator/model/engine_launcher.h"
#include "test_files.h"

using namespace configurator;

namespace {

// Runs in the given folder for the length of a scope.
class InFolder {
public:
  explicit InFolder(const std::string& path) {
    char buffer[4096];
    // When getcwd fails, previous_ becomes ".", so the destructor's chdir leaves the process where
    // it is.
    previous_ = getcwd(buffer, sizeof buffer) ? buffer : ".";
    // A constructor cannot ASSERT, so a failed chdir is recorded and the test goes on in the old
    // folder.
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  // Going back keeps later tests out of this test's folder; a destructor has no way to report a
  // failed chdir.
  ~InFolder() { (void)chdir(previous_.c_str()); }

private:
  std::string previous_;
};

int WaitForExit(pid_t pid) {
  int status = 0;
  // A failed wait, or a child ended by a signal, gives -1, which never equals an exit status such
  // as 7.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteStandIn(const std::string& path, const std::string& script) {
  WriteText(path, script);
  chmod(path.c_str(), 0755);
}

}  // namespace

TEST(ConfiguratorLauncher, StartsTheExecutableDirectlyInTheCurrentFolder) {
  TempFolder folder{false};
  // Blanks and shell characters in the path are nothing special: no shell sees it.
  const std::string bin = folder / "engine dir; touch injected";
  MakeFolders(bin);
  MakeFolders(folder / "work");
  // The script records its working folder and its argument count, and exits with 7 so the exit
  // status proves this script ran.
  WriteStandIn(bin + "/Brivan", "#!/bin/sh\npwd > started.txt\necho \"$#\" >> started.txt\nexit 7\n");

  InFolder inWork(folder / "work");
  ProcessLauncher launcher(bin + "/Brivan");
  LaunchResult result = launcher.StartEngine();
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_GT(result.processId, 0);
  EXPECT_EQ(WaitForExit(result.processId), 7);
  // Comparing with the canonical path keeps a symlink in the temporary folder's path from breaking
  // the match; the "0" line means no arguments were passed.
  std::string realWork = std::filesystem::canonical(folder / "work").string();
  EXPECT_EQ(ReadText(folder / "work/started.txt"), realWork + "\n0\n");
  // No injected file in either folder means the text after the semicolon never ran as a command.
  EXPECT_FALSE(FileExists(folder / "work/injected"));
  EXPECT_FALSE(FileExists(folder / "injected"));
}

TEST(ConfiguratorLauncher, AnEngineThatCannotStartIsAnError) {
  TempFolder folder{false};
  WriteText(folder / "NotExecutable", "#!/bin/sh\nexit 0\n");
  chmod((folder / "NotExecutable").c_str(), 0644);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {folder / "Brivan", "No such file or directory"},
      {"Brivan", "No such file or directory"},  // a bare name is never looked up in PATH
      {folder / "NotExecutable", "Permission denied"},
      {"", "unknown"},
  };
  InFolder inFolder(folder.path());
  for (const Case& c : cases) {
    if (c.path == folder / "NotExecutable" && geteuid() == 0) continue;  // root may run it
    ProcessLauncher launcher(c.path);
    LaunchResult result = launcher.StartEngine();
    EXPECT_FALSE(result.started) << c.path;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
}

TEST(ConfiguratorLauncher, TheEngineIsLookedForBesideThisProgram) {
  char self[4096];
  // readlink adds no terminating NUL, so one byte is kept spare and the string is built from the
  // returned length.
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  std::string exe(self, static_cast<size_t>(length));
  // The expected folder is the executable's path up to its last slash.
  EXPECT_EQ(EnginePathBesideExecutable(), exe.substr(0, exe.rfind('/')) + "/Brivan");
}
