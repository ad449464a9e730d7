// The render benchmark draws the game's own frames: the real Brivan and the benchmark, playing
// the same mission in the same folder, report the same GL state at the level pass (the
// console's set-up, the mission's fog, what the HUD and the console left from the frame
// before), and the program under its benchmark hook notes the pixel work of its frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/gameworld/game_e2e_fixture.h"
#include "tests/support/brivan_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::Shell;

// The fields after "Brivan: level pass GL state: " in a program's standard error.
std::string LevelPassState(const std::string& err) {
  const std::string key = "Brivan: level pass GL state: ";
  const size_t at = err.find(key);
  if (at == std::string::npos) return "";
  return err.substr(at + key.size(), err.find('\n', at) - at - key.size());
}

class BenchFrameE2e : public DemoMissionTest {
protected:
  // Plays the mission "test" in the program with the benchmark hook on; its standard error.
  std::string PlayInTheProgram() {
    EXPECT_TRUE(brivan_.Start(folder_.path(), "", {"BRIVAN_BENCH_FRAMES=5", "BRIVAN_BENCH_GLSTATE=1"}));
    brivan_.FocusWindow();
    EXPECT_TRUE(brivan_.WaitForExit(120)) << brivan_.Err();
    return brivan_.Err();
  }
  // Plays it in the render benchmark's child, as the benchmark does; its standard error.
  std::string PlayInTheBenchmark() {
    const std::string err = folder_.path() + "/bench_stderr.txt";
    Shell("(cd '" + folder_.path() + "' && BRIVAN_BENCH_GLSTATE=1 '" + e2e::BuildDir() +
          "/tests/render/render_bench' --play '" + folder_.path() +
          "' --frames 2 --view 96 256 80 --yaw 0 > /dev/null 2> '" + err + "')");
    return ReadText(err);
  }
};

TEST_F(BenchFrameE2e, TheBenchmarksLevelPassFindsTheGamesStateAndTheProgramNotesItsPixelWork) {
  // The demo's own "test", and the hall's level in the hall's fog played as "test".
  const std::string hall = ReadText(Base("missions/hall.cnt"));
  const struct {
    const char* name;
    std::string mission;
    const char* fog;
  } cases[] = {{"test", ReadText(Base("missions/test.cnt")), "fog=0"}, {"hall", "level: hall\n" + hall, "fog=1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteText(Base("missions/test.cnt"), c.mission));
    const std::string game = PlayInTheProgram();
    const std::string bench = PlayInTheBenchmark();
    const std::string gameState = LevelPassState(game), benchState = LevelPassState(bench);
    ASSERT_FALSE(gameState.empty()) << game;
    ASSERT_FALSE(benchState.empty()) << "the benchmark said:\n" << bench;
    EXPECT_EQ(gameState, benchState);
    EXPECT_NE(gameState.find(c.fog), std::string::npos) << gameState;

    // Five timed frames, then as many again counted: "fragments level frames 6-10: R
    // rasterized, P passed per pixel", every pixel passing the depth test at least once.
    const size_t at = game.find("Brivan: fragments level frames 6-10: ");
    ASSERT_NE(at, std::string::npos) << game;
    double rasterized = 0, passed = 0;
    const std::string figures = game.substr(at + 37);
    if (figures.rfind("n/a", 0) == 0) {
      EXPECT_EQ(sscanf(figures.c_str(), "n/a rasterized, %lf passed per pixel", &passed), 1) << figures;
    } else {
      ASSERT_EQ(sscanf(figures.c_str(), "%lf rasterized, %lf passed per pixel", &rasterized, &passed), 2) << figures;
      EXPECT_GE(rasterized, passed);
    }
    EXPECT_GE(passed, 0.99) << figures;
  }
}

// Started by hand as its header says, from a folder that is not the build folder and without
// the variables ctest sets: it finds the content builder beside it from its own path, plays its
// levels and prints their figures.
TEST(RenderBenchByHand, RunsFromAnyFolderWithoutTheTestsEnvironment) {
  const TempFolder elsewhere(false);
  ASSERT_TRUE(elsewhere.ok());
  const std::string out = elsewhere / "out.txt";
  const std::string status =
      Shell("cd '" + elsewhere.path() + "' && env -u BRIVAN_BUILD_DIR -u BRIVAN_SOURCE_DIR -u BRIVAN_SHARED_DIR '" +
            e2e::BuildDir() + "/tests/render/render_bench' --frames 2 --traces 50 --patches 4 --yaw 0 > '" + out +
            "' 2>&1; echo $?");
  const std::string printed = ReadText(out);
  EXPECT_EQ(status, "0\n") << printed;
  EXPECT_NE(printed.find("\nview "), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nfragments "), std::string::npos) << printed;
  EXPECT_NE(printed.find("sloped level long box traces: "), std::string::npos) << printed;
}

}  // namespace
