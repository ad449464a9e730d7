// The camera-player on a real level file: walking, sliding, steps, gravity, flight, no-clip,
// mouse look, footstep timing and the nudges of registered boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/level/box_registry.h"
#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "engine/level/trace.h"
#include "engine/media/sound.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "game/camera.h"
#include "game/mission.h"
#include "game/scene.h"
#include "platform/audio.h"
#include "platform/keyboard_mouse.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/wav_writer.h"

namespace {

// Everything below is in GL axes (y up) unless it says map axes.
constexpr float kFloorY = 0.0f;
constexpr float kFeet = 24.0f;  // the player box reaches this far below the position
constexpr float kHalfWidth = 15.0f;
constexpr float kWallX = 512.0f;  // the room's +x wall
constexpr float kBlockX0 = 100.0f, kBlockX1 = 200.0f;
constexpr float kSlideLaneZ = -300.0f;
constexpr float kFrameTime = 20.0f;  // timer units per pass: a walking step of 2.4 units
constexpr float kStepPerFrame = kFrameTime * 0.12f;
constexpr float kGravityPerFrame = kFrameTime * 1.0f / 6500.0f * 981.00006f;

struct StepLane {
  float height;  // of the block in the lane
  float z;       // GL z of the lane's centre
  bool climbed;
};
// Blocks of these heights stand across lanes of the room, x from 100 to 200. The step trace
// lifts the feet 10 units from where they rest, 0.03125 above the floor, and a sweep stops
// 0.03125 in front of a plane: a ledge lower than 10 is cleared, one of 10 or more blocks.
constexpr StepLane kStepLanes[] = {
    {4.0f, 400.0f, true},
    {9.9f, 250.0f, true},
    {10.0f, 100.0f, false},
    {24.0f, -50.0f, false},
};

lvl::LvlContents BuildCameraLevel() {
  lvl::LevelBuilder b;
  const int wall = b.AddShader("textures/camera/wall");
  b.AddRoom({-512, -512, 0}, {512, 512, 256}, wall);
  // Map axes: GL z is -map y.
  for (const StepLane& lane : kStepLanes)
    b.AddBlock({kBlockX0, -lane.z - 40.0f, 0.0f}, {kBlockX1, -lane.z + 40.0f, lane.height}, wall);
  b.AddEntity({{"classname", "worldspawn"}});
  return b.Build();
}

float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class CameraPlayer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    for (const char* f : {"base/settings", "base/missions", "base/shaders"}) std::filesystem::create_directories(f);
    ResetSpawnerTables();
    ASSERT_TRUE(lvl::SaveLvl("base/missions/camera.lvl", BuildCameraLevel()));
    map_ = new LevelMap();
    ASSERT_TRUE(map_->LoadLevel("base/missions/camera.lvl", LevelLoadMode::DataOnly));
    platform::ResetInputState();
    platform::SetInputFocus(true);
    gInput = new InputManager();
    gInput->InitInput(nullptr, nullptr, 0);
  }
  static void TearDownTestSuite() {
    gMission.levelMap = nullptr;
    delete map_;
    map_ = nullptr;
    delete gInput;
    gInput = nullptr;
    platform::ResetInputState();
    ResetSpawnerTables();
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    gMission.levelMap = map_;
    ResetCamera();
    ResetGameFrame();
    ResetTimer();
    ResetConsole();
    ResetSettings();
    gFrameTime = kFrameTime;
    gMenuClock = 1000.0f;
    StampDebounce(gFootstepDebounce, 1000.0f);  // no footstep falls due unless a test makes one
    gScreenWidth = 800;
    gScreenHeight = 600;
    platform::SetCursorPosition(400, 300);
    Hold({});
  }
  void TearDown() override {
    gMission.levelMap = map_;
    gNoClip = 0;
    Hold({});
  }

  // Places the camera looking along dir (a view point 100 units away), up being +y.
  static void Place(Vec3 position, Vec3 dir, int player = 1) {
    const Vec3 n = NormalizeVec3(dir);
    gCamera.PositionCamera(position.x, position.y, position.z, position.x + n.x * 100, position.y + n.y * 100,
                           position.z + n.z * 100, 0, 1, 0);
    gCamera.player = player;
    gCamera.strafe = NormalizeVec3(CrossVec3(gCamera.GetCameraViewPoint() - gCamera.GetCameraPosition(), gCamera.up));
  }

  // The game running, its clock at 0, the keys' flags as at start, the player on the floor.
  static bool StartWalking() {
    ResetGameClocks();
    gGameRunning = 1;
    StampDebounce(gFootstepDebounce, 0.0f);  // as the game's first pass would find it
    gPaused = 0;
    gCaptureFrames = 0;
    gNoClip = 0;
    gWireframe = 0;
    Place(Vec3(-200, 60, -200), Vec3(1, 0, 0), 1);
    gSkipCameraUpdate = 0;
    return Settle();
  }

  // Lets the player fall until a move trace hits something; false when it never lands.
  static bool Settle() {
    for (int frame = 0; frame < 500; ++frame) {
      gCamera.ApplyCameraGravity();
      gCamera.ApplyCameraMove();
      if (!gCameraAirborne) return true;
    }
    return false;
  }

  // The keys held from now on, as the input manager reads them on its next poll.
  static void Hold(std::initializer_list<int> keys) {
    for (int code = 0; code < platform::kKeyCount; ++code) platform::SetKeyState(code, false);
    for (int code : keys) platform::SetKeyState(code, true);
    gInput->UpdateInput();
  }

  // Runs game frames with no footstep due (the footstep stamp kept at the clock).
  static void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      StampDebounce(gFootstepDebounce, gMenuClock);
      gInput->UpdateInput();
      gCamera.UpdateCamera();
    }
  }

  static TempFolder* folder_;
  static LevelMap* map_;
};

TempFolder* CameraPlayer::folder_ = nullptr;
LevelMap* CameraPlayer::map_ = nullptr;

TEST_F(CameraPlayer, FallsAtAConstantSpeedAndLandsOnTheFloor) {
  Place(Vec3(-300, 150, 0), Vec3(1, 0, 0));
  // Gravity adds the same downward move every frame: a speed, not an acceleration.
  gCamera.ApplyCameraGravity();
  EXPECT_FLOAT_EQ(gPendingMove.y, -kGravityPerFrame);
  EXPECT_EQ(gPendingMove.x, 0.0f);
  EXPECT_EQ(gPendingMove.z, 0.0f);
  gCamera.ApplyCameraMove();
  EXPECT_EQ(gPendingMove.y, 0.0f) << "the gathered move is cleared every frame";
  EXPECT_EQ(gCameraAirborne, 1);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, 150 - kGravityPerFrame, 1e-3f);
  for (int i = 0; i < 5; ++i) {
    const float before = gCamera.GetCameraPosition().y;
    RunFrames(1);
    EXPECT_NEAR(before - gCamera.GetCameraPosition().y, kGravityPerFrame, 1e-3f);
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(gCameraAirborne, 0);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, kFloorY + kFeet + TraceEpsilon, 1e-3f);
  // Standing still on the floor stays there.
  RunFrames(10);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, kFloorY + kFeet + TraceEpsilon, 1e-3f);
  EXPECT_EQ(gCameraAirborne, 0);

  // Free flight: no gravity at all.
  Place(Vec3(-300, 150, 0), Vec3(1, 0, 0), 0);
  gCamera.ApplyCameraGravity();
  EXPECT_EQ(gPendingMove.y, 0.0f);
  RunFrames(5);
  EXPECT_EQ(gCamera.GetCameraPosition().y, 150.0f);
}

TEST_F(CameraPlayer, WalkingMovesHorizontallyFlightFollowsTheView) {
  // Looking up at (0.6, 0.8, 0): flight moves along the view, walking only along its x and z.
  struct Case {
    int player;
    Vec3 expected;
  };
  for (const Case& c : {Case{0, Vec3(6.0f, 8.0f, 0.0f)}, Case{1, Vec3(6.0f, 0.0f, 0.0f)}}) {
    Place(Vec3(-300, 100, 0), Vec3(0.6f, 0.8f, 0.0f), c.player);
    gPendingMove = Vec3(0, 0, 0);
    gCamera.MoveCamera(10.0f);
    EXPECT_NEAR(gPendingMove.x, c.expected.x, 1e-4f) << "player " << c.player;
    EXPECT_NEAR(gPendingMove.y, c.expected.y, 1e-4f) << "player " << c.player;
    EXPECT_NEAR(gPendingMove.z, c.expected.z, 1e-4f) << "player " << c.player;
    // A strafe goes along the strafe vector, all three components, whatever the flag.
    gPendingMove = Vec3(0, 0, 0);
    gCamera.strafe = Vec3(0.0f, 0.6f, 0.8f);
    gCamera.StrafeCamera(-5.0f);
    EXPECT_NEAR(gPendingMove.y, -3.0f, 1e-4f);
    EXPECT_NEAR(gPendingMove.z, -4.0f, 1e-4f);
  }
  gPendingMove = Vec3(0, 0, 0);

  // With the keys: W in flight climbs along the view, walking keeps to the floor.
  Place(Vec3(-300, 100, 0), Vec3(0.6f, 0.8f, 0.0f), 0);
  Hold({DIK_W});
  RunFrames(10);
  EXPECT_NEAR(gCamera.GetCameraPosition().x, -300 + 10 * 0.6f * kStepPerFrame, 1e-2f);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, 100 + 10 * 0.8f * kStepPerFrame, 1e-2f);

  Place(Vec3(-300, 100, 0), Vec3(0.6f, 0.8f, 0.0f), 1);
  Hold({});
  ASSERT_TRUE(Settle());
  Hold({DIK_W});
  RunFrames(10);
  EXPECT_NEAR(gCamera.GetCameraPosition().x, -300 + 10 * 0.6f * kStepPerFrame, 1e-2f);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, kFeet + TraceEpsilon, 1e-3f);
  EXPECT_NEAR(gCamera.GetCameraPosition().z, 0.0f, 1e-4f);
}

TEST_F(CameraPlayer, SlidesAlongAWallMetAtAnAngle) {
  // Walking at 45 degrees into the +x wall: x stops in front of it, z goes on at its own speed.
  const float startX = kWallX - kHalfWidth - 10.0f;
  Place(Vec3(startX, 60, kSlideLaneZ), Vec3(1, 0, -1));
  ASSERT_TRUE(Settle());
  Hold({DIK_W});
  const int frames = 30;
  RunFrames(frames);
  const Vec3 p = gCamera.GetCameraPosition();
  EXPECT_NEAR(p.x, kWallX - kHalfWidth - TraceEpsilon, 1e-3f) << "stopped in front of the wall";
  const float along = kStepPerFrame / std::sqrt(2.0f);
  // Every frame keeps its whole z part, the blocked ones included; only the frame that meets
  // the wall stops short with all of its move.
  EXPECT_LT(p.z, kSlideLaneZ - (frames - 1) * along);
  EXPECT_GE(p.z, kSlideLaneZ - frames * along - 1e-2f);
  EXPECT_NEAR(p.y, kFeet + TraceEpsilon, 1e-3f);
  EXPECT_EQ(gCameraAirborne, 0);

  // One slide on its own: the blocked component is removed and the rest traced again from
  // the same start.
  gPendingMove = Vec3(5.0f, 0.0f, -3.0f);
  const Vec3 before = gCamera.GetCameraPosition();
  ASSERT_TRUE(gCamera.SlideCameraMove(before));
  EXPECT_EQ(gPendingMove.x, 0.0f);
  EXPECT_EQ(gPendingMove.z, -3.0f);
  EXPECT_NEAR(gCamera.GetCameraPosition().x, before.x, 1e-4f);
  EXPECT_NEAR(gCamera.GetCameraPosition().z, before.z - 3.0f, 1e-4f);
  gPendingMove = Vec3(0, 0, 0);

  // Straight into the wall nothing is left to slide: the move fails and the camera stays.
  gPendingMove = Vec3(5.0f, 0.0f, 0.0f);
  const Vec3 still = gCamera.GetCameraPosition();
  EXPECT_FALSE(gCamera.SlideCameraMove(still));
  EXPECT_EQ(gCamera.GetCameraPosition().x, still.x);
  EXPECT_EQ(gCamera.GetCameraPosition().z, still.z);
  gPendingMove = Vec3(0, 0, 0);
}

TEST_F(CameraPlayer, ACornerUsesUpTheWholeMove) {
  // Into the corner of the +x and -z walls: each wall takes its part, then the floor the rest.
  Place(Vec3(470, 60, -470), Vec3(1, 0, -1));
  ASSERT_TRUE(Settle());
  Hold({DIK_W});
  RunFrames(30);
  const Vec3 p = gCamera.GetCameraPosition();
  EXPECT_NEAR(p.x, kWallX - kHalfWidth - TraceEpsilon, 1e-3f);
  EXPECT_NEAR(p.z, -kWallX + kHalfWidth + TraceEpsilon, 1e-3f);
  EXPECT_NEAR(p.y, kFeet + TraceEpsilon, 1e-3f);
  gPendingMove = Vec3(3.0f, -2.0f, -3.0f);
  EXPECT_FALSE(gCamera.SlideCameraMove(p));
  EXPECT_EQ(gPendingMove.x, 0.0f);
  EXPECT_EQ(gPendingMove.y, 0.0f);
  EXPECT_EQ(gPendingMove.z, 0.0f);
  EXPECT_EQ(gCamera.GetCameraPosition().x, p.x);
  EXPECT_EQ(gCamera.GetCameraPosition().y, p.y);
  EXPECT_EQ(gCamera.GetCameraPosition().z, p.z);
}

TEST_F(CameraPlayer, ClimbsStepsUpToTenUnits) {
  for (const StepLane& lane : kStepLanes) {
    SCOPED_TRACE(testing::Message() << "step " << lane.height);
    Place(Vec3(40, 60, lane.z), Vec3(1, 0, 0));
    ASSERT_TRUE(Settle());
    Hold({DIK_W});
    RunFrames(50);  // 120 units: onto the block's middle, or against its face
    const Vec3 p = gCamera.GetCameraPosition();
    if (lane.climbed) {
      // The frames that meet the face lose part of their move.
      EXPECT_GT(p.x, 40 + 48 * kStepPerFrame);
      EXPECT_LE(p.x, 40 + 50 * kStepPerFrame + 1e-3f);
      EXPECT_NEAR(p.y, lane.height + kFeet + TraceEpsilon, 1e-2f);
    } else {
      EXPECT_NEAR(p.x, kBlockX0 - kHalfWidth - TraceEpsilon, 1e-3f);
      EXPECT_NEAR(p.y, kFeet + TraceEpsilon, 1e-3f);
    }
    EXPECT_NEAR(p.z, lane.z, 1e-4f);
    Hold({});
  }
}

// The bridge level: a flat patch (GL x 256..768, y 0, z -384..-128) between two brush
// ledges, over a deep pit.
TEST_F(CameraPlayer, StandsOnAndWalksAcrossAPatchFloorWithNothingBeneath) {
  ASSERT_TRUE(lvl::SaveLvl("base/missions/bridge.lvl", lvl::BuildPatchFloorLevel()));
  auto bridge = std::make_unique<LevelMap>();
  ASSERT_TRUE(bridge->LoadLevel("base/missions/bridge.lvl", LevelLoadMode::DataOnly));
  gMission.levelMap = bridge.get();
  const float standing = kFeet + TraceEpsilon;

  // Dropped onto the middle of the bridge, the player lands on the patch and stays there.
  Place(Vec3(512, 100, -256), Vec3(1, 0, 0));
  ASSERT_TRUE(Settle());
  EXPECT_NEAR(gCamera.GetCameraPosition().y, standing, 1e-3f);
  RunFrames(20);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, standing, 1e-3f);
  EXPECT_EQ(gCameraAirborne, 0);

  // From one ledge over the bridge to the other, never lower than standing.
  Place(Vec3(150, 100, -256), Vec3(1, 0, 0));
  ASSERT_TRUE(Settle());
  Hold({DIK_W});
  float lowest = gCamera.GetCameraPosition().y;
  for (int frame = 0; frame < 1000 && gCamera.GetCameraPosition().x < 850; ++frame) {
    RunFrames(1);
    lowest = std::min(lowest, gCamera.GetCameraPosition().y);
  }
  Hold({});
  EXPECT_GE(gCamera.GetCameraPosition().x, 850.0f) << "walked across";
  EXPECT_NEAR(lowest, standing, 1e-3f);

  // Off the bridge's side there is nothing: the player falls into the pit.
  Place(Vec3(512, 100, -256), Vec3(0, 0, 1));
  ASSERT_TRUE(Settle());
  Hold({DIK_W});
  RunFrames(150);
  Hold({});
  EXPECT_LT(gCamera.GetCameraPosition().y, -100.0f);
}

TEST_F(CameraPlayer, NoClipFliesThroughWallsWithoutGravityOrFootsteps) {
  Place(Vec3(kWallX - 40, 100, kSlideLaneZ), Vec3(1, 0, 0));
  gNoClip = 1;
  StampDebounce(gFootstepDebounce, 0.0f);  // a footstep would be due
  Hold({DIK_W});
  for (int i = 0; i < 40; ++i) {
    gInput->UpdateInput();
    gCamera.UpdateCamera();
  }
  const Vec3 p = gCamera.GetCameraPosition();
  EXPECT_NEAR(p.x, kWallX - 40 + 40 * kStepPerFrame, 1e-2f) << "through the wall and out of the room";
  EXPECT_EQ(p.y, 100.0f) << "no gravity";
  EXPECT_EQ(gFootstepDebounce.stamp, 0.0f) << "no footstep test";
  EXPECT_NEAR(gCamera.GetCameraViewPoint().x - p.x, 100.0f, 1e-3f);
  // A strafe moves on x and z only.
  gCamera.strafe = Vec3(0.0f, 0.6f, 0.8f);
  gCamera.StrafeCamera(10.0f);
  EXPECT_EQ(gCamera.GetCameraPosition().y, 100.0f);
  EXPECT_NEAR(gCamera.GetCameraPosition().z, kSlideLaneZ + 8.0f, 1e-4f);
  gPendingMove = Vec3(0, 0, 0);
}

TEST_F(CameraPlayer, LeavingNoClipDoesNotReplayTheFlight) {
  Place(Vec3(-300, 100, 0), Vec3(1, 0, 0), 0);
  gNoClip = 1;
  Hold({DIK_W, DIK_D});
  RunFrames(40);
  const Vec3 flown = gCamera.GetCameraPosition();
  EXPECT_NEAR(flown.x, -300 + 40 * kStepPerFrame, 1e-2f);
  EXPECT_EQ(gPendingMove.x, 0.0f) << "nothing waits to be applied";
  EXPECT_EQ(gPendingMove.z, 0.0f);
  // No-clip off, no key held: the camera stays where the flight left it.
  gNoClip = 0;
  Hold({});
  RunFrames(1);
  const Vec3 after = gCamera.GetCameraPosition();
  EXPECT_EQ(after.x, flown.x);
  EXPECT_EQ(after.z, flown.z);
}

TEST_F(CameraPlayer, MovesWithoutALevelAsIfNothingWereThere) {
  gMission.levelMap = nullptr;
  Place(Vec3(0, 100, 0), Vec3(1, 0, 0));
  Hold({DIK_W, DIK_D});
  RunFrames(3);
  const Vec3 p = gCamera.GetCameraPosition();
  EXPECT_NEAR(p.x, 3 * kStepPerFrame, 1e-3f);
  EXPECT_NEAR(p.z, 3 * kStepPerFrame, 1e-3f);
  EXPECT_NEAR(p.y, 100 - 3 * kGravityPerFrame, 1e-3f);
  EXPECT_EQ(gCameraAirborne, 1);
}

TEST_F(CameraPlayer, FootstepsWaitForTheirIntervalOnTheFloor) {
  // A footstep test carries out the move gathered so far, so it shows as a moved camera and a
  // restarted footstep stamp. Walking and strafing wait on the one footstep stamp.
  struct Case {
    const char* what;
    bool strafe;
    float waited;
    int player;
    uint8_t airborne;
    uint8_t noClip;
    bool stampTaken;
    bool moved;
  };
  const Case cases[] = {
      {"forward, 549 waited", false, 549, 1, 0, 0, false, false},
      {"forward, 550 waited", false, 550, 1, 0, 0, true, true},
      {"strafe, 449 waited", true, 449, 1, 0, 0, false, false},
      {"strafe, 450 waited", true, 450, 1, 0, 0, true, true},
      {"flight takes the stamp, no step", false, 600, 0, 0, 0, true, false},
      {"airborne takes the stamp, no step", false, 600, 1, 1, 0, true, false},
      {"no-clip does not ask", true, 600, 1, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(Vec3(-200, 60, -200), Vec3(1, 0, 0), 1);
    ASSERT_TRUE(Settle());
    gCamera.player = c.player;
    gCameraAirborne = c.airborne;
    gNoClip = c.noClip;
    gPendingMove = Vec3(0, 0, 0);
    StampDebounce(gFootstepDebounce, gMenuClock - c.waited);
    const Vec3 before = gCamera.GetCameraPosition();
    if (c.strafe) {
      gCamera.StrafeCamera(2.0f);
    } else {
      gCamera.MoveCamera(2.0f);
    }
    EXPECT_EQ(gFootstepDebounce.stamp == gMenuClock, c.stampTaken);
    const Vec3 after = gCamera.GetCameraPosition();
    const float moved = c.noClip ? 0.0f : Length(after - before);
    if (c.moved) {
      EXPECT_NEAR(moved, 2.0f, 1e-3f);
      EXPECT_NEAR(after.y, before.y, 1e-3f) << "back down onto the floor";
    } else {
      EXPECT_EQ(moved, 0.0f);
    }
    gNoClip = 0;
    gPendingMove = Vec3(0, 0, 0);
  }
}

TEST_F(CameraPlayer, AFootstepPlaysOneOfTheFirstThreeSounds) {
  InitSoundSystem(22050, 8);  // the dummy device of the tests; a silent mixer keeps voice states too
  std::filesystem::create_directories("base/sounds/footsteps");
  for (int i = 1; i <= 4; ++i) {
    const std::string path = "base/sounds/footsteps/step" + std::to_string(i) + ".wav";
    ASSERT_TRUE(WriteWav16(path, 22050, 1, MakeTone(22050, 3.0, 220.0 * i, 0.5)));
    gFootstepSounds[i].LoadSoundEffect(path.c_str(), false, 85);
    ASSERT_GE(gFootstepSounds[i].channel, 0);
  }
  auto playing = [] {
    int count = 0;
    for (int i = 1; i <= 4; ++i) count += platform::IsAudioVoicePlaying(gFootstepSounds[i].channel) ? 1 : 0;
    return count;
  };
  Place(Vec3(-200, 60, -200), Vec3(1, 0, 0), 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(playing(), 0);
  gCamera.MoveCamera(2.0f);  // not due yet
  EXPECT_EQ(playing(), 0);
  int picked[5] = {};
  for (int step = 0; step < 30; ++step) {
    StampDebounce(gFootstepDebounce, gMenuClock - 550.0f);
    gCamera.MoveCamera(2.0f);
    gPendingMove = Vec3(0, 0, 0);
    ASSERT_EQ(playing(), 1);
    for (int i = 1; i <= 4; ++i) {
      if (platform::IsAudioVoicePlaying(gFootstepSounds[i].channel)) ++picked[i];
      gFootstepSounds[i].PauseSoundEffect();
    }
  }
  EXPECT_EQ(picked[4], 0) << "the fourth step is never picked";
  EXPECT_EQ(picked[1] + picked[2] + picked[3], 30);
  for (int i = 1; i <= 4; ++i) gFootstepSounds[i].PauseSoundEffect();
  ShutdownSoundSystem();
}

// The keys that act on a timed flag while the player walks: the window's keys (Pause, F7, F8)
// reach the shell as messages, the game's (F4, F5, Tab) are read held down.
enum class WalkKey { None, Pause, F7, F8, F4, F5, Tab };

int WindowKeyCode(WalkKey key) {
  switch (key) {
    case WalkKey::Pause: return VK_PAUSE;
    case WalkKey::F7: return VK_F7;
    case WalkKey::F8: return VK_F8;
    default: return 0;
  }
}

int GameKeyCode(WalkKey key) {
  switch (key) {
    case WalkKey::F4: return DIK_F4;
    case WalkKey::F5: return DIK_F5;
    case WalkKey::Tab: return DIK_TAB;
    default: return 0;
  }
}

// The flag a key acts on.
int FlagOf(WalkKey key) {
  switch (key) {
    case WalkKey::Pause: return gPaused;
    case WalkKey::F7:
    case WalkKey::F8: return gCaptureFrames;
    case WalkKey::F4: return gNoClip;
    case WalkKey::F5: return gCamera.player;
    case WalkKey::Tab: return gWireframe;
    default: return 0;
  }
}

void SetFlag(WalkKey key, int value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (key) {
    case WalkKey::Pause: gPaused = byte; break;
    case WalkKey::F7:
    case WalkKey::F8: gCaptureFrames = byte; break;
    case WalkKey::F4: gNoClip = byte; break;
    case WalkKey::F5: gCamera.player = value; break;
    case WalkKey::Tab: gWireframe = byte; break;
    default: break;
  }
}

// One game pass with W held, as the shell runs it: the game clock moves on, the key's message
// (Pause, F7, F8) is handled, and unless paused the game's keys are read, the key held down
// for this pass alone (F4, F5, Tab), and the camera walks.
void WalkingPass(WalkKey key) {
  gGameClock += kFrameTime;
  if (const int vk = WindowKeyCode(key)) EngineWindowProc(nullptr, WM_KEYDOWN, static_cast<uintptr_t>(vk), 1);
  const int held = GameKeyCode(key);
  platform::SetKeyState(DIK_W, true);
  if (held) platform::SetKeyState(held, true);
  if (!gPaused) ProcessGameKeys();
  if (held) platform::SetKeyState(held, false);
}

// Walks with W held until the footstep test takes its stamp.
bool WalkToFootstep() {
  const float last = gFootstepDebounce.stamp;
  for (int pass = 0; pass < 100; ++pass) {
    WalkingPass(WalkKey::None);
    if (gFootstepDebounce.stamp != last) return true;
  }
  return false;
}

// Walking runs the footstep test on every pass, and its stamp moves every 550 units. A key
// pressed one pass after a footstep, or one pass after another key was taken, waits on its
// own stamp alone; Pause and the toggle keys of the game flip on every press, with no wait.
TEST_F(CameraPlayer, NeitherFootstepsNorOtherKeysHoldAKeyBack) {
  struct Case {
    const char* what;
    WalkKey before;     // taken on the pass after the footstep, or None
    WalkKey key;        // pressed on the next pass
    int initial, want;  // the key's flag before anything was pressed, and after the key
  };
  const Case cases[] = {
      {"Pause after a footstep", WalkKey::None, WalkKey::Pause, 0, 1},
      {"F7 after a footstep", WalkKey::None, WalkKey::F7, 1, 0},
      {"F8 after a footstep", WalkKey::None, WalkKey::F8, 0, 1},
      {"F4 after a footstep", WalkKey::None, WalkKey::F4, 0, 1},
      {"F5 after a footstep", WalkKey::None, WalkKey::F5, 1, 0},
      {"Tab after a footstep", WalkKey::None, WalkKey::Tab, 0, 1},
      {"F7 after F8", WalkKey::F8, WalkKey::F7, 0, 0},
      {"Pause after Tab", WalkKey::Tab, WalkKey::Pause, 0, 1},
      {"F4 after F5", WalkKey::F5, WalkKey::F4, 0, 1},
      {"Tab after F4", WalkKey::F4, WalkKey::Tab, 0, 1},
      {"F5 after F8", WalkKey::F8, WalkKey::F5, 1, 0},
      {"Pause pressed again on the next pass: a press flips, with no wait", WalkKey::Pause, WalkKey::Pause, 0, 0},
      {"F4 pressed again on the next pass: a press flips, with no wait", WalkKey::F4, WalkKey::F4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StartWalking());
    SetFlag(c.key, c.initial);
    ASSERT_TRUE(WalkToFootstep());
    EXPECT_EQ(gFootstepDebounce.stamp, gGameClock) << "the footstep test took its stamp on this pass";
    if (c.before != WalkKey::None) {
      const int was = FlagOf(c.before);
      WalkingPass(c.before);
      ASSERT_NE(FlagOf(c.before), was) << "the first key is taken";
    }
    WalkingPass(c.key);
    EXPECT_EQ(FlagOf(c.key), c.want);
  }
  ResetShellState();
  gWireframe = 0;
}

// With W held, a footstep falls on the first pass 550 units after the one before, whatever
// keys were taken between them.
TEST_F(CameraPlayer, KeysTakenWhileWalkingLeaveTheFootstepRhythmAlone) {
  ASSERT_TRUE(StartWalking());
  const struct {
    float clock;
    WalkKey key;
  } presses[] = {{600, WalkKey::F8},  {920, WalkKey::F7},   {1140, WalkKey::Tab}, {1500, WalkKey::F5},
                 {1800, WalkKey::F5}, {2000, WalkKey::Tab}, {2260, WalkKey::F8}};
  std::vector<float> footsteps;
  float last = gFootstepDebounce.stamp;
  while (gGameClock < 2500.0f) {
    WalkKey key = WalkKey::None;
    for (const auto& press : presses) {
      if (press.clock == gGameClock + kFrameTime) key = press.key;
    }
    const int was = FlagOf(key);
    WalkingPass(key);
    if (key != WalkKey::None) {
      EXPECT_NE(FlagOf(key), was) << "the key at " << gGameClock << " is taken";
    }
    if (gFootstepDebounce.stamp != last) footsteps.push_back(gFootstepDebounce.stamp);
    last = gFootstepDebounce.stamp;
  }
  // 20-unit passes: the first pass at least 550 after the last footstep (0 at the start).
  EXPECT_EQ(footsteps, (std::vector<float>{560.0f, 1120.0f, 1680.0f, 2240.0f}));
  ResetShellState();
  gWireframe = 0;
}

TEST_F(CameraPlayer, RegisteredBoxesPushBackAsFastAsThePlayerMoved) {
  // Two boxes at least, so that slot 1 (the one the strafe keys test) exists; both start
  // collapsed to a point far away, as a dead gork's box, where nothing is inside them.
  while (gBoxRegistry.GetBoxCount() < 2) {
    ASSERT_GE(gBoxRegistry.AddBox(-1e6f, -1e6f, -1e6f, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(gBoxRegistry.CommitBox());
  }
  auto collapse = [](int slot) { gBoxRegistry.SetBox(-1e6f, -1e6f, -1e6f, 0, 0, 0, 0, 0, 0, slot); };
  auto around = [](Vec3 p, int slot) { gBoxRegistry.SetBox(p.x, p.y, p.z, -10, -10, -10, 10, 10, 10, slot); };
  enum class Move { Forward, Back, StrafeRight, StrafeLeft };
  enum class Holds { Nothing, ViewPoint, Position, PositionTwice };
  struct Case {
    const char* what;
    Vec3 place;  // where in the world the camera stands, looking along +x (strafe is +z)
    Move move;
    Holds boxes;
    Vec3 pending;  // the move gathered from a speed of 5
  };
  const Vec3 nearby(-200, 100, 300), far(40000, 100, -90000);
  const Case cases[] = {
      {"forward into a box", nearby, Move::Forward, Holds::ViewPoint, Vec3(-5, 0, 0)},
      {"forward into a box far away: the same push", far, Move::Forward, Holds::ViewPoint, Vec3(-5, 0, 0)},
      {"forward with only the position in a box", far, Move::Forward, Holds::Position, Vec3(5, 0, 0)},
      {"back with only the view point in a box", nearby, Move::Back, Holds::ViewPoint, Vec3(-5, 0, 0)},
      {"back from inside a box", far, Move::Back, Holds::Position, Vec3(5, 0, 0)},
      {"strafe right from inside a box", nearby, Move::StrafeRight, Holds::Position, Vec3(0, 0, -5)},
      {"strafe left from inside a box far away", far, Move::StrafeLeft, Holds::Position, Vec3(0, 0, 5)},
      {"two boxes holding the point turn it once", far, Move::Forward, Holds::PositionTwice, Vec3(5, 0, 0)},
      {"two boxes holding the position, back", nearby, Move::Back, Holds::PositionTwice, Vec3(5, 0, 0)},
      {"no box: the move as asked", far, Move::StrafeRight, Holds::Nothing, Vec3(0, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.place, Vec3(1, 0, 0), 0);
    collapse(0);
    collapse(1);
    if (c.boxes == Holds::ViewPoint) around(gCamera.GetCameraViewPoint(), 0);
    if (c.boxes != Holds::Nothing && c.boxes != Holds::ViewPoint) around(c.place, 0);
    if (c.boxes == Holds::PositionTwice) around(c.place, 1);
    gPendingMove = Vec3(0, 0, 0);
    switch (c.move) {
      case Move::Forward: gCamera.MoveCamera(5.0f); break;
      case Move::Back: gCamera.MoveCamera(-5.0f); break;
      case Move::StrafeRight: gCamera.StrafeCamera(5.0f); break;
      case Move::StrafeLeft: gCamera.StrafeCamera(-5.0f); break;
    }
    EXPECT_NEAR(gPendingMove.x, c.pending.x, 1e-5f);
    EXPECT_NEAR(gPendingMove.y, c.pending.y, 1e-5f);
    EXPECT_NEAR(gPendingMove.z, c.pending.z, 1e-5f);
  }

  // The strafe keys inside box 1 start turned around and the box turns them back: the player
  // strafes at the walking speed, as anywhere else.
  for (const int key : {DIK_D, DIK_A}) {
    SCOPED_TRACE(key == DIK_D ? "D inside box 1" : "A inside box 1");
    Place(nearby, Vec3(1, 0, 0), 0);
    collapse(0);
    around(nearby, 1);
    gPendingMove = Vec3(0, 0, 0);
    Hold({key});
    RunFrames(1);
    EXPECT_NEAR(gCamera.GetCameraPosition().z - nearby.z, key == DIK_D ? kStepPerFrame : -kStepPerFrame, 1e-3f);
    EXPECT_EQ(gCamera.GetCameraPosition().x, nearby.x);
  }
  Hold({});
  collapse(0);
  collapse(1);
  gPendingMove = Vec3(0, 0, 0);
}

TEST_F(CameraPlayer, MouseLookTurnsAndClampsThePitch) {
  struct Case {
    const char* what;
    int cursorX, cursorY;
    uint8_t invert;
    float startPitch;
    float yaw, pitchTurn;  // expected steps
    float pitchAfter;      // expected gCameraPitch
    bool turned;
    int sensitivity = 5;
  };
  const Case cases[] = {
      {"left by 50: yaw 0.1", 350, 300, 0, 0.0f, 0.1f, 0.0f, 0.0f, true},
      {"up by 50: pitch step 0.1", 400, 250, 0, 0.0f, 0.0f, 0.1f, -0.1f, true},
      {"up by 50 inverted", 400, 250, 1, 0.0f, 0.0f, -0.1f, 0.1f, true},
      {"past the upper limit drops the whole turn", 450, 250, 0, -1.2f, -0.1f, 0.1f, -1.25f, false},
      {"past the lower limit", 300, 400, 0, 1.2f, 0.2f, -0.2f, 1.25f, false},
      {"sensitivity 10 halves the turn", 350, 300, 0, 0.0f, 0.05f, 0.0f, 0.0f, true, 10},
      {"a negative sensitivity turns the other way", 350, 250, 0, 0.0f, -0.1f, -0.1f, 0.1f, true, -5},
      {"the most negative sensitivity turns a hair the other way", 350, 300, 0, 0.0f, 50.0f / -214748364800.0f, 0.0f,
       0.0f, true, -2147483647 - 1},
      // The divisor is 100 x the largest int, not a product wrapped round to -100.
      {"the largest sensitivity turns a hair", 350, 300, 0, 0.0f, 50.0f / 214748364700.0f, 0.0f, 0.0f, true,
       2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(Vec3(0, 100, 0), Vec3(1, 0, 0), 0);
    gInvertMouse = c.invert;
    gMouseSensitivity = c.sensitivity;
    gCameraPitch = c.startPitch;
    platform::SetCursorPosition(c.cursorX, c.cursorY);
    gCamera.SetViewByMouse();
    int x = 0, y = 0;
    platform::GetCursorPosition(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    EXPECT_FLOAT_EQ(gCamera.yawStep, c.yaw);
    EXPECT_FLOAT_EQ(gCamera.pitchStep, c.pitchTurn);
    EXPECT_FLOAT_EQ(gCameraPitch, c.pitchAfter);
    EXPECT_FLOAT_EQ(gCamera.pitch, c.startPitch - c.pitchTurn) << "stored before the clamp";
    const Vec3 v = gCamera.GetCameraViewPoint() - gCamera.GetCameraPosition();
    if (!c.turned) {
      EXPECT_EQ(v.x, 100.0f);
      EXPECT_EQ(v.y, 0.0f);
      EXPECT_EQ(v.z, 0.0f);
      continue;
    }
    // The pitch turns about the right-hand axis (+z here), then the yaw about +y.
    const float px = std::cos(c.pitchTurn) * 100, py = std::sin(c.pitchTurn) * 100;
    EXPECT_NEAR(v.x, std::cos(c.yaw) * px, 1e-3f);
    EXPECT_NEAR(v.y, py, 1e-3f);
    EXPECT_NEAR(v.z, -std::sin(c.yaw) * px, 1e-3f);
  }
  ResetSettings();
}

TEST_F(CameraPlayer, MouseAtTheCentreDoesNothing) {
  Place(Vec3(0, 100, 0), Vec3(1, 0, 0), 0);
  gCamera.yawStep = 7.0f;
  gCamera.pitchStep = 7.0f;
  gCameraPitch = 0.5f;
  platform::SetCursorPosition(400, 300);
  gCamera.SetViewByMouse();
  EXPECT_EQ(gCamera.yawStep, 7.0f);
  EXPECT_EQ(gCamera.pitchStep, 7.0f);
  EXPECT_EQ(gCameraPitch, 0.5f);
  EXPECT_EQ(gCamera.GetCameraViewPoint().x, 100.0f);
  // An odd configured size: the centre is the halves rounded down.
  gScreenWidth = 801;
  gScreenHeight = 601;
  gCamera.SetViewByMouse();
  EXPECT_EQ(gCamera.yawStep, 7.0f);
}

TEST_F(CameraPlayer, UpdateRebuildsStrafeAndAngles) {
  Place(Vec3(-300, 100, 0), Vec3(0, 0, -1), 0);
  gCamera.strafe = Vec3(0, 0, 0);
  platform::SetCursorPosition(350, 300);
  gCamera.UpdateCamera();
  // Looking along -z with +y up: right is +x.
  EXPECT_NEAR(gCamera.strafe.x, 1.0f, 1e-6f);
  EXPECT_NEAR(gCamera.strafe.z, 0.0f, 1e-6f);
  EXPECT_NEAR(gCamera.angles.x, -std::sin(0.1f), 1e-6f);
  EXPECT_NEAR(gCamera.angles.y, -std::sin(gCamera.pitch), 1e-6f);
  EXPECT_NEAR(gCamera.angles.z, std::cos(gCamera.pitch), 1e-6f);
}

TEST_F(CameraPlayer, ConsoleOpenIgnoresTheMovementKeys) {
  Place(Vec3(-300, 150, 0), Vec3(1, 0, 0), 1);
  gConsole.open = 1;
  Hold({DIK_W});
  RunFrames(3);
  EXPECT_EQ(gCamera.GetCameraPosition().x, -300.0f);
  EXPECT_NEAR(gCamera.GetCameraPosition().y, 150 - 3 * kGravityPerFrame, 1e-3f) << "gravity still pulls";
  gConsole.open = 0;
}

TEST_F(CameraPlayer, InertialMovementDragsClampsAndAccelerates) {
  Place(Vec3(-300, 100, 0), Vec3(1, 0, 0), 0);  // strafe is +z
  const float ftf = kFrameTime;
  gCamera.forwardSpeed = 5.0f;  // dragged, then clamped to 1.2
  gCamera.backSpeed = -5.0f;    // not above the drag: clamped to -1.2 only
  gCamera.leftSpeed = 0.0005f;  // below the drag: kept
  gCamera.rightSpeed = 0.5f;    // dragged
  Hold({DIK_W});
  gCamera.UpdateCameraInertial();
  EXPECT_FLOAT_EQ(gCamera.forwardSpeed, 1.2f + ftf * 0.0015f) << "the key adds after the move";
  EXPECT_FLOAT_EQ(gCamera.backSpeed, -1.2f);
  EXPECT_FLOAT_EQ(gCamera.leftSpeed, 0.0005f);
  EXPECT_FLOAT_EQ(gCamera.rightSpeed, 0.5f - ftf * 0.00085f);
  const Vec3 p = gCamera.GetCameraPosition();
  // Forward 1.2 and "back" -1.2 both move forward; right minus left moves along +z.
  EXPECT_NEAR(p.x, -300 + 2 * 1.2f * 0.12f * ftf, 1e-3f);
  EXPECT_NEAR(p.z, (0.5f - ftf * 0.00085f - 0.0005f) * 0.12f * ftf, 1e-3f);
  EXPECT_EQ(p.y, 100.0f);
}

TEST(CameraMaths, RotateViewTurnsAboutTheAxisThroughThePosition) {
  const float half = 3.14159265f / 2;
  const float third = 2 * 3.14159265f / 3;
  const float r3 = 1 / std::sqrt(3.0f);
  struct Case {
    const char* what;
    Vec3 v;
    float angle;
    Vec3 axis;
    Vec3 expected;
  };
  const Case cases[] = {
      {"+x about +y by 90", Vec3(1, 0, 0), half, Vec3(0, 1, 0), Vec3(0, 0, -1)},
      {"+y about +x by 90", Vec3(0, 1, 0), half, Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {"+x about +z by 90", Vec3(1, 0, 0), half, Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {"+x about the diagonal by 120", Vec3(1, 0, 0), third, Vec3(r3, r3, r3), Vec3(0, 1, 0)},
      {"along the axis stays", Vec3(0, 5, 0), 1.0f, Vec3(0, 1, 0), Vec3(0, 5, 0)},
      {"a zero turn", Vec3(3, 4, 5), 0.0f, Vec3(1, 0, 0), Vec3(3, 4, 5)},
  };
  for (const Case& c : cases) {
    Camera camera;
    const Vec3 at(10, -20, 30);
    camera.PositionCamera(at.x, at.y, at.z, at.x + c.v.x, at.y + c.v.y, at.z + c.v.z, 0, 1, 0);
    camera.RotateView(c.angle, c.axis.x, c.axis.y, c.axis.z);
    const Vec3 got = camera.GetCameraViewPoint() - at;
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.what;
    EXPECT_NEAR(got.z, c.expected.z, 1e-5f) << c.what;
    EXPECT_EQ(camera.GetCameraPosition().x, at.x) << c.what;
  }
}

TEST(CameraMaths, ConstructionAndGetters) {
  Camera camera;
  EXPECT_EQ(camera.player, 1);
  Vec3 p = camera.GetCameraPosition();
  const Vec3 v = camera.GetCameraViewPoint();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 0.5f);
  p.x = 5.0f;  // a copy
  EXPECT_EQ(camera.GetCameraPosition().x, 0.0f);
  camera.SetCameraPosition(Vec3(1, 2, 3));
  EXPECT_EQ(camera.GetCameraViewPoint().x, 1.0f);
  EXPECT_EQ(camera.GetCameraViewPoint().y, 3.0f);
  EXPECT_EQ(camera.GetCameraViewPoint().z, 3.5f);
  const float a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
  EXPECT_EQ(DotProduct(a, b), 12.0f);
  EXPECT_EQ(VectorLength(3, 4, 12), 13.0f);
}

}  // namespace
