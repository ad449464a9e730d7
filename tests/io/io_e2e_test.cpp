// The real Brivan on a generated base/ tree, on an X server of its own (so that no other
// test's window can take the keyboard focus), driven with real key presses through xdotool:
// the console opens on its key, runs typed commands, and F11 writes a screenshot of the frame.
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
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_helpers.h"
#include "foundation/temp_folder.h"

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

// A private Xvfb; DISPLAY names it for everything this test starts.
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

class BrivanE2e : public ::testing::Test {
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
    ASSERT_FALSE(ended_) << "Brivan ended early\n" << Log() << ReadText(err);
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

  // A key held long enough for the game to poll it on a few passes, as a person presses it.
  void Press(const std::string& key, int holdMs = 150) {
    Run("xdotool keydown " + key);
    Sleep(holdMs);
    Run("xdotool keyup " + key);
    Sleep(100);
  }
  // Typed keys reach the text entry as window messages, one per pass, while Enter is read
  // from the held-key state: give the queue time to drain before pressing Enter. The menu
  // draws a full-screen picture on every pass, which a busy machine's software renderer may
  // take tens of milliseconds over, so the wait grows with the text.
  void Type(const std::string& text) {
    Run("xdotool type --delay 60 '" + text + "'");
    Sleep(1200 + 250 * static_cast<int>(text.size()));
  }

  PrivateDisplay display_;
  TempFolder folder_{false};
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  std::string window_;
};

// RGB of the pixel at (x, row from the top) of a 24-bit TGA stored bottom row first.
struct Tga {
  int width = 0, height = 0;
  std::string bytes;
  bool ok() const { return bytes.size() >= 18 && bytes.size() == 18u + static_cast<size_t>(width) * height * 3u; }
  void Pixel(int x, int fromTop, int rgb[3]) const {
    const size_t at = 18 + (static_cast<size_t>(height - 1 - fromTop) * width + x) * 3;
    rgb[0] = static_cast<unsigned char>(bytes[at + 2]);
    rgb[1] = static_cast<unsigned char>(bytes[at + 1]);
    rgb[2] = static_cast<unsigned char>(bytes[at + 0]);
  }
};

Tga ReadTga(const std::string& path) {
  Tga tga;
  tga.bytes = ReadText(path);
  if (tga.bytes.size() < 18) return tga;
  tga.width = static_cast<unsigned char>(tga.bytes[12]) | static_cast<unsigned char>(tga.bytes[13]) << 8;
  tga.height = static_cast<unsigned char>(tga.bytes[14]) | static_cast<unsigned char>(tga.bytes[15]) << 8;
  return tga;
}

}  // namespace

TEST_F(BrivanE2e, ConsoleRunsTypedCommandsAndF11WritesTheFrame) {
  Start();
  Press("grave");  // the console key
  Sleep(800);      // the panel slides down in about a third of a second
  Type("condump dump");
  Press("Return", 250);
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Base("dump.txt")); }, 10)) << Log();
  Sleep(200);
  const std::string dump = ReadText(Base("dump.txt"));
  EXPECT_NE(dump.find("Window initialized->OK\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Init OpenGL->OK\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Render frames->OK\n"), std::string::npos) << "the newest line is not dumped";
  EXPECT_NE(Log().find("wrote dump file to base/dump.txt"), std::string::npos);

  Press("F11");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Base("screenshot/shot0000.tga")); }, 10)) << Log();
  Sleep(300);
  EXPECT_NE(Log().find("Wrote Screenshot: base/screenshot/shot0000.tga"), std::string::npos);
  const Tga shot = ReadTga(Base("screenshot/shot0000.tga"));
  ASSERT_TRUE(shot.ok()) << shot.bytes.size();
  EXPECT_EQ(shot.width, 1024);
  // The frame as shown: the console's blue panel at the top, its red edge a little past 400
  // units down (the slide stops on the first pass beyond 400), the menu's black below.
  int rgb[3];
  shot.Pixel(700, 150, rgb);
  EXPECT_GT(rgb[2], 40) << "panel: " << rgb[0] << "," << rgb[1] << "," << rgb[2];
  EXPECT_GT(rgb[2], rgb[0]);
  int edge = -1;
  for (int row = 380; row < 700 && edge < 0; ++row) {
    shot.Pixel(700, row, rgb);
    if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60) edge = row;
  }
  ASSERT_GE(edge, 398) << "the red edge under the panel";
  shot.Pixel(700, edge + 10, rgb);
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 30) << "below the panel";
  shot.Pixel(700, 740, rgb);
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 30);

  Type("quit");
  Run("xdotool key Return");  // a quick tap: pressed and released between two frames

  ASSERT_TRUE(WaitFor([&] { return Reap(); }, 20)) << Log();
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
  EXPECT_NE(Log().find("Shutting Down!"), std::string::npos);
  EXPECT_NE(Log().find("Engine shutdown->OK"), std::string::npos);
}

TEST_F(BrivanE2e, AMissingFontIsReportedAndEndsWithAFailure) {
  std::filesystem::remove(Base("menu/font.fnt"));
  const std::string program = BuildDir() + "/Brivan";
  const std::string command = "cd " + folder_.path() + " && DISPLAY=" + display_.name() +
                              " BRIVAN_HEADLESS=1 SDL_AUDIODRIVER=dummy timeout 60 " + program +
                              " > out.txt 2> err.txt; echo $? > status.txt";
  ASSERT_EQ(system(command.c_str()), 0);
  EXPECT_EQ(ReadText(folder_.path() + "/status.txt"), "1\n") << "a failure, not an abort";
  const std::string err = ReadText(folder_.path() + "/err.txt");
  EXPECT_NE(err.find("FT_New_Face failed (there is probably a problem with your font file)"), std::string::npos)
      << err;
  EXPECT_NE(Log().find("FT_New_Face failed"), std::string::npos) << Log();
}
