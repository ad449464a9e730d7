// Missions under a real GL context: the mission file in both of its forms, the level it loads,
// the fog that DrawMission sets up (state and pixels), and the level start on a real level.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/settings.h"
#include "engine/gl/gl_state.h"
#include "engine/level/frustum.h"
#include "engine/level/spawners.h"
#include "game/camera.h"
#include "game/level_start.h"
#include "game/scene.h"
#include "tests/gameworld/gameworld_support.h"
#include "tests/support/gl_suite_test.h"
#include "tests/support/named_pipe.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace {

// Fixture for GL tests: the base class gives one GL context per suite, each test gets a fresh
// base/ folder, and every test starts with gMission and the spawner tables reset and the menu form
// chosen.
class MissionGl : public GlSuiteTest<> {
protected:
  // The mission's map is freed before the base class tears the suite down, so no map outlives the
  // suite.
  static void TearDownTestSuite() {
    ResetMission();
    GlSuiteTest::TearDownTestSuite();
  }
  // gMenuRun is 1 unless a test sets it, so LoadMission and StartMap take the menu form by
  // default.
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ASSERT_TRUE(folder_.ok());
    ResetMission();
    ResetSpawnerTables();
    gMenuRun = 1;
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  // gMission and gMenuRun are globals, so a test that sets the menu-less form must not leak it
  // into the next test.
  void TearDown() override {
    ResetMission();
    gMenuRun = 1;
  }

  // Relative paths such as base/missions/test.lvl in the tests name files in this working folder.
  GameWorldFolder folder_;
};

// The name may climb with ../, as some table cases need; the result is whatever lvl::SaveLvl
// reports.
bool SaveTestLevel(const std::string& name) { return lvl::SaveLvl("base/missions/" + name, lvl::BuildTestLevel()); }

// Builds over-long fields: 100 'm's must come back as 63, the limit the table expects for level
// and music.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// ---- The mission file, both forms ----

struct MissionCase {
  const char* label;
  int menuRun;
  // Passed to LoadMission as it stands: a mission name in the menu-less form, a .lvl file name in
  // the menu form.
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // below base/missions
  std::vector<std::string> levels;                         // real levels written below base/missions
  // The expected return; false also expects the "Mission file not found!" box on stderr.
  bool result;
  int map;  // -1 no map object, 0 an empty map, 1 a loaded level
  // Expected gMission values afterwards; "old-level" and "old-music" mean the field was never
  // written after ResetMission.
  std::string level, music;
  // An enemycount of -7 likewise means the key was never read.
  int enemycount, fog;
  // A density of -1 means fogdensity was never read.
  float density;
  // kUnset, equal to ResetMission's fog colour, means fogcolor was never read.
  Vec3 colour;
};

// Every key a mission file can set. In the menu form its leading level line stops all later reads,
// so every field stays as reset.
const std::string kFull = "level: test\nmusic: song\nenemycount: 3\nfog: 1\nfogdensity: 2.5\nfogcolor: 0.1 0.2 0.3\n";
// No level line, so the menu form reads every key of it.
const std::string kMenuFile = "music: theme\nenemycount: 4\nfog: 1\nfogdensity: 6\nfogcolor: 0.5 0.25 1\n";
// Matches the colour ResetMission writes, so "unset" can be compared like any other colour.
const Vec3 kUnset(-1, -1, -1);

// clang-format off
const MissionCase kMissionCases[] = {
    {"menu-less: every key", 0, "test", {{"test.cnt", kFull}}, {"test.lvl"}, true, 1, "test", "song", 3, 1, 2.5f,
     Vec3(0.1f, 0.2f, 0.3f)},
    {"menu-less: the file names the level", 0, "test", {{"test.cnt", "level: other\nmusic: m\n"}}, {"other.lvl"},
     true, 1, "other", "m", -7, 0, -1.0f, kUnset},
    {"menu-less: no mission file", 0, "test", {}, {"test.lvl"}, false, -1, "old-level", "old-music", -7, 0, -1.0f,
     kUnset},
    {"menu-less: fog 0 with density and colour", 0, "test",
     {{"test.cnt", "level: test\nmusic: a\nenemycount: 0\nfog: 0\nfogdensity: 4\nfogcolor: 1 1 1\n"}}, {"test.lvl"},
     true, 1, "test", "a", 0, 0, 4.0f, Vec3(1, 1, 1)},
    {"menu-less: density 1", 0, "test",
     {{"test.cnt", "level: test\nmusic: a\nenemycount: 0\nfog: 7\nfogdensity: 1\nfogcolor: 0 0 0\n"}}, {"test.lvl"},
     true, 1, "test", "a", 0, 1, 1.0f, Vec3(0, 0, 0)},
    {"menu-less: music longer than its field", 0, "test",
     {{"test.cnt", "level: test\nmusic: " + Repeat('m', 100) + "\nenemycount: 3\nfog: 1\n"}}, {"test.lvl"}, true, 1,
     "test", Repeat('m', 63), -7, 0, -1.0f, kUnset},
    {"menu-less: level longer than its field", 0, "test",
     {{"test.cnt", "level: " + Repeat('x', 80) + "\nmusic: a\n"}}, {}, true, 0, Repeat('x', 63), "old-music", -7, 0,
     -1.0f, kUnset},
    {"menu-less: a name too long for a path", 0, Repeat('n', 300), {}, {}, false, -1, "old-level", "old-music", -7, 0,
     -1.0f, kUnset},
    {"menu: q3dm1.lvl reads q3dm1.cnt", 1, "q3dm1.lvl", {{"q3dm1.cnt", kMenuFile}}, {"q3dm1.lvl"}, true, 1,
     "old-level", "theme", 4, 1, 6.0f, Vec3(0.5f, 0.25f, 1.0f)},
    {"menu: a.b.lvl reads a.cnt", 1, "a.b.lvl",
     {{"a.cnt", kMenuFile}, {"a.b.cnt", "music: wrong\nenemycount: 99\n"}}, {"a.b.lvl"}, true, 1, "old-level", "theme",
     4, 1, 6.0f, Vec3(0.5f, 0.25f, 1.0f)},
    {"menu: no mission file", 1, "q3dm1.lvl", {}, {"q3dm1.lvl"}, true, 1, "old-level", "old-music", -7, 0, -1.0f,
     kUnset},
    {"menu: no level file either", 1, "gone.lvl", {}, {}, true, 0, "old-level", "old-music", -7, 0, -1.0f, kUnset},
    {"menu: a level line stops every later read", 1, "test.lvl", {{"test.cnt", kFull}}, {"test.lvl"}, true, 1,
     "old-level", "old-music", -7, 0, -1.0f, kUnset},
    {"menu: an unknown key stops the reads after it", 1, "test.lvl",
     {{"test.cnt", "music: a\nenemycount: 2\nweather: rain\nfog: 1\nfogdensity: 3\n"}}, {"test.lvl"}, true, 1,
     "old-level", "a", 2, 0, -1.0f, kUnset},
    {"menu: a name too long for a path", 1, Repeat('n', 300) + ".lvl", {}, {}, true, 0, "old-level", "old-music", -7,
     0, -1.0f, kUnset},
    {"menu: a name reaching out of base/", 1, "../../outside.lvl", {{"../../outside.cnt", kMenuFile}},
     {"../../outside.lvl"}, true, 0, "old-level", "old-music", -7, 0, -1.0f, kUnset},
    {"menu: a name leading into another folder of base/", 1, "../maps/q3dm1.lvl", {{"../maps/q3dm1.cnt", kMenuFile}},
     {"../maps/q3dm1.lvl"}, true, 1, "old-level", "theme", 4, 1, 6.0f, Vec3(0.5f, 0.25f, 1.0f)},
    {"menu: the content builder's hall", 1, "hall.lvl", {}, {"hall.lvl"}, true, 1, "old-level", "none", 0, 1, 3.0f,
     Vec3(0.45f, 0.5f, 0.6f)},
};
// clang-format on

TEST_F(MissionGl, MissionFileTable) {
  // Each case rebuilds base/missions from nothing, so no file from an earlier case can be read by
  // a later one.
  for (const MissionCase& c : kMissionCases) {
    SCOPED_TRACE(c.label);
    ResetMission();
    std::error_code error;
    // The error_code overload does not throw when the folder is already gone.
    std::filesystem::remove_all("base/missions", error);
    std::filesystem::create_directories("base/missions");
    // base/maps must exist for the "../maps/q3dm1" case to write its files through
    // base/missions/...
    std::filesystem::create_directories("base/maps");
    for (const auto& file : c.files) ASSERT_TRUE(WriteText("base/missions/" + file.first, file.second));
    for (const std::string& level : c.levels) ASSERT_TRUE(SaveTestLevel(level));
    // The hall case takes its mission file from DemoHallMission, which gives music "none", fog 1,
    // density 3 and colour (0.45, 0.5, 0.6).
    if (std::string(c.label).find("hall") != std::string::npos) {
      ASSERT_TRUE(WriteMissionFile("base/missions/hall.cnt", DemoHallMission()));
    }
    gMenuRun = static_cast<uint8_t>(c.menuRun);

    // Boxes appear on stderr as "MessageBox [...]" lines, so capturing it shows which boxes a load
    // raised.
    testing::internal::CaptureStderr();
    // Example from the table: in the menu form "a.b.lvl" reads a.cnt, not a.b.cnt, and
    // gMission.level keeps "old-level" whatever the file says.
    const bool result = gMission.LoadMission(c.name.c_str());
    const std::string boxes = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.result);
    if (c.result) {
      EXPECT_EQ(boxes.find("Mission file not found!"), std::string::npos);
    } else {
      EXPECT_NE(boxes.find("Mission file not found!"), std::string::npos) << boxes;
    }
    // -1: LoadMission made no map object. 0: a map object whose level did not load (missing, too
    // long a name, or reaching out of base/). 1: a level with faces.
    if (c.map < 0) {
      EXPECT_EQ(gMission.levelMap, nullptr);
    } else {
      ASSERT_NE(gMission.levelMap, nullptr);
      EXPECT_EQ(gMission.levelMap->faceCount > 0, c.map == 1);
    }
    EXPECT_EQ(std::string(gMission.level), c.level);
    EXPECT_EQ(std::string(gMission.music), c.music);
    EXPECT_EQ(gMission.enemycount, c.enemycount);
    EXPECT_EQ(gMission.fog, c.fog);
    EXPECT_FLOAT_EQ(gMission.fogDensity, c.density);
    EXPECT_FLOAT_EQ(gMission.fogColour.x, c.colour.x);
    EXPECT_FLOAT_EQ(gMission.fogColour.y, c.colour.y);
    EXPECT_FLOAT_EQ(gMission.fogColour.z, c.colour.z);
  }
}

// A named pipe as the mission file or the level: refused at once, as a missing file is (a pipe
// would hold the start-up, a menu button or the console's load in open() for ever).
struct PipeMissionCase {
  // One case per pipe: which file is the pipe, in which form, and what LoadMission must then give.
  const char* label;
  int menuRun;
  const char* name;
  const char* pipe;  // below base/missions
  bool result;
  // Whether the map ends up with faces; a piped level leaves an empty map while the load still
  // returns true.
  bool levelLoaded;
};

TEST_F(MissionGl, NamedPipesAreRefusedAtOnce) {
  const PipeMissionCase cases[] = {
      {"menu-less: the mission file", 0, "test", "test.cnt", false, false},
      {"menu-less: the level", 0, "test", "test.lvl", true, false},
      {"menu: the mission file", 1, "test.lvl", "test.cnt", true, true},
      {"menu: the level", 1, "test.lvl", "test.lvl", true, false},
  };
  for (const PipeMissionCase& c : cases) {
    SCOPED_TRACE(c.label);
    ResetMission();
    std::error_code error;
    std::filesystem::remove_all("base/missions", error);
    std::filesystem::create_directories("base/missions");
    // The file that is not the pipe is written normally; this test.cnt holds only "level: test".
    if (std::string(c.pipe) != "test.cnt") {
      ASSERT_TRUE(WriteText("base/missions/test.cnt", "level: test\n"));
    }
    if (std::string(c.pipe) != "test.lvl") {
      ASSERT_TRUE(SaveTestLevel("test.lvl"));
    }
    const std::string pipe = std::string("base/missions/") + c.pipe;
    ASSERT_TRUE(test_pipes::MakeNamedPipe(pipe));
    gMenuRun = static_cast<uint8_t>(c.menuRun);
    // Starts as the opposite of the expectation, so a call that never returns cannot pass the
    // EXPECT_EQ below.
    bool result = !c.result;
    testing::internal::CaptureStderr();
    // A load held in open() on the pipe would miss the one-second limit. Menu-less, a piped
    // mission file fails like a missing one; in the menu form the level from test.lvl still loads.
    EXPECT_TRUE(test_pipes::FinishesWithin(std::chrono::milliseconds(1000), pipe, [&] {
      result = gMission.LoadMission(c.name);
    })) << "waited on the pipe";
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    if (!c.result) {
      EXPECT_NE(boxes.find("Mission file not found!"), std::string::npos) << boxes;
    } else {
      ASSERT_NE(gMission.levelMap, nullptr);
      EXPECT_EQ(gMission.levelMap->faceCount > 0, c.levelLoaded);
    }
  }
}

// Each load replaces gMission.levelMap; the large level has a face count different from the test
// level's, which tells the two maps apart.
TEST_F(MissionGl, ASecondLoadReplacesTheFirstMap) {
  ASSERT_TRUE(SaveTestLevel("test.lvl"));
  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  const int firstFaces = gMission.levelMap->faceCount;
  ASSERT_GT(firstFaces, 0);
  ASSERT_TRUE(lvl::SaveLvl("base/missions/hall.lvl", lvl::BuildLargeLevel(200)));
  ASSERT_TRUE(gMission.LoadMission("hall.lvl"));  // under the leak checker, the first map is freed
  ASSERT_NE(gMission.levelMap, nullptr);
  EXPECT_NE(gMission.levelMap->faceCount, firstFaces);
  // Unloading leaves a map object with no faces rather than a null pointer, which the next line
  // relies on.
  gMission.UnloadMissionLevel();
  EXPECT_EQ(gMission.levelMap->faceCount, 0);
}

// ---- Traces through the mission's map ----

TEST_F(MissionGl, TracesWithoutAMapHitNothing) {
  // With no map a trace runs its full length: fraction 1 and the end at the target point;
  // gTraceResult holds the same fraction.
  const TraceResult miss = TraceMapByValue(Vec3(1, 2, 3), Vec3(100, 2, 3));
  EXPECT_EQ(miss.fraction, 1.0f);
  EXPECT_EQ(miss.end.x, 100.0f);
  EXPECT_EQ(gTraceResult.fraction, 1.0f);
  // A map object whose level did not load is no different.
  ASSERT_TRUE(gMission.LoadMission("nothing-here.lvl"));
  const TraceResult empty = TraceMapByValue(Vec3(1, 2, 3), Vec3(100, 2, 3));
  EXPECT_EQ(empty.fraction, 1.0f);
  EXPECT_EQ(empty.end.x, 100.0f);
}

TEST_F(MissionGl, TracesRunOnTheMissionsMap) {
  ASSERT_TRUE(SaveTestLevel("test.lvl"));
  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  // From the start point (GL axes) straight down onto the floor at y 0.
  const TraceResult down = TraceMapByValue(Vec3(96, 40, -256), Vec3(96, -1000, -256));
  EXPECT_LT(down.fraction, 1.0f);
  // The floor is at y 0, met within 0.05, and its normal points straight up.
  EXPECT_NEAR(down.end.y, 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(down.normal.y, 1.0f);
}

// ---- DrawMission's fog ----

struct FogState {
  bool enabled;
  float density, start, end, colour[4];
  int hint, mode, activeUnit;
  bool lighting, light0, textures[3];
};

// Texture enables are per unit, so each unit is made active in turn; the active unit read first is
// put back, so reading does not change the state.
FogState ReadFogState() {
  FogState s{};
  s.enabled = glIsEnabled(GL_FOG) == GL_TRUE;
  glGetFloatv(GL_FOG_DENSITY, &s.density);
  glGetFloatv(GL_FOG_START, &s.start);
  glGetFloatv(GL_FOG_END, &s.end);
  glGetFloatv(GL_FOG_COLOR, s.colour);
  glGetIntegerv(GL_FOG_HINT, &s.hint);
  glGetIntegerv(GL_FOG_MODE, &s.mode);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
  s.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  s.light0 = glIsEnabled(GL_LIGHT0) == GL_TRUE;
  const GLenum units[3] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2};
  for (int i = 0; i < 3; ++i) {
    glActiveTexture(units[i]);
    s.textures[i] = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
  }
  glActiveTexture(static_cast<GLenum>(s.activeUnit));
  return s;
}

// Sets every value opposite to what DrawMission must leave: fog off, density 0.75, start 3, end 4,
// fastest hint, all three texture units on, unit 1 active, lighting off. Each expectation can then
// pass only if DrawMission made the change.
void PrepareFogState() {
  // Fog goes through SetGlCap; the rest is raw GL, so ResyncGlState runs last.
  SetGlCap(GlCap::Fog, false);
  glFogf(GL_FOG_DENSITY, 0.75f);
  glFogf(GL_FOG_START, 3.0f);
  glFogf(GL_FOG_END, 4.0f);
  glHint(GL_FOG_HINT, GL_FASTEST);
  for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
  }
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  ResyncGlState();  // set round the state owner
}

TEST_F(MissionGl, DrawMissionSetsUpFogOnlyWithTheFlag) {
  struct Case {
    const char* label;
    uint8_t fog;
    float density;
  };
  const Case cases[] = {{"fog on, density 1", 1, 1.0f}, {"fog on, density 25", 1, 25.0f}, {"fog off", 0, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    gMission.fog = c.fog;
    gMission.fogDensity = c.density;
    gMission.fogColour = Vec3(0.25f, 0.5f, 0.75f);
    PrepareFogState();
    gMission.DrawMission();
    const FogState s = ReadFogState();
    EXPECT_EQ(s.enabled, c.fog != 0);
    if (c.fog) {
      // The mission's density is divided by 1000: 25 becomes 0.025 and 1 becomes 0.001.
      EXPECT_FLOAT_EQ(s.density, c.density / 1000.0f);
      EXPECT_FLOAT_EQ(s.start, 0.0f);
      EXPECT_FLOAT_EQ(s.end, 500.0f);
      EXPECT_EQ(s.hint, GL_NICEST);
      EXPECT_FLOAT_EQ(s.colour[0], 0.25f);
      EXPECT_FLOAT_EQ(s.colour[1], 0.5f);
      EXPECT_FLOAT_EQ(s.colour[2], 0.75f);
      EXPECT_FLOAT_EQ(s.colour[3], 1.0f);
      // Radial eye distance where the driver offers it.
      const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
      if (extensions != nullptr && std::strstr(extensions, "GL_NV_fog_distance") != nullptr) {
        GLint distanceMode = 0;
        glGetIntegerv(0x855A, &distanceMode);
        EXPECT_EQ(distanceMode, 0x855C);
      }
    } else {
      EXPECT_FLOAT_EQ(s.density, 0.75f) << "no fog parameter is touched";
      EXPECT_FLOAT_EQ(s.start, 3.0f);
      EXPECT_EQ(s.hint, GL_FASTEST);
    }
    // With GL_EXP the fog factor is exp(-density x distance), so start and end do not change the
    // picture.
    EXPECT_EQ(s.mode, GL_EXP) << "the mode stays at the default";
    // Whether fog is on or off, DrawMission leaves lighting and light 0 on, unit 0 active and 2D
    // texturing off on all three units.
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.light0);
    EXPECT_EQ(s.activeUnit, GL_TEXTURE0);
    EXPECT_FALSE(s.textures[0]);
    EXPECT_FALSE(s.textures[1]);
    EXPECT_FALSE(s.textures[2]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // DrawMission never switches fog off itself.
  gMission.fog = 0;
  glEnable(GL_FOG);
  gMission.DrawMission();
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  // Fog is switched off through the state owner so the next case starts without it.
  SetGlCap(GlCap::Fog, false);
}

// Room A seen along +x from beside the pillar: the centre pixel is the dividing wall, 400 away.
void LookAlongTheHall() {
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near plane 4 and far plane 4000, so the wall 400 away lies well inside the view volume.
  gluPerspective(45.0, 1024.0 / 768.0, 4.0, 4000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // gCamera and the modelview matrix get the same eye and target, one unit along +x; the frustum
  // is taken only after both are set.
  gCamera.PositionCamera(96, 100, -400, 97, 100, -400, 0, 1, 0);
  gluLookAt(96, 100, -400, 97, 100, -400, 0, 1, 0);
  gFrustum.ExtractFrustum();
  glClearColor(0, 0, 0, 1);
  // Cleared to black each time, so the centre pixel shows only this draw.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
}

TEST_F(MissionGl, FogTintsTheLevelInTheFogColour) {
  ASSERT_TRUE(SaveTestLevel("test.lvl"));
  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  ASSERT_GT(gMission.levelMap->faceCount, 0);
  unsigned char clear[3], fogged[3];

  gMission.fog = 0;
  LookAlongTheHall();
  gMission.DrawMission();
  // (512, 384) is the centre of the 1024 x 768 viewport, where the dividing wall lies.
  gl_->ReadPixel(512, 384, clear);

  // Density 20 is a GL density of 0.02: the wall 400 units away is fogged away entirely.
  gMission.fog = 1;
  gMission.fogDensity = 20.0f;
  gMission.fogColour = Vec3(0, 1, 0);
  LookAlongTheHall();
  gMission.DrawMission();
  gl_->ReadPixel(512, 384, fogged);
  SetGlCap(GlCap::Fog, false);

  EXPECT_GT(clear[0] + clear[1] + clear[2], 30) << "the level is drawn";
  // The wall's own green stays below 200, so a green of 247 or more can only come from the fog.
  EXPECT_LT(clear[1], 200);
  EXPECT_LE(fogged[0], 8);
  EXPECT_GE(fogged[1], 247);
  EXPECT_LE(fogged[2], 8);

  // A faint fog only shifts the colour.
  gMission.fogDensity = 0.5f;
  LookAlongTheHall();
  gMission.DrawMission();
  unsigned char faint[3];
  gl_->ReadPixel(512, 384, faint);
  SetGlCap(GlCap::Fog, false);
  EXPECT_GT(faint[1], clear[1]);
  EXPECT_LT(faint[1], fogged[1]);
  gMission.fog = 0;
}

// ---- The level start ----

TEST_F(MissionGl, StartMapPutsTheCameraOnTheStartPoint) {
  ASSERT_TRUE(SaveTestLevel("test.lvl"));
  gStartPosition = Vec3(0, 0, 0);
  // In the menu form the name is the level file itself, read from base/missions.
  EXPECT_TRUE(StartMap("test.lvl"));
  // The test level holds exactly one start point.
  ASSERT_EQ(gStartPointCount, 1);
  // The level's start point is at (96, 256, 40) in map axes: (x, z, -y) in GL axes.
  EXPECT_FLOAT_EQ(gStartPosition.x, 96.0f);
  EXPECT_FLOAT_EQ(gStartPosition.y, 40.0f);
  EXPECT_FLOAT_EQ(gStartPosition.z, -256.0f);
  const Vec3 position = gCamera.GetCameraPosition();
  EXPECT_FLOAT_EQ(position.x, 96.0f);
  EXPECT_FLOAT_EQ(position.y, 40.0f);
  EXPECT_FLOAT_EQ(position.z, -256.0f);
  // One unit further along GL z, then turned about the up axis by 360, which the camera takes
  // as radians: the view ends up at (sin 360, 0, cos 360) from the position.
  const Vec3 view = gCamera.GetCameraViewPoint();
  EXPECT_NEAR(view.x, 96.0f + std::sin(360.0f), 1e-4f);
  EXPECT_NEAR(view.y, 40.0f, 1e-4f);
  EXPECT_NEAR(view.z, -256.0f + std::cos(360.0f), 1e-4f);
  // The up vector is the GL y axis.
  EXPECT_FLOAT_EQ(gCamera.up.y, 1.0f);
  ASSERT_NE(gMission.levelMap, nullptr);
  EXPECT_GT(gMission.levelMap->faceCount, 0);
}

TEST_F(MissionGl, StartMapWithoutTheMenuLoadsTheTestMission) {
  // Without the menu the name passed is ignored; the level comes from base/missions/test.cnt,
  // whose level line says "test".
  gMenuRun = 0;
  ASSERT_TRUE(SaveTestLevel("test.lvl"));
  ASSERT_TRUE(WriteMissionFile("base/missions/test.cnt", DemoTestMission()));
  EXPECT_TRUE(StartMap("whatever.lvl"));
  EXPECT_STREQ(gMission.level, "test");
  // DemoTestMission's values: music "none", one enemy, fog off and a density of 1.
  EXPECT_STREQ(gMission.music, "none");
  EXPECT_EQ(gMission.enemycount, 1);
  EXPECT_EQ(gMission.fog, 0);
  EXPECT_FLOAT_EQ(gMission.fogDensity, 1.0f);
  EXPECT_FLOAT_EQ(gStartPosition.x, 96.0f);
  EXPECT_FLOAT_EQ(gStartPosition.z, -256.0f);
}

}  // namespace
