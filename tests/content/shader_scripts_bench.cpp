// How the shader scripts of a whole game read and answer: a folder of 180 files and about 4,000
// nested multi-stage blocks (about 1.3 MB), read and indexed once, then block and image lookups
// as the level loader and the texture chain make them. Prints figures; never fails on speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/content_test_util.h"
#include "engine/level/shader_scripts.h"
#include "tools/lib/shader_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Turns a steady_clock span into floating-point seconds, so the times of several rounds can be
// summed and then averaged by dividing by the round count.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  // The round count comes from the first argument and is 20 when none is given; every phase below
  // runs that many times.
  const int rounds = argc > 1 ? atoi(argv[1]) : 20;
  TempFolder folder;
  const int files = 180, blocks = 22;
  // 180 files of 22 blocks each come to 3,960 blocks, the "about 4,000" the figures describe.
  if (!WriteGameShaderFolder("base/shaders", files, blocks)) {
    fprintf(stderr, "could not write the scripts\n");
    return 1;
  }
  // One name per written block, in the textures/setNNN/surfaceNNNN form the test file also looks
  // up, built before any timing so the formatting is not measured.
  std::vector<std::string> names;
  for (int f = 0; f < files; ++f) {
    for (int b = 0; b < blocks; ++b) {
      char name[64];
      snprintf(name, sizeof name, "textures/set%03d/surface%04d", f, b);
      names.push_back(name);
    }
  }

  double read = 0;
  for (int i = 0; i < rounds; ++i) {
    // The store is cleared before each timed read, so every round indexes the folder from empty
    // text and does the same work.
    gShaderScripts.ClearShaderText();
    const auto start = Clock::now();
    gShaderScripts.ReadShaderDirectory("base/shaders");
    read += Seconds(Clock::now() - start);
  }
  // The block count and the text size reported here are those of the last round's read.
  printf("shader scripts: %d files, %zu blocks, %zu bytes\n", files, gShaderScripts.GetBlockCount(),
         std::string(gShaderScripts.GetText()).size());
  printf("%-40s %12.3f ms\n", "read and index the folder", read * 1000.0 / rounds);

  size_t found = 0;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    for (const std::string& name : names) {
      // The block is copied into a std::string before the keyword lookup, so each timed lookup
      // includes that copy.
      const std::string block = gShaderScripts.FindShaderBlock(name.c_str());
      found += *gShaderScripts.GetShaderKeyword(block.c_str(), "map") ? 1 : 0;
    }
  }
  const double hits = Seconds(Clock::now() - start);
  start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    // Appending "_x" gives a name that no block has, which times the miss path; a miss answers the
    // empty string, so found does not grow.
    for (const std::string& name : names) found += *gShaderScripts.FindShaderBlock((name + "_x").c_str()) ? 1 : 0;
  }
  const double misses = Seconds(Clock::now() - start);
  start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    for (const std::string& name : names) {
      SurfaceShader shader;
      found += shader.SetupSurfaceShader(name.c_str(), 0) ? 1 : 0;
    }
  }
  const double setups = Seconds(Clock::now() - start);
  // All three timed phases make names.size() times rounds lookups, so one divisor serves each
  // rate.
  const double lookups = static_cast<double>(names.size()) * rounds;
  printf("%-40s %12.0f per second\n", "block and its image (found)", lookups / hits);
  printf("%-40s %12.0f per second\n", "block of a name without one", lookups / misses);
  printf("%-40s %12.0f per second\n", "surface shader set up", lookups / setups);
  // Printing found keeps the answers of every loop in use.
  printf("(%zu answers)\n", found);
  gShaderScripts.ClearShaderText();
  return 0;
}
