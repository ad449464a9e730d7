// brivan_content: writes the demo base/ tree that the game plays.
//   brivan_content [target-folder]     (default: the current folder; base/ is made inside it)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/content_step.h"

namespace {

// A registered builder, the name printed when it succeeds or fails, and the rank that orders it.
struct Step {
  std::string name;
  int rank;
  ContentStep::Builder builder;
};

// A function-local static exists before the first ContentStep constructor runs, whichever file's
// static initialisation comes first.
std::vector<Step>& Steps() {
  static std::vector<Step> steps;
  return steps;
}

}  // namespace

ContentStep::ContentStep(const char* name, int rank, Builder builder) {
  Steps().push_back({name, rank, std::move(builder)});
}

int main(int argc, char** argv) {
  const std::string target = argc > 1 ? argv[1] : ".";
  const std::string base = target + "/base";
  std::error_code error;
  std::filesystem::create_directories(base, error);
  if (error) {
    fprintf(stderr, "brivan_content: cannot create %s: %s\n", base.c_str(), error.message().c_str());
    return 1;
  }
  // A copy, sorted by rank; stable_sort keeps registration order among equal ranks.
  auto steps = Steps();
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.rank < b.rank; });
  for (const Step& step : steps) {
    // The first failing step ends the run with status 1, and later steps never run.
    if (!step.builder(base)) {
      fprintf(stderr, "brivan_content: step %s failed\n", step.name.c_str());
      return 1;
    }
    printf("brivan_content: %s\n", step.name.c_str());
  }
  return 0;
}
