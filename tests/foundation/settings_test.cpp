/*
 * Checks engine.cfg in both directions. The configurator library's FormatEngineCfg and
 * WriteEngineCfg produce the file, and gEngineConfig.LoadEngineConfig reads it into the g*
 * settings globals. Every load is preceded by ResetSettings, so values left over from an earlier
 * case cannot pass for parsed ones. All ten globals are then compared at once through a Values
 * snapshot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/settings.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/engine_cfg.h"

namespace {

// Field order matches Current() and the brace lists in the tests.
struct Values {
  int x, y, fullscreen;
  int shotAsTga, noShadows, debugPrint;
  float gamma;
  int menuRun, invertMouse, sensitivity;
};

// After ResetSettings: width and height 0, windowed, TGA shots, shadows on, debug print on, gamma
// 1, menu off, mouse not inverted, sensitivity 5.
constexpr Values kDefaults = {0, 0, 0, 1, 0, 1, 1.0f, 0, 0, 5};

Values Current() {
  return {gScreenWidth, gScreenHeight, gFullscreen, gShotAsTga,   gNoShadows,
          gDebugPrint,  gGamma,        gMenuRun,    gInvertMouse, gMouseSensitivity};
}

void ExpectValues(const Values& want, const std::string& label) {
  const Values got = Current();
  EXPECT_EQ(got.x, want.x) << label;
  EXPECT_EQ(got.y, want.y) << label;
  EXPECT_EQ(got.fullscreen, want.fullscreen) << label;
  EXPECT_EQ(got.shotAsTga, want.shotAsTga) << label;
  EXPECT_EQ(got.noShadows, want.noShadows) << label;
  EXPECT_EQ(got.debugPrint, want.debugPrint) << label;
  EXPECT_FLOAT_EQ(got.gamma, want.gamma) << label;
  EXPECT_EQ(got.menuRun, want.menuRun) << label;
  EXPECT_EQ(got.invertMouse, want.invertMouse) << label;
  EXPECT_EQ(got.sensitivity, want.sensitivity) << label;
}

const char kPath[] = "base/settings/engine.cfg";

}  // namespace

// Flags are written as 0 or 1, and shotAsTga false as "JPG". Gamma gets two decimals. The
// sensitivity string goes out verbatim, under the key "sensivity".
TEST(Settings, WriterProducesTheExactBytes) {
  EngineCfgValues values;
  values.width = 800;
  values.height = 600;
  values.fullscreen = 1;
  values.shotAsTga = false;
  values.noShadows = true;
  values.debugPrint = true;
  values.gamma = 1.5f;
  values.menuRun = false;
  values.invertMouse = true;
  values.sensitivity = "12abc";
  EXPECT_EQ(FormatEngineCfg(values),
            "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n"
            "X: 800\nY: 600\nfullscreen: 1\nshotmode: JPG\nnoshadows: 1\ndebugprint: 1\n"
            "gamma: 1.50\nmenurun: 0\ninvertmouse: 1\nsensivity: 12abc\n");
}

TEST(Settings, WrittenFileReadsBack) {
  TempFolder folder;
  EngineCfgValues values;  // 1024 x 768 windowed, TGA, menu on
  values.gamma = 2.25f;
  values.sensitivity = "9";
  ASSERT_TRUE(std::filesystem::create_directories("base/settings"));
  ASSERT_TRUE(WriteEngineCfg(kPath, values));
  ResetSettings();
  ASSERT_TRUE(gEngineConfig.LoadEngineConfig(kPath));
  // The untouched EngineCfgValues defaults read back as 1024x768, windowed, TGA, shadows on, debug
  // print off and menu on.
  ExpectValues({1024, 768, 0, 1, 0, 0, 2.25f, 1, 0, 9}, "round trip");
}

TEST(Settings, MissingFileShowsTheBoxAndKeepsDefaults) {
  TempFolder folder;
  ResetSettings();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(gEngineConfig.LoadEngineConfig(kPath));
  const std::string err = testing::internal::GetCapturedStderr();
  // The error box goes to stderr in headless mode, with its kind in brackets.
  EXPECT_EQ(err, "MessageBox [Error]: engine.cfg not found!\n");
  ExpectValues(kDefaults, "missing file");
}

TEST(Settings, OddFiles) {
  struct Case {
    const char* label;
    std::string text;
    Values want;
  };
  const std::string full =
      "X: 1280\nY: 1024\nfullscreen: 1\nshotmode: TGA\nnoshadows: 1\ndebugprint: 0\n"
      "gamma: 1.25\nmenurun: 1\ninvertmouse: 1\nsensivity: 7\n";
  // Keys are found in the raw text, and the first occurrence wins, so the "X" inside "// eXtra" is
  // taken and its value fails to parse. Only "TGA" in capitals, alone, keeps TGA. Flags keep their
  // low byte: 256 gives 0 and -1 gives 255. Gamma must be finite and not negative, or it becomes
  // 1.0. Sensitivity 0 or empty becomes 5. Integers saturate, and reading stops at a zero byte.
  const Case cases[] = {
      {"full file", full, {1280, 1024, 1, 1, 1, 0, 1.25f, 1, 1, 7}},
      {"empty file", "", kDefaults},
      {"lines in another order", "sensivity: 3\nY: 600\nX: 800\n", {800, 600, 0, 1, 0, 1, 1.0f, 0, 0, 3}},
      {"first occurrence wins", "X: 640\nX: 800\nmenurun: 1\nmenurun: 0\n", {640, 0, 0, 1, 0, 1, 1.0f, 1, 0, 5}},
      {"capital X in a comment captures the width", "// eXtra\nX: 800\nY: 600\n", {0, 600, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"no shotmode keeps TGA", "X: 1\n", {1, 0, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"shotmode JPG", "shotmode: JPG\n", {0, 0, 0, 0, 0, 1, 1.0f, 0, 0, 5}},
      {"shotmode lower-case tga is JPEG", "shotmode: tga\n", {0, 0, 0, 0, 0, 1, 1.0f, 0, 0, 5}},
      {"shotmode word longer than 63",
       "shotmode: TGA" + std::string(200, 'A') + "\n",
       {0, 0, 0, 0, 0, 1, 1.0f, 0, 0, 5}},
      {"shotmode with nothing after it", "shotmode:", {0, 0, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"flags keep their low byte",
       "noshadows: 256\ndebugprint: 257\nmenurun: 513\ninvertmouse: -1\n",
       {0, 0, 0, 1, 0, 1, 1.0f, 1, 255, 5}},
      {"fullscreen stays a whole int", "fullscreen: 2\n", {0, 0, 2, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"gamma with one decimal", "gamma: 2.5\n", {0, 0, 0, 1, 0, 1, 2.5f, 0, 0, 5}},
      {"gamma zero is taken", "gamma: 0\n", {0, 0, 0, 1, 0, 1, 0.0f, 0, 0, 5}},
      {"negative gamma means 1.0", "gamma: -3\n", kDefaults},
      {"gamma nan means 1.0", "gamma: nan\n", kDefaults},
      {"gamma inf means 1.0", "gamma: inf\n", kDefaults},
      {"gamma overflow means 1.0", "gamma: 1e99\n", kDefaults},
      {"gamma not a number", "gamma: bright\n", kDefaults},
      {"sensivity 12abc reads 12", "sensivity: 12abc\n", {0, 0, 0, 1, 0, 1, 1.0f, 0, 0, 12}},
      {"empty sensivity keeps 5", "sensivity: \n", kDefaults},
      {"sensivity 0 means 5", "sensivity: 0\n", kDefaults},
      {"negative sensivity is taken as it is", "sensivity: -4\n", {0, 0, 0, 1, 0, 1, 1.0f, 0, 0, -4}},
      {"the most negative sensivity is taken too",
       "sensivity: -2147483648\n",
       {0, 0, 0, 1, 0, 1, 1.0f, 0, 0, std::numeric_limits<int>::min()}},
      {"colon must follow the name", "X : 800\nY:600\n", {0, 600, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"any white space after the colon", "X:\n\t 800\n", {800, 0, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"CR LF line ends", "X: 800\r\nY: 600\r\nshotmode: TGA\r\n", {800, 600, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"sign without digits", "X: -\nY: +5\n", {0, 5, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"huge width saturates",
       "X: 99999999999999999999\nY: -99999999999999999999\n",
       {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"text ends at a zero byte", std::string("X: 800\n") + '\0' + "Y: 600\n", {800, 0, 0, 1, 0, 1, 1.0f, 0, 0, 5}},
      {"key at the very end", "Y", kDefaults},
      {"binary junk", std::string("\xff\xfe\x01X\x80:\x7f") + std::string(5000, '\xCC'), kDefaults},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    WriteText(kPath, c.text);
    ResetSettings();
    // Even empty or junk files must report success, because the file itself exists.
    EXPECT_TRUE(gEngineConfig.LoadEngineConfig(kPath)) << c.label;
    ExpectValues(c.want, c.label);
  }
}

TEST(Settings, ResolvesTheFileNameWithoutRegardToCase) {
  TempFolder folder;
  // Every part of the path differs in case from kPath, yet the lower-case path still finds the
  // file.
  WriteText("Base/Settings/ENGINE.CFG", "X: 640\nY: 480\n");
  ResetSettings();
  ASSERT_TRUE(gEngineConfig.LoadEngineConfig(kPath));
  EXPECT_EQ(gScreenWidth, 640);
  EXPECT_EQ(gScreenHeight, 480);
}
