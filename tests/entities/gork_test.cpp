// The gork's state machine on a controlled game clock and a seeded generator: standing,
// the wait before the first walk, the walk itself, hurting and dying.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/level/box_registry.h"
#include "engine/level/spawners.h"
#include "engine/math/vec3.h"
#include "engine/media/sound.h"
#include "game/camera.h"
#include "game/gork.h"
#include "game/scene.h"
#include "platform/audio.h"
#include "platform/random.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/md3_writer.h"
#include "tools/lib/wav_writer.h"

namespace {

// Returns an empty name when currentAnimation is negative or past the end of the table, so an
// unset animation fails the name comparisons instead of indexing outside the vector.
std::string AnimationName(const Md3Part& part) {
  if (part.currentAnimation < 0 || static_cast<size_t>(part.currentAnimation) >= part.animations.size()) return "";
  return part.animations[part.currentAnimation].name;
}

// The wait the next ThinkGork draws when the generator starts from seed.
float PredictedWait(uint32_t seed) {
  // Reproduces the wait the tests expect ThinkGork to draw: Random() % 18 + 5 gives 5 to 22, so
  // the wait runs from 6000 to 23000 on the game clock. Seeding here and again before ThinkGork
  // makes both see the same draw.
  platform::SeedRandom(seed);
  return static_cast<float>((platform::Random() % 18 + 5) * 1000 + 1000);
}

// Each test gets a fresh temporary folder holding the gork character and its two cries, and empty
// spawner tables, box registry, frame and camera. Box indices therefore start at 0, and no
// waypoint carries over from an earlier test.
class GorkTest : public ::testing::Test {
protected:
  // The mixer runs even without an audio device, so the cries can be watched on their voices.
  static void SetUpTestSuite() { InitSoundSystem(22050, 64); }
  static void TearDownTestSuite() { ShutdownSoundSystem(); }

  void SetUp() override {
    // The relative paths below are written into this folder. An empty path means it could not be
    // made.
    ASSERT_FALSE(folder_.path().empty());
    // The character without its images: loading it then needs no GL.
    const std::string gork = "base/models/gork";
    std::filesystem::create_directories(gork);
    ASSERT_TRUE(tools::WriteCharacter(gork, "gork"));
    for (const auto& entry : std::filesystem::directory_iterator(gork))
      if (entry.path().extension() == ".tga") std::filesystem::remove(entry.path());
    // Long enough to be still playing when the test looks.
    std::filesystem::create_directories("base/sounds/gork");
    const std::vector<int16_t> cry = MakeTone(22050, 20.0, 300.0, 0.5);
    // One tone serves for both cries. The hurt test tells them apart by voice: sounds[0] is the
    // pain cry and sounds[1] the death cry.
    ASSERT_TRUE(WriteWav16("base/sounds/gork/pain50_1.wav", 22050, 1, cry));
    ASSERT_TRUE(WriteWav16("base/sounds/gork/death1.wav", 22050, 1, cry));
    ResetSpawnerTables();
    gBoxRegistry.count = 0;
    ResetGameFrame();
    ResetCamera();
  }
  void TearDown() override { ResetSpawnerTables(); }

  // A fresh gork at the given GL position.
  void Init(GorkEnemy& gork, Vec3 p, uint32_t seed = 1) {
    // The seed comes before InitGork because InitGork draws the starting animations from the
    // generator, as the first test shows across seeds.
    platform::SeedRandom(seed);
    gork.InitGork("gork", p.x, p.y, p.z);
  }

  TempFolder folder_;
};

TEST_F(GorkTest, InitRegistersItsBoxAndStartsWithARandomAnimation) {
  std::set<std::string> torsos, legs;
  // Over 40 seeds every torso and leg animation in the expected sets must turn up, and nothing
  // else.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    GorkEnemy gork;
    Init(gork, Vec3(10, 20, 30), seed);
    torsos.insert(AnimationName(gork.model.upper));
    legs.insert(AnimationName(gork.model.lower));
  }
  EXPECT_EQ(torsos, (std::set<std::string>{"TORSO_ATTACK2", "TORSO_STAND", "TORSO_STAND2", "TORSO_GESTURE"}));
  EXPECT_EQ(legs, (std::set<std::string>{"LEGS_IDLE", "LEGS_IDLECR"}));

  // The registry is emptied again so the two gorks get indices 0 and 1. The box spans from 24
  // below the position to 32 above it.
  gBoxRegistry.count = 0;
  GorkEnemy first, second;
  Init(first, Vec3(10, 20, 30));
  Init(second, Vec3(-5, 0, 5));
  EXPECT_EQ(first.boxIndex, 0);
  EXPECT_EQ(second.boxIndex, 1);
  EXPECT_EQ(gBoxRegistry.count, 2);
  EXPECT_EQ(gBoxRegistry.position[0].y, 20.0f);
  EXPECT_EQ(gBoxRegistry.firstExtent[0].y, -24.0f);
  EXPECT_EQ(gBoxRegistry.secondExtent[0].y, 32.0f);
  EXPECT_EQ(first.health, 100);
  EXPECT_EQ(first.moving, 0);
  EXPECT_EQ(first.target.x, first.position.x);
}

TEST_F(GorkTest, FirstThinkStandsAndIdles) {
  // Whatever random animation InitGork picked, the first think replaces it with standing and
  // idling, and the gork stays at its start.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    GorkEnemy gork;
    Init(gork, Vec3(1, 2, 3), seed);
    gork.ThinkGork();
    EXPECT_EQ(AnimationName(gork.model.upper), "TORSO_STAND");
    EXPECT_EQ(AnimationName(gork.model.lower), "LEGS_IDLE");
    EXPECT_EQ(gork.moving, 0);
    EXPECT_EQ(gork.position.x, 1.0f);
    EXPECT_EQ(gork.target.z, 3.0f);
  }
}

TEST_F(GorkTest, WithoutWaypointsItNeverWalks) {
  GorkEnemy gork;
  Init(gork, Vec3(1, 2, 3));
  for (int frame = 0; frame < 400; ++frame) {
    // The clock climbs to 199500, far past the longest wait of 23000, so staying put can only come
    // from having no waypoints. lastPick never leaves 0.
    gGameClock = frame * 500.0f;
    gork.ThinkGork();
    ASSERT_EQ(gork.moving, 0);
  }
  EXPECT_EQ(gork.lastPick, 0.0f);
  EXPECT_EQ(gork.position.x, 1.0f);
  EXPECT_EQ(gork.position.y, 2.0f);
  EXPECT_EQ(gork.position.z, 3.0f);
  EXPECT_EQ(AnimationName(gork.model.lower), "LEGS_IDLE");
}

TEST_F(GorkTest, FirstWaypointChoiceComesOnceTheClockPassesTheDrawnWait) {
  // Map (x, y, z) becomes GL (x, z, -y).
  gWaypointOrigins[0] = Vec3(0, 500, 0);  // map axes: GL (0, 0, -500)
  gWaypointCount = 1;
  for (uint32_t run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    GorkEnemy gork;
    Init(gork, Vec3(0, 0, 0));
    bool chosen = false;
    // Each step reseeds with a seed that is unique per run and step, and predicts that step's
    // wait. A choice must happen exactly when the clock passes it. Once t exceeds 23000 every wait
    // is passed, so the loop cannot end without a choice.
    for (int t = 0; t <= 30000 && !chosen; t += 250) {
      gGameClock = static_cast<float>(t);
      const uint32_t seed = run * 1000 + t / 250;
      const float wait = PredictedWait(seed);
      platform::SeedRandom(seed);
      gork.ThinkGork();
      // The start is at z 0 and the waypoint at GL z -500, so a moved target.z marks the choice.
      chosen = gork.target.z != 0.0f;
      ASSERT_EQ(chosen, gGameClock > wait) << "t " << t << " wait " << wait;
      if (chosen) {
        // The shortest possible wait is 6000, so no choice can come earlier.
        EXPECT_GT(t, 6000);
        EXPECT_EQ(gork.lastPick, gGameClock);
        EXPECT_EQ(gork.target.x, 0.0f);
        EXPECT_EQ(gork.target.y, 0.0f);
        EXPECT_EQ(gork.target.z, -500.0f);
        EXPECT_EQ(gork.moving, 0);  // the walk starts on the next frame
        EXPECT_EQ(AnimationName(gork.model.upper), "TORSO_STAND");
        EXPECT_EQ(AnimationName(gork.model.lower), "LEGS_WALK");
        EXPECT_FLOAT_EQ(gork.yaw, GetAngleBetweenDeg(Vec3(0, 0, -500), Vec3(0, 0, 0)));
      }
    }
    EXPECT_TRUE(chosen);
  }
}

struct WalkCase {
  const char* name;
  Vec3 start;        // GL axes
  Vec3 waypointMap;  // map axes
};

// Each moving think advances exactly 2/3 of a unit, and the walk stops within 0.7. The frame count
// is therefore about ceil((d - 0.7) * 1.5). "diagonal" goes from (10, 24, -10) to GL (90, 50,
// -40), d ≈ 89.31, giving ceil(132.9) = 133 frames. "within reach" (d = 0.5) takes 0 frames, and
// "short" (d = 1) takes ceil(0.45) = 1.
TEST_F(GorkTest, AWalkGoesInStepsOfTwoThirdsAndEndsWithinSevenTenths) {
  const WalkCase cases[] = {
      {"short", Vec3(0, 0, 0), Vec3(1, 0, 0)},           {"just beyond reach", Vec3(0, 0, 0), Vec3(0.71f, 0, 0)},
      {"within reach", Vec3(0, 0, 0), Vec3(0.5f, 0, 0)}, {"diagonal", Vec3(10, 24, -10), Vec3(90, 40, 50)},
      {"long", Vec3(800, 24, -256), Vec3(960, 440, 24)},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    gWaypointOrigins[0] = c.waypointMap;
    gWaypointCount = 1;
    // 30000 exceeds the longest wait of 23000, so the first think always picks the waypoint.
    gGameClock = 30000.0f;  // past every possible wait
    GorkEnemy gork;
    Init(gork, c.start);
    gork.ThinkGork();
    const Vec3 waypoint = MapToGlAxes(c.waypointMap);
    ASSERT_EQ(gork.target.x, waypoint.x);
    ASSERT_EQ(gork.target.y, waypoint.y);
    ASSERT_EQ(gork.target.z, waypoint.z);
    // Drawn turned by yaw + 90 about y, the model's forward axis (+x) points along the walk.
    if (GetDistance3D(waypoint, c.start) > 0.0f) {
      const float turn = DegToRad(gork.yaw + 90.0f);
      const Vec3 heading = NormalizeVec3(Vec3(waypoint.x - c.start.x, 0.0f, waypoint.z - c.start.z));
      EXPECT_NEAR(std::cos(turn), heading.x, 1e-4f);
      EXPECT_NEAR(-std::sin(turn), heading.z, 1e-4f);
    }
    const float distance = GetDistance3D(waypoint, c.start);
    int frames = 0;
    Vec3 before = gork.position;
    // The loop ends on the first think that leaves moving at 0. The cap of 2000 frames stops a
    // walk that never arrives from hanging the test.
    for (;;) {
      gork.ThinkGork();
      if (gork.moving == 0) break;
      ++frames;
      ASSERT_NEAR(GetDistance3D(before, gork.position), 2.0f / 3.0f, 1e-4f);
      ASSERT_LE(frames, 2000);
      before = gork.position;
    }
    EXPECT_LE(GetDistance3D(waypoint, gork.position), 0.7f);
    // The cries go with it.
    EXPECT_EQ(gork.sounds[0].position.x, gork.position.x);
    EXPECT_EQ(gork.sounds[1].position.z, gork.position.z);
    const float ideal = distance <= 0.7f ? 0.0f : std::ceil((distance - 0.7f) * 1.5f);
    EXPECT_NEAR(frames, ideal, 1.0f);
    // Standing again: the target is where it stopped, and it idles.
    EXPECT_EQ(gork.target.x, gork.position.x);
    EXPECT_EQ(AnimationName(gork.model.lower), "LEGS_IDLE");
  }
}

TEST_F(GorkTest, WaypointsBeyondTheTableAreNeverChosen) {
  // The counter runs past the 128 records; only the held ones can be chosen.
  for (int i = 0; i < kMaxSpawnedEntities; ++i) gWaypointOrigins[i] = Vec3(static_cast<float>(i + 1), 0, 0);
  gWaypointCount = 5000;
  gGameClock = 30000.0f;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    GorkEnemy gork;
    Init(gork, Vec3(0, 0, 0));
    platform::SeedRandom(seed);
    gork.ThinkGork();
    ASSERT_GE(gork.target.x, 1.0f);
    ASSERT_LE(gork.target.x, static_cast<float>(kMaxSpawnedEntities));
  }
}

struct HurtCase {
  int health;
  bool dies;
};

TEST_F(GorkTest, HurtTakesSevenToThirteenWhileHealthIsLeftAndKillsAfter) {
  // Health 1 still takes a wound and survives, leaving -6 to -12. Only health that is already 0 or
  // below dies on the hit.
  const HurtCase cases[] = {{100, false}, {13, false}, {1, false}, {0, true}, {-12, true}};
  for (const HurtCase& c : cases) {
    SCOPED_TRACE(c.health);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      GorkEnemy gork;
      Init(gork, Vec3(5, 6, 7));
      gork.target = Vec3(50, 6, 7);
      gork.health = c.health;
      ASSERT_GE(gork.sounds[0].channel, 0);
      ASSERT_GE(gork.sounds[1].channel, 0);
      EXPECT_FALSE(platform::IsAudioVoicePlaying(gork.sounds[0].channel));
      platform::SeedRandom(seed);
      gork.HurtGork();
      EXPECT_EQ(gork.dead != 0, c.dies);
      // The pain cry for a wound, the death cry for the kill, at the level of the distance.
      EXPECT_EQ(platform::IsAudioVoicePlaying(gork.sounds[0].channel), !c.dies);
      EXPECT_EQ(platform::IsAudioVoicePlaying(gork.sounds[1].channel), c.dies);
      // The expected level uses the distance from the origin to the gork at (5, 6, 7). The test
      // treats the origin as the listener.
      EXPECT_EQ(platform::GetAudioVoiceLevel(gork.sounds[c.dies ? 1 : 0].channel),
                DistanceVolumeLevel(GetDistance3D(Vec3(0, 0, 0), Vec3(5, 6, 7))));
      if (c.dies) {
        EXPECT_EQ(gork.health, c.health);
        EXPECT_EQ(gork.target.x, 5.0f);  // it stops where it is
      } else {
        // A wound takes 7 to 13, and the walk target is left alone. A kill keeps the health and
        // pulls the target back to the gork.
        EXPECT_GE(c.health - gork.health, 7);
        EXPECT_LE(c.health - gork.health, 13);
        EXPECT_EQ(gork.target.x, 50.0f);
      }
    }
  }
}

TEST_F(GorkTest, TenHitsOfTenLeaveNothingAndTheEleventhKills) {
  // Seeds whose first draw makes a hit of exactly 10.
  std::vector<uint32_t> tens;
  // This mirrors the hit draw Random() % 7 + 7, which gives 7 to 13. Only seeds yielding exactly
  // 10 are kept, and eleven are needed.
  for (uint32_t seed = 1; tens.size() < 11; ++seed) {
    platform::SeedRandom(seed);
    if (platform::Random() % 7 + 7 == 10) tens.push_back(seed);
  }
  GorkEnemy gork;
  Init(gork, Vec3(0, 0, 0));
  for (int hit = 0; hit < 10; ++hit) {
    platform::SeedRandom(tens[hit]);
    gork.HurtGork();
    // Ten hits take health from 100 down to 0. Reaching 0 does not kill by itself.
    EXPECT_EQ(gork.health, 90 - 10 * hit);
    EXPECT_EQ(gork.dead, 0);
  }
  EXPECT_EQ(gork.health, 0);
  // The eleventh hit finds health at 0 and kills without lowering it further.
  platform::SeedRandom(tens[10]);
  gork.HurtGork();
  EXPECT_EQ(gork.dead, 1);
  EXPECT_EQ(gork.health, 0);
}

TEST_F(GorkTest, ADeadGorkPlaysDeadAndNeverMovesAgain) {
  gWaypointOrigins[0] = Vec3(0, 500, 0);
  gWaypointCount = 1;
  // The clock is past every wait, so the first think picks the waypoint at GL z -500 and the
  // second starts the walk.
  gGameClock = 30000.0f;
  GorkEnemy gork;
  Init(gork, Vec3(0, 0, 0));
  gork.ThinkGork();  // chooses the waypoint
  gork.ThinkGork();  // first step
  ASSERT_EQ(gork.moving, 1);
  // KillGork pulls the target back to where the gork stands, ending the walk mid-step.
  gork.KillGork();
  const Vec3 at = gork.position;
  EXPECT_EQ(gork.target.z, at.z);
  for (int frame = 0; frame < 50; ++frame) {
    // Each frame moves the clock 5000 further, which would prompt a new pick in a living gork. The
    // dead one keeps BOTH_DEAD2 and its place.
    gGameClock += 5000.0f;
    gork.ThinkGork();
    EXPECT_EQ(AnimationName(gork.model.upper), "BOTH_DEAD2");
    EXPECT_EQ(AnimationName(gork.model.lower), "BOTH_DEAD2");
  }
  EXPECT_EQ(gork.position.z, at.z);
  EXPECT_EQ(gork.dead, 1);
  // Further hits only kill again.
  gork.HurtGork();
  EXPECT_EQ(gork.dead, 1);
}

}  // namespace
