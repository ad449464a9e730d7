// The game end to end: the real Brivan on a generated base/ tree, on an X server of its own,
// driven with the mouse and keys through xdotool and judged by its screenshots, its log and
// its exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_helpers.h"
#include "foundation/temp_folder.h"
#include "tools/lib/engine_cfg.h"

namespace {

std::string BuildDir() {
  const char* dir = getenv("BRIVAN_BUILD_DIR");
  return dir ? dir : ".";
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A private Xvfb, so that no other test's window can take the keyboard focus.
class PrivateDisplay {
public:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    size_t got = 0;
    while (got < sizeof number - 1) {
      const ssize_t n = read(fds[0], number + got, 1);
      if (n <= 0 || number[got] == '\n') break;
      ++got;
    }
    close(fds[0]);
    number[got] = 0;
    if (got > 0) name_ = std::string(":") + number;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

private:
  pid_t pid_ = -1;
  std::string name_;
};

// A 24-bit TGA screenshot, rows stored bottom first.
struct Shot {
  int width = 0, height = 0;
  std::string bytes;
  bool ok() const { return bytes.size() >= 18 && bytes.size() == 18u + static_cast<size_t>(width) * height * 3u; }
  // RGB at (x, row from the top) summed, and one channel.
  int At(int x, int fromTop, int channel) const {
    const size_t at = 18 + (static_cast<size_t>(height - 1 - fromTop) * width + x) * 3;
    return static_cast<unsigned char>(bytes[at + 2 - channel]);
  }
  int Sum(int x, int fromTop) const { return At(x, fromTop, 0) + At(x, fromTop, 1) + At(x, fromTop, 2); }
  int Lit(int x0, int y0, int x1, int y1, int threshold) const {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += Sum(x, y) > threshold ? 1 : 0;
    return lit;
  }
  // Pixels near an RGB colour: the HUD's texts in their own colours, which no level texture has.
  int Near(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const {
    int near = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        near += abs(At(x, y, 0) - r) <= tolerance && abs(At(x, y, 1) - g) <= tolerance &&
                        abs(At(x, y, 2) - b) <= tolerance
                    ? 1
                    : 0;
      }
    return near;
  }
  int White(int x0, int y0, int x1, int y1) const { return Near(x0, y0, x1, y1, 255, 255, 255, 20); }
  int Red(int x0, int y0, int x1, int y1) const {
    int red = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) red += At(x, y, 0) > 180 && At(x, y, 1) < 60 && At(x, y, 2) < 60 ? 1 : 0;
    return red;
  }
};

Shot ReadShot(const std::string& path) {
  Shot shot;
  shot.bytes = ReadText(path);
  if (shot.bytes.size() < 18) return shot;
  shot.width = static_cast<unsigned char>(shot.bytes[12]) | static_cast<unsigned char>(shot.bytes[13]) << 8;
  shot.height = static_cast<unsigned char>(shot.bytes[14]) | static_cast<unsigned char>(shot.bytes[15]) << 8;
  return shot;
}

class GameE2e : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << "no Xvfb";
    const std::string command = BuildDir() + "/brivan_content " + folder_.path() + " > " + folder_.path() +
                                "/content.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << ReadText(folder_.path() + "/content.txt");
  }
  void TearDown() override {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string Base(const std::string& path) const { return folder_.path() + "/base/" + path; }
  std::string Log() const { return ReadText(Base("engine.log")); }
  std::string Err() const { return ReadText(folder_.path() + "/stderr.txt"); }

  void Settings(bool menuRun, bool debugPrint) {
    EngineCfgValues values;
    values.menuRun = menuRun;
    values.debugPrint = debugPrint;
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
  }

  void Start() {
    const std::string program = BuildDir() + "/Brivan";
    const std::string err = folder_.path() + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder_.path().c_str()) != 0) _exit(127);
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
      setenv("DISPLAY", display_.name().c_str(), 1);
      setenv("BRIVAN_HEADLESS", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(program.c_str(), "Brivan", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return Reap() || Log().find("Render frames->OK") != std::string::npos; }, 30))
        << Log();
    ASSERT_FALSE(ended_) << "Brivan ended early\n" << Log() << Err();
    const std::string ids = Run("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) +
                                " --name '^Brivan$'");
    window_ = ids.substr(0, ids.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no window";
    Run("xdotool windowfocus --sync " + window_);
    Sleep(300);
  }

  bool Reap() {
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  std::string Run(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_.name() + " " + command + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
  }

  // A key held long enough for the game to poll it on a few passes.
  void Press(const std::string& key, int holdMs = 150) {
    Run("xdotool keydown " + key);
    Sleep(holdMs);
    Run("xdotool keyup " + key);
    Sleep(100);
  }

  // The next screenshot of F11, read once it is complete.
  Shot Screenshot() {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    const std::string path = Base(name);
    Press("F11");
    EXPECT_TRUE(WaitFor([&] { return Log().find(std::string("Wrote Screenshot: base/") + name) != std::string::npos; },
                        10))
        << Log();
    Shot shot = ReadShot(path);
    EXPECT_TRUE(shot.ok()) << path;
    EXPECT_EQ(shot.width, 1024);
    return shot;
  }

  // The loading screen has handed over to the game: the log says which level runs. The
  // loading takes 151 drawn passes, which a loaded machine may take seconds to draw.
  void WaitForGame() {
    ASSERT_TRUE(WaitFor([&] { return Reap() || Log().find("-==[ Game running at ") != std::string::npos; }, 90))
        << Log();
    ASSERT_FALSE(ended_) << Log() << Err();
    Sleep(500);  // a few game passes
  }

  // Escape ends the program with status 0 through the normal shutdown.
  void QuitWithEscape() {
    Press("Escape", 250);
    ASSERT_TRUE(WaitFor([&] { return Reap(); }, 20)) << Log();
    EXPECT_TRUE(WIFEXITED(status_));
    EXPECT_EQ(WEXITSTATUS(status_), 0) << Err();
    EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
  }

  PrivateDisplay display_;
  TempFolder folder_{false};
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int shots_ = 0;
  std::string window_;
};

// The level is on the screen: most of the picture is lit, in many colours (walls, floor,
// ceiling), and nothing of the menu's picture is left.
void ExpectLevelDrawn(const Shot& game) {
  int lit = 0, samples = 0;
  std::set<int> colours;
  for (int y = 20; y < 760; y += 24)
    for (int x = 16; x < 1024; x += 32) {
      ++samples;
      if (game.Sum(x, y) > 90) ++lit;
      colours.insert((game.At(x, y, 0) / 32) * 64 + (game.At(x, y, 1) / 32) * 8 + game.At(x, y, 2) / 32);
    }
  EXPECT_GT(lit * 10, samples * 7) << "the level fills the view";
  EXPECT_GE(colours.size(), 8u) << "walls, floor and ceiling";
}

void ExpectMenuGone(const Shot& game, const Shot& menu) {
  int changed = 0;
  for (int y = 80; y < 200; y += 4)
    for (int x = 200; x < 820; x += 4) changed += game.Sum(x, y) != menu.Sum(x, y) ? 1 : 0;
  EXPECT_GT(changed, 2000) << "the menu's picture is gone";
}

}  // namespace

TEST_F(GameE2e, TheMenuListsTheMissionsAndAClickStartsOne) {
  Settings(true, false);
  Start();
  const Shot menu = Screenshot();
  // "hall.lvl" and "test.lvl" buttons at y 350 and 380, Credits at 440, Exit at 470.
  for (int y : {362, 392, 452, 482}) {
    EXPECT_GT(menu.At(512, y, 2), menu.At(700, y, 2) + 60) << "a blue button at y " << y;
  }
  EXPECT_LT(menu.Sum(512, 422), 60) << "the empty slot between the missions and Credits";
  EXPECT_GT(menu.Lit(0, 0, 200, 14, 300), 20) << "the mouse position text";

  Run("xdotool mousemove --window " + window_ + " 512 392");
  Sleep(300);
  Run("xdotool mousedown 1");
  Sleep(200);
  Run("xdotool mouseup 1");
  WaitForGame();
  EXPECT_NE(Log().find("-==[ Incarc acum: base/missions/test.lvl\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("-==[ LVL map has: "), std::string::npos);
  const Shot game = Screenshot();
  ExpectMenuGone(game, menu);
  ExpectLevelDrawn(game);
  EXPECT_GT(game.White(0, 0, 100, 18), 10) << "the frame rate in white at the top left";

  Press("Pause");
  Sleep(400);
  const Shot paused = Screenshot();
  EXPECT_GT(paused.Red(400, 350, 720, 410), 200) << "\"Jocul Oprit!\"";
  EXPECT_EQ(paused.Red(0, 0, 380, 340), 0);
  Press("Pause");
  Sleep(400);
  const Shot running = Screenshot();
  EXPECT_EQ(running.Red(400, 350, 720, 410), 0) << "the notice is gone";

  QuitWithEscape();
}

TEST_F(GameE2e, WithoutTheMenuTheTestMissionStartsAtOnce) {
  Settings(false, false);
  Start();
  WaitForGame();
  EXPECT_NE(Log().find("-==[ Incarc acum: base/missions/test.lvl\n"), std::string::npos) << Log();
  const Shot game = Screenshot();
  ExpectLevelDrawn(game);
  EXPECT_GT(game.White(0, 0, 100, 18), 10) << "the frame rate in white at the top left";
  EXPECT_EQ(game.Near(880, 0, 1024, 18, 61, 172, 255, 25), 0) << "no debug overlay: its frame rate";
  EXPECT_EQ(game.Near(0, 40, 200, 120, 193, 245, 255, 25), 0) << "no debug overlay: the camera position";
  QuitWithEscape();
}

TEST_F(GameE2e, DebugPrintDrawsTheOverlay) {
  Settings(false, true);
  Start();
  WaitForGame();
  const Shot game = Screenshot();
  ExpectLevelDrawn(game);
  EXPECT_GT(game.Near(880, 0, 1024, 18, 61, 172, 255, 25), 10) << "the frame rate at the top right";
  EXPECT_EQ(game.White(0, 0, 100, 18), 0) << "not the plain one at the top left";
  EXPECT_GT(game.Near(0, 58, 150, 118, 193, 245, 255, 25), 40) << "the camera position";
  EXPECT_GT(game.Near(0, 138, 150, 198, 255, 235, 193, 25), 40) << "the view point";
  EXPECT_GT(game.Near(0, 218, 250, 296, 193, 245, 255, 25), 40) << "the counters";
  EXPECT_GT(game.Near(860, 698, 1024, 738, 193, 245, 255, 25), 40) << "the delta time and the run time";
  EXPECT_GT(game.White(500, 372, 524, 396), 4) << "the crosshair";
  QuitWithEscape();
}

TEST_F(GameE2e, CreditsComeAndGoAndExitEndsTheProgram) {
  Settings(true, false);
  Start();
  // A quick click: held on, the Credits button flips every 100 units (a fifteenth of a second).
  auto click = [&](int x, int y) {
    Run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    Sleep(300);
    Run("xdotool click 1");
    Sleep(500);
  };
  click(512, 452);  // Credits
  const Shot credits = Screenshot();
  EXPECT_GT(credits.White(200, 150, 900, 170), 30) << "the first credits line";
  EXPECT_LT(credits.At(512, 362, 2), 60) << "no mission buttons";
  EXPECT_LT(credits.At(512, 482, 2), 60) << "no Exit button";
  click(512, 452);  // "<-- Back"
  const Shot menu = Screenshot();
  EXPECT_EQ(menu.White(200, 150, 900, 170), 0) << "the credits are gone";
  EXPECT_GT(menu.At(512, 362, 2), 100) << "the mission buttons are back";

  click(512, 482);  // Exit
  ASSERT_TRUE(WaitFor([&] { return Reap(); }, 20)) << Log();
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0) << Err();
  EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
  EXPECT_EQ(Log().find("Game running"), std::string::npos) << "no mission started";
}

TEST_F(GameE2e, EscapeInTheMenuQuits) {
  Settings(true, false);
  Start();
  QuitWithEscape();
  EXPECT_EQ(Log().find("Game running"), std::string::npos);
}
