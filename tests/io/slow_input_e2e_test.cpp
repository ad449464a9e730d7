// Input at a low pass rate, end to end: the real Brivan drawn by Mesa's softpipe, the plain
// software rasterizer, which draws the menu at a few passes a second, on an X server of its
// own, driven with real key presses through xdotool. The main loop takes one window message
// a pass, so nothing a person types may pile up in the queue or go missing there.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/brivan_process.h"
#include "tests/support/e2e_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::WaitFor;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class SlowPasses : public e2e::DemoTreeTest {
protected:
  void SetUp() override {
    e2e::DemoTreeTest::SetUp();
    if (HasFatalFailure()) return;
    Start({"GALLIUM_DRIVER=softpipe"});
    rendering_ = Clock::now();
  }

  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  // Ends the program through its window's close (queued behind whatever is waiting) and
  // gives the passes it ran a second since it began to render: the rate the test ran at.
  double EndAndMeasurePassRate() {
    brivan_.Signal(SIGTERM);
    EXPECT_TRUE(brivan_.WaitForExit(120)) << Log();
    const double seconds = SecondsSince(rendering_);
    const std::string err = brivan_.Err();
    const size_t at = err.find("Brivan: Passes run: ");
    EXPECT_NE(at, std::string::npos) << err;
    const long passes = at == std::string::npos ? 0 : atol(err.c_str() + at + 20);
    const double rate = passes / seconds;
    RecordProperty("passes_per_second", std::to_string(rate));
    printf("%ld passes in %.1f s: %.1f passes a second\n", passes, seconds, rate);
    return rate;
  }

  Clock::time_point rendering_;
};

}  // namespace

// A key held for four seconds repeats about 80 times. Each repeat used to be a message of its
// own, so a key pressed after it waited about 80 passes (half a minute here); the repeats are
// counted in the one pending key-down now, and F11 after it is taken within a few passes.
TEST_F(SlowPasses, AKeyPressedAfterAHeldKeyIsTakenWithinAFewPasses) {
  Press("a", 4000);
  const Clock::time_point pressed = Clock::now();
  Press("F11");
  ASSERT_TRUE(WaitFor([&] { return Logged("Wrote Screenshot: base/screenshot/shot0000.tga"); }, 180)) << Log();
  const double answer = SecondsSince(pressed);
  const double rate = EndAndMeasurePassRate();
  EXPECT_LT(rate, 30) << "the program was meant to draw slowly";
  EXPECT_LT(answer * rate, 12) << "F11 came " << answer << " s after it was pressed, " << answer * rate
                               << " passes at the run's rate";
}

// Every key of a line typed at 50 ms a key reaches the prompt, before its Enter, however many
// passes the queue takes to drain: each line runs whole, in order. (A closed console reads
// Enter as held, and the held state runs ahead of the queue: an Enter seen before the console
// key's message has opened the prompt runs the closed console's empty line first, as any
// Enter with the console closed does, and the typed line still runs on its own Enter.)
TEST_F(SlowPasses, LinesTypedWhileThePassesAreSlowArriveWhole) {
  Run("xdotool key grave type --delay 50 'echo one'");
  Run("xdotool key Return sleep 0.05 type --delay 50 'echo two'");
  Run("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return Logged("-==[ two\n"); }, 180)) << Log();
  const std::string log = Log();
  const size_t one = log.find("-==[ one\n");
  ASSERT_NE(one, std::string::npos) << log;
  EXPECT_LT(one, log.find("-==[ two\n"));
  EXPECT_EQ(log.find("unknown Command!"), std::string::npos) << "no line was cut short\n" << log;
  EXPECT_LT(EndAndMeasurePassRate(), 30) << "the program was meant to draw slowly";
}
