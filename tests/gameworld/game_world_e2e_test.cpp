// The game world end to end: the real Brivan, started without the menu on a generated base/
// tree, on the X server the test runner gives it alone. A mission in thick green fog shows as
// green on its screenshot and keeps running while the gun fires; without its mission file the
// program ends by itself with status 0 and says why in its log.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/gameworld/gameworld_support.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/mission_writer.h"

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

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

class GameWorldE2e : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "the runner gives end-to-end tests a display";
    ASSERT_TRUE(folder_.ok());
    const std::string command =
        BuildDir() + "/brivan_content " + folder_.path() + " > " + folder_.path() + "/content.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << ReadText(folder_.path() + "/content.txt");
    EngineCfgValues values;
    values.menuRun = false;  // straight into the mission "test"
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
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
      setenv("BRIVAN_HEADLESS", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(program.c_str(), "Brivan", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid_, 0);
  }

  bool Reap() {
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  // Waits until the game runs, then gives the window the focus so that it reads the input.
  void WaitForGame() {
    ASSERT_TRUE(WaitFor([&] { return Reap() || Log().find("Game running") != std::string::npos; }, 60)) << Log();
    ASSERT_FALSE(ended_) << "Brivan ended early\n" << Log();
    const std::string ids =
        Shell("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) + " --name '^Brivan$'");
    const std::string window = ids.substr(0, ids.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window";
    Shell("xdotool windowfocus --sync " + window);
    Sleep(500);
  }

  void Press(const std::string& key) {
    Shell("xdotool keydown " + key);
    Sleep(150);
    Shell("xdotool keyup " + key);
    Sleep(100);
  }

  // Pixels of a 24-bit TGA screenshot whose green stands clearly above red and blue.
  static double GreenShare(const std::string& bytes) {
    if (bytes.size() < 18) return 0.0;
    const int width = static_cast<unsigned char>(bytes[12]) | static_cast<unsigned char>(bytes[13]) << 8;
    const int height = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
    if (bytes.size() != 18u + static_cast<size_t>(width) * height * 3u || width == 0 || height == 0) return 0.0;
    size_t green = 0;
    for (size_t at = 18; at + 2 < bytes.size(); at += 3) {
      const int b = static_cast<unsigned char>(bytes[at]);
      const int g = static_cast<unsigned char>(bytes[at + 1]);
      const int r = static_cast<unsigned char>(bytes[at + 2]);
      if (g > 150 && r < 90 && b < 90) ++green;
    }
    return static_cast<double>(green) / (static_cast<double>(width) * height);
  }

  // Mean absolute difference per channel between two screenshots over the square of side
  // 2 x half around (cx, cy) (cy counted from the top); -1 when the files do not fit.
  static double Change(const std::string& one, const std::string& two, int cx, int cy, int half) {
    if (one.size() < 18 || one.size() != two.size()) return -1.0;
    const int width = static_cast<unsigned char>(one[12]) | static_cast<unsigned char>(one[13]) << 8;
    const int height = static_cast<unsigned char>(one[14]) | static_cast<unsigned char>(one[15]) << 8;
    if (one.size() != 18u + static_cast<size_t>(width) * height * 3u) return -1.0;
    double sum = 0.0;
    for (int y = cy - half; y < cy + half; ++y) {
      for (int x = cx - half; x < cx + half; ++x) {
        const size_t at = 18 + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        for (int c = 0; c < 3; ++c)
          sum += std::abs(static_cast<unsigned char>(one[at + c]) - static_cast<unsigned char>(two[at + c]));
      }
    }
    return sum / (3.0 * 4.0 * half * half);
  }

  void Screenshot(int number) {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", number);
    Press("F11");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Base(name)); }, 10)) << Log();
    Sleep(300);
  }

  GameWorldFolder folder_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

TEST_F(GameWorldE2e, AFoggedMissionIsDrawnInItsFogAndTheGunFires) {
  MissionFileSettings fogged = DemoTestMission();
  fogged.fog = 1;
  fogged.fogDensity = 60.0f;  // a GL density of 0.06: everything past a few dozen units is fog
  fogged.fogColour[0] = 0.0f;
  fogged.fogColour[1] = 1.0f;
  fogged.fogColour[2] = 0.0f;
  ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), fogged));
  Start();
  WaitForGame();

  Screenshot(0);
  const double share = GreenShare(ReadText(Base("screenshot/shot0000.tga")));
  EXPECT_GT(share, 0.6) << "the level is drawn in the mission's green fog";

  // The left button held for two seconds fires a few shots; the game goes on running.
  Shell("xdotool mousedown 1");
  Sleep(2000);
  Shell("xdotool mouseup 1");
  Sleep(500);
  EXPECT_FALSE(Reap()) << Log();

  kill(pid_, SIGTERM);  // the window's close box
  ASSERT_TRUE(WaitFor([&] { return Reap(); }, 30));
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
  EXPECT_NE(Log().find("Engine shutdown"), std::string::npos) << Log();
}

TEST_F(GameWorldE2e, ShotsLeaveAnImpactWhereTheViewMeetsTheWall) {
  // A light red fog: the wall in front (about 400 units away) keeps most of its own colour,
  // and the impact image, drawn with fog on, shows on it.
  MissionFileSettings fogged = DemoTestMission();
  fogged.fog = 1;
  fogged.fogDensity = 1.0f;
  fogged.fogColour[0] = 1.0f;
  fogged.fogColour[1] = 0.0f;
  fogged.fogColour[2] = 0.0f;
  ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), fogged));
  Start();
  WaitForGame();
  Screenshot(0);
  Shell("xdotool mousedown 1");
  Sleep(1200);
  Shell("xdotool mouseup 1");
  Sleep(1500);  // the shots fly about 560 units a second
  Screenshot(1);
  const std::string before = ReadText(Base("screenshot/shot0000.tga"));
  const std::string after = ReadText(Base("screenshot/shot0001.tga"));
  // The impact lies on the wall near the middle of the picture (the eye the view is drawn
  // from need not be the point the shot is traced from): the most changed 8 x 8 patch there.
  double centre = 0.0;
  for (int y = 304; y <= 464; y += 4)
    for (int x = 432; x <= 592; x += 4) centre = std::max(centre, Change(before, after, x, y, 4));
  const double beside = Change(before, after, 850, 300, 4);  // the near pillar, far from it
  EXPECT_GT(centre, 20.0) << "the impact shows on the wall the shots hit";
  EXPECT_LT(beside, 3.0) << "and only there";
  kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return Reap(); }, 30));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
}

TEST_F(GameWorldE2e, WithoutItsMissionFileTheProgramEndsWithStatusZero) {
  std::filesystem::remove(Base("missions/test.cnt"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Reap(); }, 60)) << "still running\n" << Log();
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_EQ(WEXITSTATUS(status_), 0);
  const std::string log = Log();
  const size_t missing = log.find("Mission file not found!");
  const size_t noStart = log.find("No Startpoint in map! (info_player_deathmatch not found!)");
  const size_t line = log.find("-==[ info_player_deathmatch missing! at ");
  const size_t shutdown = log.find("-==[ Engine shutdown at ");
  ASSERT_NE(missing, std::string::npos) << log;
  ASSERT_NE(noStart, std::string::npos) << log;
  ASSERT_NE(line, std::string::npos) << log;
  ASSERT_NE(shutdown, std::string::npos) << log;
  EXPECT_LT(missing, noStart);
  EXPECT_LT(noStart, line);
  EXPECT_LT(line, shutdown);
  EXPECT_EQ(log.find("Game running"), std::string::npos);
}

}  // namespace
