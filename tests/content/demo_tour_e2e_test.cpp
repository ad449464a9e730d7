// The demo end to end: the real Brivan on the content builder's demo tree, on an X server of
// its own, driven through xdotool. It takes the pictures the README shows (the menu, the first
// view of each mission, the console), checks that each shows what it should, and writes them
// halved, as PNG, into the build folder's "pictures" folder (tools/setup.sh pictures copies
// them to docs/). Then it walks each mission from its start for ten seconds with keys and
// mouse turns and checks, on the debug overlay, that the player still stands on the floor.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/brivan_process.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/png_writer.h"

namespace {

using e2e::Sleep;
using e2e::WaitFor;

struct Shot : e2e::Tga {
  using Test = std::function<bool(int r, int g, int b)>;
  int Count(int x0, int y0, int x1, int y1, const Test& test) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += test(At(x, y, 0), At(x, y, 1), At(x, y, 2)) ? 1 : 0;
    return count;
  }
  double Mean(int x0, int y0, int x1, int y1, int channel) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += At(x, y, channel);
    return sum / ((x1 - x0) * (y1 - y0));
  }
  // Colours told apart in steps of 32 per channel, over every fourth pixel.
  size_t Colours() const {
    std::set<int> seen;
    for (int y = 0; y < height; y += 4)
      for (int x = 0; x < width; x += 4)
        seen.insert((At(x, y, 0) / 32) * 64 + (At(x, y, 1) / 32) * 8 + At(x, y, 2) / 32);
    return seen.size();
  }
};

bool Fire(int r, int g, int b) { return r > 230 && g > 160 && b < 200; }
bool Gold(int r, int g, int b) { return r > 150 && g > 100 && b < 90 && r > g; }
bool OverlayText(int r, int g, int b) { return abs(r - 193) < 30 && abs(g - 245) < 30 && abs(b - 255) < 30; }

// The picture for the documentation: each 2 x 2 block averaged, rows top first, channels cut
// to 5, 6 and 5 bits (their top bits repeated below) so that the files stay small.
bool SavePicture(const Shot& shot, const std::string& name) {
  const int w = shot.width / 2, h = shot.height / 2;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(w) * h * 3);
  const int bits[3] = {5, 6, 5};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = (shot.At(2 * x, 2 * y, c) + shot.At(2 * x + 1, 2 * y, c) + shot.At(2 * x, 2 * y + 1, c) +
                       shot.At(2 * x + 1, 2 * y + 1, c) + 2) /
                      4;
        const int top = v >> (8 - bits[c]);
        rgb.push_back(static_cast<uint8_t>((top << (8 - bits[c])) | (top >> (2 * bits[c] - 8))));
      }
  const std::string folder = e2e::BuildDir() + "/pictures";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return WritePng(folder + "/" + name + ".png", w, h, rgb.data());
}

// One step of a walk: a key held for ms, or (with no key) a mouse turn of dx, dy pixels.
struct WalkStep {
  const char* key;
  int ms;
  int dx;
  int dy = 0;
};

class DemoTour : public e2e::DemoTreeTest {
protected:
  void Settings(bool menuRun, bool debugPrint) {
    EngineCfgValues values;
    values.menuRun = menuRun;
    values.debugPrint = debugPrint;
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
  }

  // The menu reads the button as held at once but the pointer from its window messages, one a
  // pass: the click waits until a shot pressed after the move is written, which is once every
  // message before it has been taken, or a busy machine could make it land where the pointer was.
  void Click(int x, int y) {
    Run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    Screenshot();
    Run("xdotool mousedown 1");
    Sleep(200);
    Run("xdotool mouseup 1");
  }

  // The game has taken over from the loading screen; then a few seconds for the fires and
  // smoke to rise.
  void WaitForGame() {
    ASSERT_TRUE(WaitFor(
        [&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running\n") != std::string::npos; }, 90))
        << Log();
    ASSERT_FALSE(brivan_.ended()) << Log() << brivan_.Err();
    Sleep(2500);
  }

  Shot Screenshot() {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    Press("F11");
    // A heavily loaded machine may take long over a pass.
    EXPECT_TRUE(
        WaitFor([&] { return Log().find(std::string("Wrote Screenshot: base/") + name) != std::string::npos; }, 30))
        << Log();
    Shot shot;
    static_cast<e2e::Tga&>(shot) = e2e::ReadTga(Base(name));
    EXPECT_TRUE(shot.ok()) << name;
    EXPECT_EQ(shot.width, 1024);
    return shot;
  }

  // Pictures until one shows what done() looks for, or the time is up; the last one taken.
  Shot ShotWhen(const std::function<bool(const Shot&)>& done, double seconds) {
    return e2e::TakeUntil<Shot>([&] { return Screenshot(); }, done, seconds);
  }

  // Both missions load every surface's image: no texture falls back to the not-found image
  // and no file is refused.
  void ExpectCleanLoad() {
    const std::string log = Log();
    EXPECT_EQ(log.find("notfound"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  }

  void Walk(const std::vector<WalkStep>& steps) const {
    for (const WalkStep& step : steps) {
      if (step.key) {
        Press(step.key, step.ms);
        continue;
      }
      // A turn in small moves, as a hand makes it; the game brings the pointer back each pass.
      const int parts = std::max(1, std::max(std::abs(step.dx), std::abs(step.dy)) / 40);
      for (int i = 0; i < parts; ++i) {
        Run("xdotool mousemove_relative -- " + std::to_string(step.dx / parts) + " " + std::to_string(step.dy / parts));
        Sleep(40);
      }
    }
  }

  void Quit() {
    Press("Escape", 250);
    ASSERT_TRUE(brivan_.WaitForExit(60)) << Log();
    EXPECT_TRUE(WIFEXITED(brivan_.status()));
    EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
  }

  int shots_ = 0;
};

TEST_F(DemoTour, PicturesOfTheMenuTheHallAndTheConsole) {
  Settings(true, false);
  Start();
  Sleep(700);
  const Shot menu = Screenshot();
  EXPECT_GT(menu.Count(300, 30, 730, 110, [](int r, int, int b) { return b > 150 && b > r + 50; }), 2000)
      << "the blue title";
  EXPECT_GT(menu.At(512, 362, 2), menu.At(700, 362, 2) + 60) << "the first mission's button";
  EXPECT_LT(menu.Mean(100, 560, 300, 700, 0) + menu.Mean(100, 560, 300, 700, 1), 60) << "a dark field";
  EXPECT_TRUE(SavePicture(menu, "menu"));

  Click(512, 362);  // "hall.lvl"
  WaitForGame();
  EXPECT_NE(Log().find("Incarc acum: base/missions/hall.lvl"), std::string::npos) << Log();
  ExpectCleanLoad();
  const Shot hall = Screenshot();
  EXPECT_GT(hall.Mean(200, 660, 824, 768, 0), hall.Mean(200, 660, 824, 768, 2) + 20) << "a warm tiled floor";
  EXPECT_GT(hall.Count(0, 0, 1024, 768, Fire), 30) << "braziers burning";
  EXPECT_GT(hall.Count(0, 384, 1024, 768, Gold), 40) << "a trail of coins";
  // Down the hall the fog swallows the far end: a dim, greyish patch in the middle.
  const double red = hall.Mean(480, 300, 560, 360, 0), blue = hall.Mean(480, 300, 560, 360, 2);
  EXPECT_LT(std::abs(red - blue), 50) << "fog grey";
  EXPECT_GT(hall.Colours(), 40u) << "many materials, not one flat colour";
  EXPECT_TRUE(SavePicture(hall, "hall"));

  // The console key, once: the console slides down over a few passes, which a loaded machine
  // may take seconds to draw, so pictures are taken until its red edge is across the screen.
  auto redEdge = [](const Shot& shot) {
    return shot.Count(0, 0, 1024, 768, [](int r, int g, int b) { return r > 180 && g < 60 && b < 60; });
  };
  auto greenLines = [](const Shot& shot) {
    return shot.Count(0, 0, 420, 768, [](int r, int g, int b) { return g > 150 && r < 140 && b < 140; });
  };
  ASSERT_FALSE(brivan_.FocusWindow().empty());
  Press("grave", 250);
  const Shot console = ShotWhen([&](const Shot& shot) { return redEdge(shot) > 900 && greenLines(shot) > 200; }, 60);
  EXPECT_GT(redEdge(console), 900) << "the console's red edge across the screen";
  EXPECT_GT(greenLines(console), 200) << "its green lines of the level load";
  EXPECT_TRUE(SavePicture(console, "console"));
  Press("grave");
  Quit();
}

TEST_F(DemoTour, TheTestMissionOpensOnItsFireGorkAndCoinsAndLeadsUpstairs) {
  Settings(false, false);
  Start();
  WaitForGame();
  ExpectCleanLoad();
  const Shot test = Screenshot();
  EXPECT_GT(test.Count(420, 360, 640, 480, Fire), 40) << "the fire on its hearth";
  EXPECT_GT(test.Count(220, 330, 360, 470, [](int r, int g, int b) { return g > r + 10 && g > b + 10 && g < 200; }), 30)
      << "the gork's green skin";
  EXPECT_GT(test.Count(560, 400, 900, 640, Gold), 100) << "coins on the floor";
  EXPECT_GT(test.Mean(0, 0, 1024, 60, 0), test.Mean(0, 0, 1024, 60, 2) + 20) << "a wooden ceiling";
  EXPECT_GT(test.Mean(0, 680, 1024, 768, 0), test.Mean(0, 680, 1024, 768, 2) + 20) << "a clay floor";
  EXPECT_GT(test.Count(0, 140, 40, 290, [](int r, int g, int b) { return r + g + b > 650; }), 1500)
      << "the cold window on the left";
  EXPECT_GT(test.Colours(), 40u);
  EXPECT_TRUE(SavePicture(test, "test"));

  // Up the stairs under the arch, looking into the tall room: the lava's glow on the plaster,
  // the light panel, the skylight's shaft and the wavy floor.
  Walk({{nullptr, 0, 60}, {"Up", 3000, 0}, {nullptr, 0, 0, -150}});
  Sleep(800);
  const Shot rooms = Screenshot();
  EXPECT_GT(rooms.Count(0, 0, 1024, 768, [](int r, int g, int b) { return r + g + b > 700; }), 1000) << "a light panel";
  EXPECT_GT(rooms.Count(0, 0, 1024, 768, [](int r, int g, int) { return r > 120 && r > g + 50; }), 3000)
      << "a warm glow";
  EXPECT_GT(rooms.Colours(), 30u);
  EXPECT_TRUE(SavePicture(rooms, "rooms"));
  Quit();
}

// The debug overlay's "yPos" line: its text pixels. The same text at the end of a walk as at
// its start says the player stands at the floor's height; a fall out of the level would show
// another number.
std::vector<bool> HeightText(const Shot& shot) {
  std::vector<bool> text;
  for (int y = 76; y < 97; ++y)
    for (int x = 0; x < 200; ++x) text.push_back(OverlayText(shot.At(x, y, 0), shot.At(x, y, 1), shot.At(x, y, 2)));
  return text;
}

TEST_F(DemoTour, WalkingEachMissionForTenSecondsKeepsThePlayerInside) {
  struct Tour {
    const char* mission;
    bool fromMenu;
    std::vector<WalkStep> steps;
  };
  // About ten seconds each: keys held, strafes and mouse turns, into walls and pillars.
  const std::vector<Tour> tours = {
      {"test.lvl",
       false,
       {{"Up", 900, 0},
        {nullptr, 0, -900},
        {"Up", 1200, 0},
        {nullptr, 0, -700},
        {"Up", 1500, 0},
        {"d", 800, 0},
        {"Down", 900, 0},
        {nullptr, 0, 500},
        {"Up", 1000, 0},
        {"a", 800, 0},
        {"Left", 700, 0},
        {"Up", 600, 0}}},
      {"hall.lvl",
       true,
       {{"Up", 2000, 0},
        {nullptr, 0, 500},
        {"Up", 1500, 0},
        {nullptr, 0, -1000},
        {"Up", 2000, 0},
        {"Down", 900, 0},
        {"a", 1000, 0},
        {nullptr, 0, 300},
        {"Up", 1200, 0},
        {"Right", 600, 0}}},
  };
  for (const Tour& tour : tours) {
    SCOPED_TRACE(tour.mission);
    Settings(tour.fromMenu, true);
    Start();
    if (tour.fromMenu) Click(512, 362);
    WaitForGame();
    const Shot before = Screenshot();
    const std::vector<bool> start = HeightText(before);
    int textPixels = 0;
    for (bool on : start) textPixels += on ? 1 : 0;
    ASSERT_GT(textPixels, 50) << "the overlay's position lines";

    Walk(tour.steps);
    Sleep(1500);  // a fall would go on meanwhile
    const Shot after = Screenshot();
    const std::vector<bool> end = HeightText(after);
    int differing = 0;
    for (size_t i = 0; i < start.size(); ++i) differing += start[i] != end[i] ? 1 : 0;
    EXPECT_LT(differing * 10, textPixels) << "the height on the overlay changed: the player left the floor";
    EXPECT_GT(after.Colours(), 20u) << "the level, not the sky around it";
    EXPECT_NE(after.bytes, before.bytes) << "the walk moved the view";
    Quit();
  }
}

}  // namespace
