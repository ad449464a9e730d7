/*
 * Checks that developer tools turn on only when the joined command line is exactly the program
 * name plus "-devtools". Also checks that the table of game operations can be called with entries
 * left null, before and after a game registers its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_ops.h"
#include "engine/shell.h"

TEST(Shell, DevToolsOnlyForTheExactCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool devTools;
  } cases[] = {
      {{"Brivan", "-devtools"}, true},
      {{"Brivan"}, false},
      {{"Brivan", "-devtools", "x"}, false},
      {{"Brivan", "x", "-devtools"}, false},
      {{"Brivan", "-devtools "}, false},
      {{"Brivan", " -devtools"}, false},
      {{"Brivan", "-DEVTOOLS"}, false},
      {{"Brivan", "-devtool"}, false},
      {{"Brivan", ""}, false},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    // The argv entries are joined into one string, and the check runs on that string. Extra
    // arguments, stray spaces, another case or a shorter word all turn the tools off.
    const std::string line = JoinCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(IsDevToolsCommandLine(line.c_str()), c.devTools) << "[" << line << "]";
  }
  // A null command line counts as no developer tools.
  EXPECT_FALSE(IsDevToolsCommandLine(nullptr));
}

namespace {

// Sums the passTime values the registered endFrame has received.
int gEndedFrameTime = 0;

// Calls every operation of the table in use, as the shell would over a run.
void CallEveryGameOp() {
  const GameOps& ops = GetGameOps();
  for (void (*op)() : {ops.initMenu, ops.initMessageBox, ops.startInput, ops.runMenuFrame, ops.drawMenu, ops.beginFrame,
                       ops.renderWorld, ops.stopInput})
    op();
  ops.endMenuFrame(1);
  ops.endFrame(1);
}

}  // namespace

// The engine runs without a game (its own tests), and with a game that left entries out.
TEST(Shell, GameOpsLeftOutDoNothing) {
  // With nothing registered, every entry must still be callable and do nothing.
  CallEveryGameOp();  // nothing registered
  GameOps ops{};
  ops.endFrame = [](uint32_t passTime) { gEndedFrameTime += static_cast<int>(passTime); };
  RegisterGameOps(ops);
  GetGameOps().endFrame(7);
  EXPECT_EQ(gEndedFrameTime, 7) << "the registered entry is called";
  // CallEveryGameOp passes 1 to endFrame, so 7 + 1 = 8. The entries left null in ops must still do
  // nothing.
  CallEveryGameOp();
  EXPECT_EQ(gEndedFrameTime, 8);
  // An empty table makes endFrame a no-op again, so the total stays at 8.
  RegisterGameOps(GameOps{});
  CallEveryGameOp();
  EXPECT_EQ(gEndedFrameTime, 8) << "an empty table replaces the game";
}
