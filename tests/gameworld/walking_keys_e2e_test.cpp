// Keys pressed while walking, end to end: the real Brivan, started without the menu on a
// generated base/ tree with the debug overlay on, on the X server the test runner gives it
// alone, the player walking with W held down (xdotool keydown). Every walking pass runs the
// footstep test; the keys pressed meanwhile each do their own thing: Pause stops the picture
// while W is still held, F4 and F5 change the camera mode that the overlay names, Tab draws
// the level in lines. Each key's effect is seen on F11 screenshots. F4, F5 and Tab flip once
// a press, however long the key is held.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/engine_cfg.h"

namespace {

using e2e::Shell;
using e2e::Sleep;
using e2e::Tga;
using e2e::WaitFor;

using Clock = std::chrono::steady_clock;

constexpr int kTries = 10;
constexpr double kKeyWait = 10;  // seconds (times the wait scale) for a pressed key to show
// The footsteps fall every 550 timer units, about 0.4 s: each try presses its keys this much
// later after the walk was seen than the try before, so that the tries spread over the cycle,
// right after a footstep included.
constexpr int kPhaseStepMs = 40;
// A toggle key pressed as a person presses it. How long it is really held is up to the
// machine (a loaded one starts the xdotool that lets go late): the toggles flip on the press,
// so it does not matter.
constexpr int kTapMs = 150;

// What the screenshots show, in the window's pixels (1024 x 768, the virtual screen's own).
// "Jocul Oprit!", the pause notice: red letters across the middle.
bool PauseNoticeShown(const Tga& shot) {
  int red = 0;
  for (int y = 330; y < 410; ++y)
    for (int x = 380; x < 700; ++x)
      if (shot.At(x, y, 0) > 180 && shot.At(x, y, 1) < 60 && shot.At(x, y, 2) < 60) ++red;
  return red > 300;
}

// The overlay's lines of the camera's position and the level behind them differ: the camera
// moved between the two pictures.
bool PositionChanged(const Tga& one, const Tga& two) {
  for (int y = 55; y < 125; ++y)
    for (int x = 0; x < 260; ++x)
      for (int c = 0; c < 3; ++c)
        if (one.At(x, y, c) != two.At(x, y, c)) return true;
  return false;
}

// The overlay's camera mode ("Player", "NoClip", "Bird" or "Bird NoClip", after "Camera:"):
// where its near-white letters are, as points of a band of the picture.
struct ModeText {
  static constexpr int kLeft = 85, kTop = 28, kWidth = 315, kHeight = 20;
  std::vector<bool> lit = std::vector<bool>(kWidth * kHeight);

  explicit ModeText(const Tga& shot) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        lit[y * kWidth + x] = shot.At(kLeft + x, kTop + y, 0) > 190 && shot.At(kLeft + x, kTop + y, 1) > 190 &&
                              shot.At(kLeft + x, kTop + y, 2) > 190;
  }
  // How far right the letters reach.
  int Width() const {
    int right = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
      if (lit[i] && i % kWidth > right) right = i % kWidth;
    return right;
  }
  // The same words: over different pictures behind them only a few edge points differ, while
  // any two of the four modes differ in more than a hundred.
  bool Same(const ModeText& other) const {
    int differ = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) differ += lit[i] != other.lit[i];
    return differ < 40;
  }
};

// Wireframe: the lower half, floor filled when drawn whole, is mostly black between lines.
bool DrawnInLines(const Tga& shot) {
  int dark = 0, all = 0;
  for (int y = 460; y < 768; y += 2)
    for (int x = 0; x < 1024; x += 2, ++all)
      if (shot.At(x, y, 0) + shot.At(x, y, 1) + shot.At(x, y, 2) < 30) ++dark;
  return dark > all / 2;
}

class WalkingKeysE2e : public DemoMissionTest {
protected:
  void SetUp() override {
    DemoMissionTest::SetUp();
    if (HasFatalFailure()) return;
    EngineCfgValues values;
    values.menuRun = false;
    values.debugPrint = true;  // the overlay names the camera mode
    ASSERT_TRUE(WriteEngineCfg(Base("settings/engine.cfg"), values));
    ASSERT_TRUE(brivan_.Start(folder_.path()));
    ASSERT_TRUE(
        WaitFor([&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running") != std::string::npos; }, 60))
        << Log();
    ASSERT_FALSE(brivan_.ended()) << "Brivan ended early\n" << Log();
    ASSERT_FALSE(brivan_.FocusWindow().empty()) << "no window";
  }

  void TearDown() override {
    if (brivan_.pid() <= 0) return;
    Shell("xdotool keyup w keyup s");
    brivan_.Signal(SIGTERM);  // the window's close box
    EXPECT_TRUE(brivan_.WaitForExit(30));
    EXPECT_EQ(WEXITSTATUS(brivan_.status()), 0);
  }

  // Presses F11 and reads the screenshot once the log names it whole.
  Tga Shot() {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", shots_++);
    e2e::PressKey("F11", 50);
    const std::string logged = std::string("Wrote Screenshot: base/") + name;
    EXPECT_TRUE(WaitFor([&] { return Log().find(logged) != std::string::npos; }, 30)) << name << "\n" << Log();
    return e2e::ReadTga(Base(name));
  }

  // Screenshots until one shows what done asks for, or the wait is up; the last one.
  Tga ShotUntil(const std::function<bool(const Tga&)>& done) {
    return e2e::TakeUntil<Tga>([&] { return Shot(); }, done, kKeyWait, 0);
  }

  // Holds W down until the player is seen walking.
  void StartWalking() {
    Shell("xdotool keydown w");
    const Tga before = Shot();
    const Tga walking = ShotUntil([&](const Tga& shot) { return PositionChanged(before, shot); });
    ASSERT_TRUE(PositionChanged(before, walking)) << "W held: the player walks";
  }

  // Lets W go and holds S for the time given (W's walk less any time S was held already), so
  // that the next try has room ahead.
  static void WalkBack(Clock::duration left) {
    Shell("xdotool keyup w keydown s");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (ms > 0) Sleep(static_cast<int>(ms));
    Shell("xdotool keyup s");
  }

  int shots_ = 0;
};

// The player walks with W held (the position shown changes between two pictures). Then
// Pause is pressed: the notice shows, and the next picture is the same to the pixel, W
// still held; Pause again lets the game go on. S held as long as W walked takes the player
// back for the next try.
TEST_F(WalkingKeysE2e, PauseStopsThePictureWhileWalking) {
  const Tga start = Shot();
  ASSERT_TRUE(start.ok());
  ASSERT_FALSE(PauseNoticeShown(start));
  int paused = 0, stoodStill = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    const auto walkStart = Clock::now();
    StartWalking();
    if (HasFatalFailure()) return;
    Sleep(kPhaseStepMs * attempt);
    const auto pauseStart = Clock::now();
    e2e::PressKey("Pause");
    const Tga notice = ShotUntil(PauseNoticeShown);
    auto pauseEnd = pauseStart;
    if (PauseNoticeShown(notice)) {
      ++paused;
      const Tga still = Shot();
      if (still.bytes == notice.bytes) ++stoodStill;
      pauseEnd = Clock::now();
      e2e::PressKey("Pause");
      const Tga going = ShotUntil([](const Tga& shot) { return !PauseNoticeShown(shot); });
      ASSERT_FALSE(PauseNoticeShown(going)) << "Pause again: the game goes on";
    }
    WalkBack(Clock::now() - walkStart - (pauseEnd - pauseStart));
  }
  EXPECT_EQ(paused, kTries) << "Pause pressed while walking paused the game";
  EXPECT_EQ(stoodStill, kTries) << "paused, the picture stands still while W is held";
}

// While the player walks with W held, Tab, F5 and F4 are pressed one after the other (F4
// last: no-clip ends the footsteps; W goes up as F4 goes down, so that the camera never
// flies through a wall, where the level seen from outside would be black and read as lines).
// With W let go, the level is drawn in lines and the overlay names the mode "Bird NoClip".
// The three keys, pressed again standing, put it back; then S takes the player back.
TEST_F(WalkingKeysE2e, TabF5AndF4FlipTheirFlagsWhileWalking) {
  const Tga start = Shot();
  ASSERT_TRUE(start.ok());
  ASSERT_FALSE(DrawnInLines(start));
  const ModeText player(start);
  ASSERT_GT(player.Width(), 20) << "the overlay names the mode \"Player\"";
  // "Bird NoClip" is the one mode far wider than "Player".
  const auto birdNoClip = [&](const Tga& shot) { return ModeText(shot).Width() > player.Width() * 3 / 2; };
  const auto asAtStart = [&](const Tga& shot) { return !DrawnInLines(shot) && ModeText(shot).Same(player); };
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    const auto walkStart = Clock::now();
    StartWalking();
    if (HasFatalFailure()) return;
    Sleep(kPhaseStepMs * attempt);
    for (const char* key : {"Tab", "F5"}) e2e::PressKey(key, kTapMs);
    Shell("xdotool keydown F4 keyup w");
    const auto walked = Clock::now() - walkStart;
    Sleep(kTapMs);
    Shell("xdotool keyup F4");
    const Tga flipped = ShotUntil([&](const Tga& shot) { return DrawnInLines(shot) && birdNoClip(shot); });
    ASSERT_TRUE(DrawnInLines(flipped)) << "Tab: the level is drawn in lines";
    ASSERT_TRUE(birdNoClip(flipped)) << "F5 and F4: the mode is \"Bird NoClip\" (" << ModeText(flipped).Width()
                                     << " pixels wide, \"Player\" " << player.Width() << ")";
    // Back as at the start, standing, then walking back as far as W took the player.
    for (const char* key : {"Tab", "F5", "F4"}) e2e::PressKey(key, kTapMs);
    const Tga back = ShotUntil(asAtStart);
    ASSERT_FALSE(DrawnInLines(back));
    ASSERT_TRUE(ModeText(back).Same(player)) << "the mode is \"Player\" again";
    WalkBack(walked);
  }
}

// Standing still, each of Tab, F5 and F4 held 20, 100, 150, 300 and 1,000 ms (past the
// keyboard's repeat delay) flips its flag once: the level drawn in lines or whole, the mode
// that the overlay names changed or as before. The picture then stays so with the key let go.
TEST_F(WalkingKeysE2e, EachTogglePressFlipsOnceHoweverLongTheKeyIsHeld) {
  const struct {
    const char* key;
    bool camera;  // the overlay's mode changes; else the level is drawn in lines
  } keys[] = {{"Tab", false}, {"F5", true}, {"F4", true}};
  for (const auto& key : keys) {
    // As the key before left it: an odd count of presses flipped it.
    const Tga before = Shot();
    ASSERT_TRUE(before.ok());
    const bool linesBefore = DrawnInLines(before);
    const ModeText modeBefore(before);
    ASSERT_GT(modeBefore.Width(), 20) << "the overlay names the mode";
    bool flipped = false;
    std::vector<ModeText> flippedMode;  // the other mode's letters, once seen
    const auto shows = [&](const Tga& shot, bool on) {
      if (!key.camera) return DrawnInLines(shot) == (on != linesBefore);
      const ModeText mode(shot);
      if (!on) return mode.Same(modeBefore);
      return !mode.Same(modeBefore) && (flippedMode.empty() || mode.Same(flippedMode.front()));
    };
    for (int holdMs : {20, 100, 150, 300, 1000}) {
      SCOPED_TRACE(std::string(key.key) + " held " + std::to_string(holdMs) + " ms");
      e2e::PressKey(key.key, holdMs);
      flipped = !flipped;
      const Tga shot = ShotUntil([&](const Tga& taken) { return shows(taken, flipped); });
      ASSERT_TRUE(shows(shot, flipped)) << (flipped ? "flipped" : "back as at the start");
      if (key.camera && flipped && flippedMode.empty()) flippedMode.emplace_back(shot);
      EXPECT_TRUE(shows(Shot(), flipped)) << "let go, it stays so";
    }
  }
}

}  // namespace
