// A patch floor with nothing beneath it, end to end: the real Brivan starts the mission on
// the bridge level (a flat patch over a pit far deeper than a player falls in a minute,
// between two brush ledges) with its start point on the patch, in a thick green fog, so that
// whatever lies a few hundred units away is fog green and what lies within a few dozen keeps
// its own colours. Walking on from the start point brings the far wall, green from there, up
// close. A player who fell through the patch at the start or on the way would still be
// falling, held back by the far ledge, whose side is not drawn: the far wall beyond it, some
// 270 units away, would show in fog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"
#include "tools/lib/engine_cfg.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace {

using e2e::Shell;
using e2e::Sleep;
using e2e::WaitFor;

class PatchFloorE2e : public DemoMissionTest {
protected:
  void SetUp() override {
    DemoMissionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(lvl::SaveLvl(Base("missions/test.lvl"), lvl::BuildPatchFloorLevel()));
    MissionFileSettings fogged = DemoTestMission();
    fogged.fog = 1;
    fogged.fogDensity = 4.0f;  // a GL density of 0.004: 50 units keep 80 % of their colour, 400 keep 20 %
    fogged.fogColour[0] = 0.0f;
    fogged.fogColour[1] = 1.0f;
    fogged.fogColour[2] = 0.0f;
    ASSERT_TRUE(WriteMissionFile(Base("missions/test.cnt"), fogged));
  }

  // The share of fog-green pixels in the middle of a new screenshot (a quarter of its area).
  double MiddleGreenShare(int number) {
    char name[64];
    snprintf(name, sizeof name, "screenshot/shot%04d.tga", number);
    e2e::PressKey("F11");
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(Base(name)); }, 10)) << Log();
    Sleep(300);
    const e2e::Tga shot = e2e::ReadTga(Base(name));
    if (!shot.ok()) return -1.0;
    size_t green = 0, all = 0;
    for (int y = shot.height / 4; y < shot.height * 3 / 4; ++y) {
      for (int x = shot.width / 4; x < shot.width * 3 / 4; ++x, ++all) {
        if (shot.At(x, y, 1) > 150 && shot.At(x, y, 0) < 90 && shot.At(x, y, 2) < 90) ++green;
      }
    }
    return static_cast<double>(green) / static_cast<double>(all);
  }
};

TEST_F(PatchFloorE2e, ThePlayerStandsOnAPatchWithNothingBeneathAndWalksAcrossIt) {
  ASSERT_TRUE(brivan_.Start(folder_.path()));
  ASSERT_TRUE(
      WaitFor([&] { return brivan_.Reap() || brivan_.Err().find("Brivan: Game running") != std::string::npos; }, 60))
      << Log();
  ASSERT_FALSE(brivan_.ended()) << "Brivan ended early\n" << Log();
  ASSERT_FALSE(brivan_.FocusWindow().empty()) << "no window";
  Sleep(1000);

  // From the start point the far wall, some 700 units ahead, is fog.
  EXPECT_GT(MiddleGreenShare(0), 0.8) << "looking ahead along the bridge";
  // Across the patch and the ledge beyond, to the far wall, which then fills the view: a
  // walk of some 700 units, in steps of a few seconds however fast the frames come.
  double share = 1.0;
  for (int step = 1; step <= 8 && share >= 0.2; ++step) {
    Shell("xdotool keydown w");
    Sleep(2500);
    Shell("xdotool keyup w");
    Sleep(300);
    share = MiddleGreenShare(step);
  }
  EXPECT_LT(share, 0.2) << "at the far wall, across the bridge";

  brivan_.Signal(SIGTERM);
  ASSERT_TRUE(brivan_.WaitForExit(30));
}

}  // namespace
