// Under a real GL context: the world entities built from a real level's spawner tables, the
// fires and smoke culled by their own frustum, wireframe mode, and the boxes that gorks and
// coins move as they are drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/spawners.h"
#include "engine/math/vec3.h"
#include "game/camera.h"
#include "game/coin.h"
#include "game/game_world.h"
#include "game/gork.h"
#include "game/mission.h"
#include "game/world_entities.h"
#include "support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/fixture_missions.h"

namespace {

// A view from the origin down -z: 60 degrees high, 4:3.
void SetView() {
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, 1024.0 / 768.0, 1.0, 10000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gCamera.position = Vec3(0, 0, 0);
  gCamera.PublishView();
}

// One fire or smoke record of the spawner tables, its origin given in GL axes.
void SetFire(int i, Vec3 gl, float emit, float size) {
  gFireOrigins[i] = Vec3(gl.x, -gl.z, gl.y);
  gFireColours[i] = Vec3(0, 0, 0);
  gFireSizes[i] = size;
  gFireEmitRates[i] = emit;
  gFireSpeeds[i] = 250.0f;
}

void SetSmoke(int i, Vec3 gl, float emit, float size) {
  gSmokeOrigins[i] = Vec3(gl.x, -gl.z, gl.y);
  gSmokeColours[i] = Vec3(0, 0, 0);
  gSmokeSizes[i] = size;
  gSmokeEmitRates[i] = emit;
  gSmokeSpeeds[i] = 85.0f;
}

class EntitiesGl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    const char* build = getenv("BRIVAN_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // The demo content (the gork, the effect images and the sounds) with the fixture level.
    ASSERT_EQ(system((std::string(build) + "/brivan_content " + folder_.path() + " > /dev/null").c_str()), 0);
    ASSERT_TRUE(lvl::WriteFixtureMissions(folder_.path() + "/base"));
    ResetSpawnerTables();
    gBoxRegistry.count = 0;
    ResetLevelRender();
    ResetTimer();
    ResetWorldEntities();
    SetView();
    ResyncGlState();  // a new context, or GL set up round the state owner
  }
  void TearDown() override {
    delete gMission.levelMap;
    gMission.levelMap = nullptr;
    ResetSpawnerTables();
    ResetLevelRender();
  }

  void LoadTestLevel() {
    gMission.levelMap = new LevelMap;
    ASSERT_TRUE(gMission.levelMap->LoadLevel("base/missions/test.lvl", LevelLoadMode::DataOnly));
  }

  GlTestContext gl_;
  TempFolder folder_;
};

TEST_F(EntitiesGl, ARealLevelGivesOneEntityPerSpawnerRecord) {
  LoadTestLevel();
  gWorldEntities.SpawnWorldEntities();
  EXPECT_EQ(WorldFireCount(), 1);
  EXPECT_EQ(WorldSmokeCount(), 1);
  EXPECT_EQ(WorldGorkCount(), 1);
  EXPECT_EQ(WorldCoinCount(), 3);

  for (const Texture* t : {&gParticleTexture, &gFlare2Texture, &gSmokeTexture}) EXPECT_TRUE(glIsTexture(t->glName));
  EXPECT_FALSE(gGorkModel.lower.animations.empty());

  const EffectParticleEmitter* fire = gFireEffects[0].effect();
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->max, 175);  // the default emit rate
  EXPECT_EQ(fire->origin.x, 380.0f);
  EXPECT_EQ(fire->origin.y, 8.0f);
  EXPECT_EQ(fire->origin.z, -120.0f);
  EXPECT_EQ(fire->size, 10.0f);
  EXPECT_FLOAT_EQ(fire->green, 0.6f);
  EXPECT_EQ(fire->textureId, gParticleTexture.glName);
  const FireSmokeEmitter* smoke = gSmokeEmitters[0].emitter();
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->textureId, gSmokeTexture.glName);
  EXPECT_EQ(smoke->origin.y, 40.0f);

  // The gork registers first, the coins after it.
  EXPECT_EQ(gBoxRegistry.count, 4);
  EXPECT_EQ(gGorks[0].boxIndex, 0);
  EXPECT_EQ(gGorks[0].position.x, 800.0f);
  EXPECT_EQ(gGorks[0].position.y, 24.0f);
  EXPECT_EQ(gGorks[0].position.z, -256.0f);
  const int amounts[3] = {5, 10, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gCoins[i].boxIndex, i + 1);
    EXPECT_EQ(gCoins[i].amount, amounts[i]);
  }
  EXPECT_EQ(gCoins[0].origin.x, 300.0f);
  EXPECT_EQ(gCoins[0].origin.z, -400.0f);
}

TEST_F(EntitiesGl, GorksAndCoinsMoveTheirBoxesWhenDrawn) {
  LoadTestLevel();
  gWorldEntities.SpawnWorldEntities();
  const int coinBox = gCoins[0].boxIndex;

  gWorldEntities.DrawGorksAndCoins();
  // The gork's box stands on the floor below it.
  EXPECT_NEAR(gGorks[0].floorTrace.end.y, 0.0f, 0.1f);
  EXPECT_NEAR(gBoxRegistry.position[0].y, 24.5f, 0.1f);
  EXPECT_EQ(gBoxRegistry.position[0].x, 800.0f);
  EXPECT_TRUE(gBoxRegistry.IsPointInBox(800.0f, 30.0f, -256.0f, 0));
  // The coin's box is one frame late: first at the end of the fresh trace result.
  EXPECT_EQ(gBoxRegistry.position[coinBox].x, 0.0f);
  EXPECT_EQ(gBoxRegistry.position[coinBox].y, 0.0f);
  EXPECT_EQ(gBoxRegistry.position[coinBox].z, 0.0f);
  EXPECT_FALSE(gBoxRegistry.IsPointInBox(300.0f, 5.0f, -400.0f, coinBox));
  gWorldEntities.DrawGorksAndCoins();
  EXPECT_EQ(gBoxRegistry.position[coinBox].x, 300.0f);
  EXPECT_NEAR(gBoxRegistry.position[coinBox].y, 0.0f, 0.1f);
  EXPECT_EQ(gBoxRegistry.position[coinBox].z, -400.0f);
  EXPECT_TRUE(gBoxRegistry.IsPointInBox(300.0f, 5.0f, -400.0f, coinBox));

  // A dead gork and a collected coin keep a box of no size that nothing is inside.
  gGorks[0].KillGork();
  gCoins[0].collected = 1;
  gWorldEntities.DrawGorksAndCoins();
  for (int box : {0, coinBox}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(gBoxRegistry.position[box].x, 0.0f);
    EXPECT_EQ(gBoxRegistry.firstExtent[box].y, 0.0f);
    EXPECT_EQ(gBoxRegistry.secondExtent[box].y, 0.0f);
    for (const Vec3& p : {Vec3(800, 30, -256), Vec3(300, 5, -400), Vec3(2, 2, 2), Vec3(0, 0, 0)})
      EXPECT_FALSE(gBoxRegistry.IsPointInBox(p.x, p.y, p.z, box));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EntitiesGl, WithoutALevelGorksAndCoinsFallToTheEndOfTheirTrace) {
  ASSERT_EQ(gMission.levelMap, nullptr);
  gBotTestOrigins[0] = Vec3(10, 20, 30);  // GL (10, 30, -20)
  gBotTestCount = 1;
  gCoinOrigins[0] = Vec3(-40, 50, 60);  // GL (-40, 60, -50)
  gCoinAmounts[0] = 3;
  gCoinCount = 1;
  gWorldEntities.SpawnWorldEntities();
  gWorldEntities.DrawGorksAndCoins();
  gWorldEntities.DrawGorksAndCoins();
  EXPECT_EQ(gGorks[0].floorTrace.fraction, 1.0f);
  EXPECT_EQ(gBoxRegistry.position[0].x, 10.0f);
  EXPECT_EQ(gBoxRegistry.position[0].y, 30.0f - 100000.0f + 24.5f);
  EXPECT_EQ(gBoxRegistry.position[0].z, -20.0f);
  EXPECT_EQ(gBoxRegistry.position[1].x, -40.0f);
  EXPECT_EQ(gBoxRegistry.position[1].y, 60.0f - 100000.0f);
  EXPECT_EQ(gBoxRegistry.position[1].z, -50.0f);
  // Out of the player's reach down there.
  gCamera.position = Vec3(-40, 60, -50);
  gCamera.PublishView();
  gWorldEntities.UpdateWorldEffects();
  EXPECT_EQ(gCoins[0].collected, 0);
}

TEST_F(EntitiesGl, TheFrustumDecidesWhichFiresAndSmokeDrawAndEmit) {
  // At 200 units the view reaches about 154 units to each side.
  SetFire(0, Vec3(0, 0, -200), 3.0f, 10.0f);     // ahead
  SetFire(1, Vec3(0, 0, 200), 3.0f, 10.0f);      // behind
  SetFire(2, Vec3(1000, 0, -200), 3.0f, 10.0f);  // far to the side
  SetFire(3, Vec3(160, 0, -200), 3.0f, 10.0f);   // its cube straddles the edge
  gFireCount = 4;
  SetSmoke(0, Vec3(0, 50, -300), 4.0f, 16.0f);
  SetSmoke(1, Vec3(0, 0, 500), 4.0f, 16.0f);
  gSmokeCount = 2;
  gWorldEntities.SpawnWorldEntities();

  gWorldEntities.DrawWorldEffects();
  EXPECT_FALSE(gEntityFrustum.PointInFrustum(160.0f, 0.0f, -200.0f));
  EXPECT_EQ(gFireDrawnCount, 2);
  EXPECT_EQ(gSmokeDrawnCount, 1);

  // No time passes: the particles emitted stay.
  gWorldEntities.UpdateWorldEffects();
  const int expected[4] = {3, 0, 0, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gFireEffects[i].effect()->alive, expected[i]) << i;
  EXPECT_EQ(gSmokeEmitters[0].emitter()->alive, 4);
  EXPECT_EQ(gSmokeEmitters[1].emitter()->alive, 0);

  // Time passes: fires out of view emit nothing new but still age what they have.
  gFrameTime = 20000.0f;
  gFireEffects[1].EmitEffectParticles(2);
  gWorldEntities.UpdateWorldEffects();
  EXPECT_EQ(gFireEffects[1].effect()->alive, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EntitiesGl, AFireShowsItsFlareExceptInWireframe) {
  SetFire(0, Vec3(0, 0, -200), 2.0f, 10.0f);
  gFireCount = 1;
  SetSmoke(0, Vec3(0, 0, -400), 2.0f, 16.0f);
  gSmokeCount = 1;
  gWorldEntities.SpawnWorldEntities();

  struct Case {
    uint8_t wireframe;
    int drawn;
    bool bright;
  };
  for (const Case& c : {Case{0, 1, true}, Case{1, 0, false}, Case{0, 1, true}}) {
    SCOPED_TRACE(static_cast<int>(c.wireframe));
    gWireframe = c.wireframe;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetView();
    gWorldEntities.DrawWorldEffects();
    EXPECT_EQ(gFireDrawnCount, c.drawn);
    EXPECT_EQ(gSmokeDrawnCount, c.drawn);
    unsigned char centre[3];
    gl_.ReadPixel(512, 384, centre);
    if (c.bright) {
      EXPECT_GT(centre[0], 200);
      EXPECT_GT(centre[1], 150);
    } else {
      EXPECT_EQ(centre[0], 0);
      EXPECT_EQ(centre[1], 0);
      EXPECT_EQ(centre[2], 0);
    }
    // The flare keeps its size on screen: well inside 20 units at 200, nothing at the corner.
    unsigned char corner[3];
    gl_.ReadPixel(20, 20, corner);
    EXPECT_EQ(corner[0], 0);
  }

  // A level without fires or smoke: nothing is drawn and the counters show 0.
  gFireCount = 0;
  gSmokeCount = 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetView();
  gWorldEntities.DrawWorldEffects();
  EXPECT_EQ(gFireDrawnCount, 0);
  EXPECT_EQ(gSmokeDrawnCount, 0);
  unsigned char centre[3];
  gl_.ReadPixel(512, 384, centre);
  EXPECT_EQ(centre[0], 0);
}

TEST_F(EntitiesGl, EmitRatesAreTruncatedTowardZero) {
  SetFire(0, Vec3(0, 0, -200), 2.9f, 10.0f);
  SetFire(1, Vec3(0, 0, -220), 0.99f, 10.0f);
  gFireCount = 2;
  SetSmoke(0, Vec3(0, 0, -300), 5.7f, 16.0f);
  gSmokeCount = 1;
  gWorldEntities.SpawnWorldEntities();
  ASSERT_NE(gFireEffects[0].effect(), nullptr);
  EXPECT_EQ(gFireEffects[0].effect()->max, 2);
  EXPECT_EQ(gFireEffects[1].effect()->max, 0);
  EXPECT_EQ(gSmokeEmitters[0].emitter()->max, 5);
  gWorldEntities.DrawWorldEffects();
  gWorldEntities.UpdateWorldEffects();
  EXPECT_EQ(gFireEffects[0].effect()->alive, 2);
  EXPECT_EQ(gFireEffects[1].effect()->alive, 0);
  EXPECT_EQ(gSmokeEmitters[0].emitter()->alive, 5);
}

TEST(EmitCount, TruncatesAndHoldsToTheIntRange) {
  struct Case {
    float emit;
    int count;
  };
  const Case cases[] = {{2.9f, 2},        {0.99f, 0},        {7.0f, 7},
                        {-1.5f, -1},      {175.0f, 175},     {std::numeric_limits<float>::quiet_NaN(), 0},
                        {1e12f, INT_MAX}, {-1e12f, INT_MIN}, {std::numeric_limits<float>::infinity(), INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(EmitCountOf(c.emit), c.count) << c.emit;
}

TEST_F(EntitiesGl, CountersBeyondTheTablesUseOnlyTheRecordsHeld) {
  LoadTestLevel();
  for (int i = 0; i < kMaxSpawnedEntities; ++i) {
    SetFire(i, Vec3(static_cast<float>(i % 10) * 5.0f, 0, -200), 1.0f, 5.0f);
    SetSmoke(i, Vec3(0, static_cast<float>(i % 10) * 5.0f, -300), 1.0f, 5.0f);
    gBotTestOrigins[i] = Vec3(100.0f + i, 256.0f, 24.0f);
    gCoinOrigins[i] = Vec3(300.0f + i, 400.0f, 24.0f);
    gCoinAmounts[i] = 1;
    gWaypointOrigins[i] = Vec3(620.0f, 100.0f + i, 24.0f);
  }
  gFireCount = 300;
  gSmokeCount = 129;
  gBotTestCount = 1000;
  gCoinCount = 200;
  gWaypointCount = 400;
  EXPECT_EQ(WorldFireCount(), kMaxSpawnedEntities);
  EXPECT_EQ(WorldSmokeCount(), kMaxSpawnedEntities);
  EXPECT_EQ(WorldGorkCount(), kMaxSpawnedEntities);
  EXPECT_EQ(WorldCoinCount(), kMaxSpawnedEntities);
  gWorldEntities.SpawnWorldEntities();
  EXPECT_EQ(gBoxRegistry.count, 2 * kMaxSpawnedEntities);
  EXPECT_EQ(gCoins[kMaxSpawnedEntities - 1].boxIndex, 2 * kMaxSpawnedEntities - 1);

  gWorldEntities.DrawGorksAndCoins();
  gWorldEntities.DrawWorldEffects();
  EXPECT_EQ(gFireDrawnCount, kMaxSpawnedEntities);
  EXPECT_EQ(gSmokeDrawnCount, kMaxSpawnedEntities);
  gCamera.position = Vec3(300.0f, 0.0f, -400.0f);
  gCamera.PublishView();
  gWorldEntities.DrawGorksAndCoins();
  gWorldEntities.UpdateWorldEffects();
  // The coins within reach of (300, 0, -400) on the floor: x 300 to 334.
  EXPECT_EQ(gScore, 35);
  gScore = 0;
}

}  // namespace

// In a mission without fog, gorks and coins keep their colours: GL's default fog (black, dense)
// must not be switched on for them. In a fogged mission they take the mission's fog.
TEST_F(EntitiesGl, GorksAndCoinsAreDrawnInTheirColoursInAClearMission) {
  LoadTestLevel();
  gWorldEntities.SpawnWorldEntities();
  ASSERT_TRUE(gCoinsModel.LoadSingleMd3Model("base/models/items", "coins"));
  // The gork's debug segment is drawn without fog, so only the coin shows the fogged case.
  struct Case {
    const char* what;
    Vec3 eye, target;
    bool blackInFog;
  } cases[] = {{"coin", Vec3(300, 40, -320), Vec3(300, 5, -400), true},
               {"gork", Vec3(800, 40, -120), Vec3(800, 30, -256), false}};
  for (uint8_t fog : {0, 1}) {
    gMission.fog = fog;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fog ? " in fog" : " in a clear mission"));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDisable(GL_FOG);
      glEnable(GL_DEPTH_TEST);
      glLoadIdentity();
      gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, 0, 1, 0);
      gWorldEntities.DrawGorksAndCoins();
      int brightest = 0;
      for (int y = 234; y < 534; y += 6) {
        for (int x = 362; x < 662; x += 6) {
          unsigned char rgb[3];
          gl_.ReadPixel(x, y, rgb);
          brightest = std::max(brightest, rgb[0] + rgb[1] + rgb[2]);
        }
      }
      // GL's default fog turns everything at these distances fully black.
      if (!fog) {
        EXPECT_GT(brightest, 90) << c.what;
      } else if (c.blackInFog) {
        EXPECT_LT(brightest, 16) << c.what;
      }
      EXPECT_FALSE(glIsEnabled(GL_FOG));
    }
  }
  gMission.fog = 0;
}
