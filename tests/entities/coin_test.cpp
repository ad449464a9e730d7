// Coin pickups without drawing: the 35-unit radius, several coins in one frame, the score,
// and the downward trace the coins and gorks stand on.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "engine/level/box_registry.h"
#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "engine/math/vec3.h"
#include "engine/media/sound.h"
#include "game/camera.h"
#include "game/coin.h"
#include "game/floor_trace.h"
#include "game/game_world.h"
#include "game/mission.h"
#include "game/world_entities.h"
#include "platform/audio.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/wav_writer.h"

namespace {

class CoinTest : public ::testing::Test {
protected:
  // The mixer runs even without an audio device: the gold sound's voice can be watched.
  static void SetUpTestSuite() {
    InitSoundSystem(22050, 16);
    TempFolder folder;
    if (WriteWav16("gold.wav", 22050, 1, MakeTone(22050, 20.0, 900.0, 0.5)))
      gGoldSound.LoadSoundEffect("gold.wav", false, 100);
  }
  static void TearDownTestSuite() {
    gGoldSound.LoadSoundEffect("", false, 100);  // gives its voice back
    ShutdownSoundSystem();
  }

  // Silent again, at a level that no pickup sets.
  static void QuietGold() {
    platform::SetAudioVoicePaused(gGoldSound.channel, true);
    platform::SetAudioVoiceLevel(gGoldSound.channel, 100);
  }

  void SetUp() override {
    ASSERT_GE(gGoldSound.channel, 0);
    QuietGold();
    ResetWorldEntities();
    gBoxRegistry.count = 0;
    ResetCamera();
  }
  void TearDown() override { ResetWorldEntities(); }

  // A coin whose last floor trace ended at floor.
  static void Place(CoinPickup& coin, Vec3 floor, int amount) {
    coin.SetupCoin(floor.x, floor.y + 24.0f, floor.z, amount);
    coin.floorTrace.end = floor;
  }
};

struct RadiusCase {
  float distance;
  bool collected;
};

TEST_F(CoinTest, CollectedOnlyWithinThirtyFiveUnitsOfThePlayer) {
  const RadiusCase cases[] = {{0.0f, true},   {20.0f, true},   {34.99f, true},
                              {35.0f, false}, {35.01f, false}, {500.0f, false}};
  // Along every axis: the distance is measured in 3D from the coin's floor position.
  const Vec3 directions[] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1), Vec3(0.6f, 0.0f, 0.8f)};
  for (const RadiusCase& c : cases) {
    for (const Vec3& d : directions) {
      SCOPED_TRACE(c.distance);
      gScore = 0;
      QuietGold();
      gCamera.position = Vec3(100, 50, -30);
      CoinPickup coin;
      Place(coin, gCamera.position + d * c.distance, 5);
      coin.CheckCoinPickup();
      EXPECT_EQ(coin.collected != 0, c.collected);
      EXPECT_EQ(gScore, c.collected ? 5 : 0);
      // The gold sound plays at level 85 for a pickup only.
      EXPECT_EQ(platform::IsAudioVoicePlaying(gGoldSound.channel), c.collected);
      EXPECT_EQ(platform::GetAudioVoiceLevel(gGoldSound.channel), c.collected ? 85 : 100);
    }
  }
}

TEST_F(CoinTest, TwoCoinsInReachAreBothCollectedInOneFrame) {
  CoinPickup a, b, far;
  Place(a, Vec3(10, 0, 0), 5);
  Place(b, Vec3(-10, 0, 5), 10);
  Place(far, Vec3(300, 0, 0), 100);
  for (CoinPickup* coin : {&a, &b, &far}) coin->CheckCoinPickup();
  EXPECT_EQ(a.collected, 1);
  EXPECT_EQ(b.collected, 1);
  EXPECT_EQ(far.collected, 0);
  EXPECT_EQ(gScore, 15);
}

TEST_F(CoinTest, AmountsAreAddedUnchangedNegativeOnesIncluded) {
  const int amounts[] = {5, -7, 0, 12, -100};
  int expected = 0;
  for (int amount : amounts) {
    CoinPickup coin;
    Place(coin, Vec3(1, 1, 1), amount);
    coin.CheckCoinPickup();
    expected += amount;
    EXPECT_EQ(gScore, expected);
  }
  EXPECT_EQ(gScore, -90);
}

TEST_F(CoinTest, TheScoreWrapsAtTheIntRangeWithoutOverflowing) {
  gScore = INT_MAX;
  CoinPickup coin;
  Place(coin, Vec3(0, 0, 0), 1);
  coin.CheckCoinPickup();
  EXPECT_EQ(gScore, INT_MIN);
}

TEST_F(CoinTest, ACollectedCoinStaysCollected) {
  CoinPickup coin;
  Place(coin, Vec3(0, 0, 0), 25);
  coin.CheckCoinPickup();
  ASSERT_EQ(gScore, 25);
  const Vec3 positions[] = {Vec3(1000, 0, 0), Vec3(0, 0, 0), Vec3(5, 0, 5), Vec3(0, 0, 0)};
  for (const Vec3& p : positions) {
    gCamera.position = p;
    coin.CheckCoinPickup();
    EXPECT_EQ(coin.collected, 1);
    EXPECT_EQ(gScore, 25);
  }
}

TEST_F(CoinTest, SetupRegistersABoxAtTheOrigin) {
  CoinPickup first, second;
  first.SetupCoin(1, 2, 3, 7);
  second.SetupCoin(4, 5, 6, -2);
  EXPECT_EQ(first.boxIndex, 0);
  EXPECT_EQ(second.boxIndex, 1);
  EXPECT_EQ(gBoxRegistry.count, 2);
  EXPECT_EQ(gBoxRegistry.position[1].x, 4.0f);
  EXPECT_EQ(gBoxRegistry.firstExtent[1].z, -16.0f);
  EXPECT_EQ(gBoxRegistry.secondExtent[1].z, 16.0f);
  EXPECT_EQ(second.amount, -2);
  EXPECT_TRUE(gBoxRegistry.IsPointInBox(5, 6, 7, 0));
}

TEST(FloorTrace, WithoutALevelNothingIsHit) {
  ASSERT_EQ(gMission.levelMap, nullptr);
  const TraceResult r = TraceToFloor(Vec3(12, 34, -56));
  EXPECT_EQ(r.fraction, 1.0f);
  EXPECT_EQ(r.end.x, 12.0f);
  EXPECT_EQ(r.end.y, 34.0f - 100000.0f);
  EXPECT_EQ(r.end.z, -56.0f);
}

TEST(FloorTrace, FindsTheFloorOfARealLevel) {
  TempFolder folder;
  std::filesystem::create_directories("base/missions");
  ASSERT_TRUE(lvl::SaveLvl("base/missions/test.lvl", lvl::BuildTestLevel()));
  ResetSpawnerTables();
  gMission.levelMap = new LevelMap;
  ASSERT_TRUE(gMission.levelMap->LoadLevel("base/missions/test.lvl", LevelLoadMode::DataOnly));
  // The coin at map (300, 400, 24) stands on the floor of room A (map z 0).
  const TraceResult onFloor = TraceToFloor(MapToGlAxes(Vec3(300, 400, 24)));
  EXPECT_LT(onFloor.fraction, 1.0f);
  EXPECT_NEAR(onFloor.end.y, 0.0f, 0.1f);
  EXPECT_EQ(onFloor.end.x, 300.0f);
  EXPECT_EQ(onFloor.end.z, -400.0f);
  // On top of the pillar (map 200..264 x 200..264, 128 high).
  const TraceResult onPillar = TraceToFloor(MapToGlAxes(Vec3(230, 230, 200)));
  EXPECT_NEAR(onPillar.end.y, 128.0f, 0.1f);
  delete gMission.levelMap;
  gMission.levelMap = nullptr;
  ResetSpawnerTables();
}

}  // namespace
