// The real configurator under its own Xvfb, driven with real input through xdotool: it
// shows the settings file, saves what was clicked and typed, leaves without saving, and
// starts a stand-in engine placed beside it. A screenshot of the dialog is kept in the
// build folder.
#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "test_files.h"
#include "tests/support/brivan_process.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One child process; killed when the test lets go of it while it still runs.
class Child {
public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, const std::string& folder,
        const std::string& output) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      if (!env.count(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const std::string out = output.empty() ? "/dev/null" : output;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) pid_ = 0;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = 0; }
  Child& operator=(Child&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
  }

  bool Started() const { return pid_ > 0; }
  // The exit code, or -1 when it does not end in time (or ends by a signal).
  int WaitForExit(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (Clock::now() > end) return -1;
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      return false;
    }
    return true;
  }

private:
  pid_t pid_ = 0;
};

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit * e2e::WaitScale());
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(25ms);
  }
  return true;
}

// A private X server, so that no other test's window can take a click or a key.
using e2e::PrivateDisplay;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class E2eFixture : public ::testing::Test {
protected:
  void SetUp() override {
    display_ = std::make_unique<PrivateDisplay>();
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    // The configurator looks for the engine beside its own executable: a copy of the real
    // program goes into a folder of the test's, next to a stand-in engine.
    const char* build = std::getenv("BRIVAN_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    bin_ = folder_ / "bin";
    MakeFolders(bin_);
    std::filesystem::copy_file(std::string(build) + "/configurator", bin_ + "/configurator");
    WriteText(bin_ + "/Brivan",
              "#!/bin/sh\n{ pwd; echo \"$#\"; cat base/settings/engine.cfg; } > engine_started.txt\n");
    chmod((bin_ + "/Brivan").c_str(), 0755);
    work_ = folder_ / "work";
    MakeFolders(work_ + "/base/settings");
    settings_ = work_ + "/base/settings/engine.cfg";
    log_ = folder_ / "configurator.log";
  }

  void TearDown() override {
    configurator_ = Child();
    display_.reset();
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env = {{"DISPLAY", display_->name()}, {"BRIVAN_HEADLESS", "1"}};
    for (const auto& [name, value] : extraEnv_) env[name] = value;
    return env;
  }

  // Runs xdotool on the private display; its output.
  std::string XDoTool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const std::string out = folder_ / "xdotool.out";
    std::filesystem::remove(out);
    Child tool(args, {{"DISPLAY", display_->name()}}, "", out);
    EXPECT_EQ(tool.WaitForExit(20s), 0) << args[1];
    return ReadText(out);
  }

  // The id of the visible window with exactly this title, or an empty string.
  std::string FindWindow(const std::string& title) {
    const std::string out = folder_ / "search.out";
    Child search({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, {{"DISPLAY", display_->name()}},
                 "", out);
    search.WaitForExit(10s);
    std::string found = ReadText(out);
    std::filesystem::remove(out);
    if (found.find_first_of("0123456789") == std::string::npos) return std::string();
    return found.substr(0, found.find('\n'));
  }

  // Starts the configurator in the working folder and waits for its window.
  void StartConfigurator() {
    configurator_ = Child({bin_ + "/configurator"}, Environment(), work_, log_);
    ASSERT_TRUE(configurator_.Started());
    ASSERT_TRUE(WaitUntil([&] { return !(window_ = FindWindow("Brivane Engine Config")).empty(); }, 20s))
        << ReadText(log_);
    std::istringstream shell(XDoTool({"getwindowgeometry", "--shell", window_}));
    std::string line;
    while (std::getline(shell, line)) {
      auto value = [&](const char* key) { return std::atoi(line.c_str() + std::strlen(key)); };
      if (line.rfind("X=", 0) == 0) geometry_.x = value("X=");
      if (line.rfind("Y=", 0) == 0) geometry_.y = value("Y=");
      if (line.rfind("WIDTH=", 0) == 0) geometry_.width = value("WIDTH=");
      if (line.rfind("HEIGHT=", 0) == 0) geometry_.height = value("HEIGHT=");
    }
    ASSERT_GT(geometry_.width, 289) << "the dialog is 289 x 164 dialog units";
    ASSERT_GT(geometry_.height, 164);
    XDoTool({"windowfocus", "--sync", window_});
    std::this_thread::sleep_for(300ms);  // first frame drawn
  }

  // Clicks the middle of a control given by its rectangle in dialog units; the window's size
  // tells how large a dialog unit came out.
  void Click(int x, int y, int width, int height) {
    const int px = geometry_.x + (2 * x + width) * geometry_.width / (2 * 289);
    const int py = geometry_.y + (2 * y + height) * geometry_.height / (2 * 164);
    // One client for both, so the server moves the pointer before it clicks. (With --sync,
    // xdotool waits for a motion that never comes when the pointer is already there.)
    XDoTool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    std::this_thread::sleep_for(80ms);
  }

  // The whole screen as PNG in the build folder, for people to look at.
  void KeepScreenshot(const std::string& name, bool checkDialogArea = true) {
    setenv("DISPLAY", display_->name().c_str(), 1);
    GdkDisplay* display = gdk_display_open(display_->name().c_str());
    ASSERT_NE(display, nullptr);
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, 1024, 768);
    ASSERT_NE(shot, nullptr);
    // The dialog is not a blank rectangle: its area holds many different colours.
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    std::map<unsigned, int> colours;
    for (int y = geometry_.y; y < geometry_.y + geometry_.height && y < 768; ++y)
      for (int x = geometry_.x; x < geometry_.x + geometry_.width && x < 1024; ++x) {
        const guchar* p = pixels + y * stride + x * channels;
        colours[(p[0] << 16) | (p[1] << 8) | p[2]]++;
      }
    if (checkDialogArea) {
      EXPECT_GT(colours.size(), 20u);
    }
    const std::string path = std::string(std::getenv("BRIVAN_BUILD_DIR")) + "/" + name;
    GError* error = nullptr;
    EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", &error, nullptr)) << (error ? error->message : "");
    if (error) g_error_free(error);
    g_object_unref(shot);
    gdk_display_close(display);
  }

  std::string Log() const { return ReadText(log_); }

  TempFolder folder_{false};
  std::unique_ptr<PrivateDisplay> display_;
  std::string bin_, work_, settings_, log_, window_;
  std::map<std::string, std::string> extraEnv_;
  Geometry geometry_;
  Child configurator_;
};

const std::string kHeader = "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n";
const std::string kStartFile = kHeader +
                               "X: 800\nY: 600\nfullscreen: 0\nshotmode: JPG\nnoshadows: 0\ndebugprint: 1\n"
                               "gamma: 5.50\nmenurun: 1\ninvertmouse: 0\nsensivity: 5\n";

}  // namespace

TEST_F(E2eFixture, ClickedAndTypedSettingsAreSaved) {
  // The user's locale writes numbers with a decimal comma; the file must not.
  std::string locales = BuildCommaLocale(folder_.path());
  if (!locales.empty()) extraEnv_ = {{"LOCPATH", locales}, {"LC_ALL", kCommaLocaleName}};
  WriteText(settings_, kStartFile);
  StartConfigurator();

  Click(9, 60, 63, 8);                                  // "1280x1024"
  Click(10, 76, 63, 12);                                // "Fullscreen"
  Click(135, 105, 31, 11);                              // "TGA"
  Click(95, 39, 72, 14);                                // "Fara Umbre"
  Click(95, 25, 76, 10);                                // "Debug Mode" off
  for (int i = 0; i < 3; ++i) Click(115, 140, 34, 10);  // "Add 0.25f": 5.75, 6.00, refused
  Click(230, 114, 30, 12);                              // the sensitivity box
  XDoTool({"key", "ctrl+a"});
  XDoTool({"type", "--delay", "30", "42"});
  std::this_thread::sleep_for(300ms);
  KeepScreenshot("configurator_dialog.png");
  EXPECT_EQ(ReadText(settings_), kStartFile) << "nothing is written before Salveaza";

  Click(198, 14, 82, 13);  // "Salveaza"
  const std::string expected = kHeader +
                               "X: 1280\nY: 1024\nfullscreen: 1\nshotmode: TGA\nnoshadows: 1\ndebugprint: 0\n"
                               "gamma: 6.00\nmenurun: 1\ninvertmouse: 0\nsensivity: 42\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadText(settings_) == expected; })) << ReadText(settings_) << Log();
  EXPECT_TRUE(configurator_.Running()) << "Salveaza stays in the dialog";

  const std::string log = Log();
  const std::string warning = "Warning!: The gamma correction value is restricted to 6.0f!\n";
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  EXPECT_EQ(log.find(warning), log.rfind(warning)) << "one refused step, one box";

  Click(198, 41, 82, 11);  // "Iesire"
  EXPECT_EQ(configurator_.WaitForExit(10s), 0) << Log();
  EXPECT_EQ(ReadText(settings_), expected);
  EXPECT_FALSE(FileExists(work_ + "/engine_started.txt"));
}

TEST_F(E2eFixture, TabFollowsTheCreationOrderAndExitWritesNothing) {
  WriteText(settings_, kStartFile);
  StartConfigurator();
  // The focus starts on "Salveaza"; the next control made is "Iesire", although
  // "Salveaza Si Ruleaza" sits between the two on the screen, and then the sizes, where an
  // arrow picks the next size: a change that must not be saved.
  XDoTool({"key", "Tab", "Tab", "Down"});
  XDoTool({"key", "shift+Tab", "space"});
  EXPECT_EQ(configurator_.WaitForExit(10s), 0) << Log();
  EXPECT_EQ(ReadText(settings_), kStartFile);
  EXPECT_FALSE(FileExists(work_ + "/engine_started.txt"));
  EXPECT_EQ(FolderEntries(work_ + "/base/settings"), std::vector<std::string>{"engine.cfg"});
}

TEST_F(E2eFixture, SaveAndRunStartsTheEngineBesideTheConfigurator) {
  // No settings file yet: the defaults, and the size chosen here.
  StartConfigurator();
  Click(9, 47, 63, 8);     // "1024x768"
  Click(198, 29, 82, 11);  // "Salveaza Si Ruleaza"
  EXPECT_EQ(configurator_.WaitForExit(10s), 0) << Log();
  const std::string saved = kHeader +
                            "X: 1024\nY: 768\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
                            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: 0\n";
  EXPECT_EQ(ReadText(settings_), saved);
  const std::string started = work_ + "/engine_started.txt";
  ASSERT_TRUE(WaitUntil([&] { return ReadText(started).size() >= saved.size(); })) << Log();
  // Started in the same working folder, with no arguments, after the file was saved.
  EXPECT_EQ(ReadText(started), std::filesystem::canonical(work_).string() + "\n0\n" + saved);
}

TEST_F(E2eFixture, AFailedSaveShowsAnErrorAndStartsNothing) {
  std::filesystem::remove_all(work_ + "/base/settings");
  StartConfigurator();
  Click(198, 29, 82, 11);  // "Salveaza Si Ruleaza"
  EXPECT_TRUE(WaitUntil([&] { return Log().find("Error: ") != std::string::npos; })) << Log();
  EXPECT_NE(Log().find("base/settings/engine.cfg"), std::string::npos) << Log();
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(configurator_.Running()) << "the dialog stays open";
  EXPECT_FALSE(FileExists(work_ + "/engine_started.txt"));
  Click(198, 41, 82, 11);  // "Iesire"
  EXPECT_EQ(configurator_.WaitForExit(10s), 0) << Log();
}

TEST_F(E2eFixture, TheGammaWarningIsARealBoxWhenSomeoneIsThere) {
  extraEnv_ = {{"BRIVAN_HEADLESS", "0"}};
  WriteText(settings_, kStartFile);
  StartConfigurator();
  Click(115, 140, 34, 10);  // "Add 0.25f": 5.75
  Click(115, 140, 34, 10);  // 6.00
  EXPECT_TRUE(FindWindow("Warning!").empty());
  Click(115, 140, 34, 10);  // refused: the box
  std::string box;
  ASSERT_TRUE(WaitUntil([&] { return !(box = FindWindow("Warning!")).empty(); })) << Log();
  std::this_thread::sleep_for(300ms);
  KeepScreenshot("configurator_gamma_warning.png", false);
  XDoTool({"windowfocus", "--sync", box});
  XDoTool({"key", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return FindWindow("Warning!").empty(); })) << "OK closes the box";
  EXPECT_TRUE(configurator_.Running());

  XDoTool({"windowfocus", "--sync", window_});
  Click(198, 14, 82, 13);  // "Salveaza"
  EXPECT_TRUE(WaitUntil([&] { return ReadText(settings_).find("gamma: 6.00\n") != std::string::npos; }))
      << ReadText(settings_);
  Click(198, 41, 82, 11);  // "Iesire"
  EXPECT_EQ(configurator_.WaitForExit(10s), 0) << Log();
}
