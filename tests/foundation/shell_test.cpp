#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell.h"

TEST(Shell, DevToolsOnlyForTheExactCommandLine) {
  struct Case { std::vector<std::string> args; bool devTools; } cases[] = {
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
    const std::string line = JoinCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(IsDevToolsCommandLine(line.c_str()), c.devTools) << "[" << line << "]";
  }
  EXPECT_FALSE(IsDevToolsCommandLine(nullptr));
}
