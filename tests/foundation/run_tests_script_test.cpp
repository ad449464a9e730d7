// The CI's test runner (tools/run_tests.sh) on small ctest folders of its own: a test that
// fails and then passes on its second run is named as flaky at the end, one that fails twice
// fails the run, and a clean run names nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kPasses = "add_test(always_passes \"true\")\n";
constexpr const char* kFlaky =
    "add_test(passes_second_time \"sh\" \"-c\" \"if [ -e marker ]; then exit 0; else touch marker; exit 1; fi\")\n";
constexpr const char* kFails = "add_test(always_fails \"false\")\n";

struct RunCase {
  const char* label;
  std::string tests;  // the ctest folder's CTestTestfile.cmake
  int status;         // the runner's exit status
  std::string flaky;  // what it adds to RERUN_LIST
};

class RunTestsScript : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTestsScript, NamesTestsThatPassedOnlyOnTheirRerun) {
  const RunCase& c = GetParam();
  TempFolder folder;
  const std::string suite = folder.path() + "/suite";
  std::filesystem::create_directories(suite);
  WriteText(suite + "/CTestTestfile.cmake", c.tests);
  const char* source = getenv("BRIVAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string list = folder.path() + "/rerun.txt";
  WriteText(list, "");
  const std::string command = "RERUN_LIST=" + list + " bash " + std::string(source) + "/tools/run_tests.sh " + suite +
                              " > " + folder.path() + "/out.txt 2>&1";
  const int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  const std::string out = ReadText(folder.path() + "/out.txt");
  EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
  EXPECT_EQ(ReadText(list), c.flaky.empty() ? "" : suite + ": " + c.flaky + "\n") << out;
  const size_t flakyLine = out.find("FLAKY");
  if (c.flaky.empty()) {
    EXPECT_EQ(flakyLine, std::string::npos) << out;
  } else {
    ASSERT_NE(flakyLine, std::string::npos) << out;
    EXPECT_NE(out.find("  " + c.flaky + "\n", flakyLine), std::string::npos) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Foundation, RunTestsScript,
    ::testing::Values(RunCase{"all_pass", std::string(kPasses), 0, ""},
                      RunCase{"flaky_is_named", std::string(kPasses) + kFlaky, 0, "passes_second_time"},
                      RunCase{"flaky_and_failing", std::string(kFlaky) + kFails, 1, "passes_second_time"},
                      RunCase{"failing_twice", std::string(kPasses) + kFails, 1, ""}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

}  // namespace
