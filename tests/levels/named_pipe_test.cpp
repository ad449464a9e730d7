// Paths that are not regular files, above all named pipes, given as content: every loader
// refuses them at once (a pipe would hold open() until a writer came) with its usual reason,
// and the level tool ends with "cannot be opened".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/archive/pk3.h"
#include "engine/core/settings.h"
#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"
#include "engine/model/md3_model.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "tests/levels/level_test_support.h"
#include "tests/support/brivan_process.h"
#include "tests/support/named_pipe.h"

namespace {

using namespace std::chrono_literals;
using leveltest::TempWorkFolder;
using test_pipes::FinishesWithin;
using test_pipes::MakeNamedPipe;

// One case per loader: the path is made a named pipe before load runs, and label names the test.
struct PipeCase {
  const char* label;
  const char* path;                       // made a named pipe
  // Returns false both when the loader accepted the pipe and when the case could not be set up, so
  // either way the test fails.
  std::function<bool(const char*)> load;  // true when the loader refused the path as it should
};

// Built once on first call; each loader runs in its own lambda so every case is tested the same
// way.
const std::vector<PipeCase>& PipeCases() {
  static const std::vector<PipeCase> cases = {
      {"level", "base/missions/pipe.lvl",
       [](const char* path) {
         LevelMap map;
         // A refusal only counts when the error is this exact text.
         return !map.LoadLevel(path, LevelLoadMode::DataOnly) &&
                std::string(map.GetLoadError()) == "the file cannot be opened";
       }},
      {"settings", "base/settings/engine.cfg", [](const char* path) { return !gEngineConfig.LoadEngineConfig(path); }},
      {"texture_archive", "base/textures.pk3",
       [](const char* path) {
         OpenPk3(path);
         return gPk3Archive == nullptr;
       }},
      {"shader_script", "base/shaders/pipe.shader",
       [](const char*) {
         ShaderScripts scripts;
         scripts.ClearShaderText();
         // Reads the whole folder rather than the given path, so the pipe must be picked up by the
         // directory scan; the lookup must then find no text.
         scripts.ReadShaderDirectory("base/shaders");
         return *scripts.FindShaderBlock("anything") == '\0';
       }},
      {"model", "base/models/pipe/head.md3",
       [](const char*) {
         Md3Model model;
         // The model loader takes a folder and a name, so the pipe path is rebuilt from these two
         // parts.
         return !model.LoadSingleMd3Model("base/models/pipe", "head");
       }},
      {"sound", "base/sounds/pipe.wav",
       [](const char* path) {
         // The dummy driver lets audio open without a sound device.
         setenv("SDL_AUDIODRIVER", "dummy", 1);
         // If audio cannot open, the case reports that the pipe was not refused.
         if (!platform::OpenAudio(22050, 4)) return false;
         const bool refused = platform::LoadAudioSample(path) < 0;
         platform::CloseAudio();
         return refused;
       }},
      {"file_layer_read", "base/pipe.txt", [](const char* path) { return platform::OpenFile(path, "r") == nullptr; }},
      {"file_layer_write", "base/pipe.txt", [](const char* path) { return platform::OpenFile(path, "w") == nullptr; }},
      {"file_layer_whole", "base/pipe.txt",
       [](const char* path) {
         std::vector<unsigned char> bytes;
         return !platform::ReadWholeFile(path, bytes);
       }},
      {"file_layer_replacing", "base/pipe.txt",
       [](const char* path) {
         platform::ReplacingFile file;
         return !file.Open(path, "w");
       }},
  };
  return cases;
}

class NamedPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(NamedPipe, IsRefusedAtOnce) {
  const PipeCase& c = GetParam();
  TempWorkFolder folder;
  const std::string path = c.path;
  // The paths are relative, so their parent folders are made first for MakeNamedPipe.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(MakeNamedPipe(path));
  bool refused = false;
  // refused is written only when the loader returns, so a loader that hangs leaves it false.
  EXPECT_TRUE(FinishesWithin(1000ms, path, [&] { refused = c.load(path.c_str()); })) << "waited on the pipe";
  EXPECT_TRUE(refused);
  // No file named like the path plus ".tmp" may be left behind.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The label becomes the test name, e.g. "Levels/NamedPipe.IsRefusedAtOnce/sound".
INSTANTIATE_TEST_SUITE_P(Levels, NamedPipe, ::testing::ValuesIn(PipeCases()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(NamedPipeTool, TheLevelToolSaysTheFileCannotBeOpened) {
  TempWorkFolder folder;
  ASSERT_TRUE(MakeNamedPipe("pipe.lvl"));
  std::string output;
  EXPECT_TRUE(FinishesWithin(5000ms, "pipe.lvl", [&] {
    // Standard error is dropped and the exit code is echoed, so output holds only the tool's
    // stdout and a "status N" line.
    output = e2e::Shell("'" + e2e::BuildDir() + "/brivan_level' pipe.lvl 2>/dev/null; echo \"status $?\"");
  }));
  EXPECT_EQ(output, "loaded: no: the file cannot be opened\nstatus 1\n");
}

}  // namespace
