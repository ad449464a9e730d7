// The gun and its projectiles under a real GL context: the shot cadence, where a shot starts
// and flies, the impact image's corners, arrival, the blast timer and the fade, removal from the
// live list and the chain, and hits on a gork's box.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/box_registry.h"
#include "engine/model/particles.h"
#include "engine/ui/input.h"
#include "game/camera.h"
#include "game/gork.h"
#include "game/projectile.h"
#include "game/scene.h"
#include "game/world_entities.h"
#include "platform/keyboard_mouse.h"
#include "tests/gameworld/gameworld_support.h"
#include "tests/support/gl_suite_test.h"
#include "tools/lib/lvl_writer.h"

namespace {

class Shots : public GlSuiteTest<> {
protected:
  static void TearDownTestSuite() {
    ClearProjectiles();
    ResetMission();
    GlSuiteTest::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ASSERT_TRUE(folder_.ok());
    ClearProjectiles();
    ResetMission();
    ResetSpawnerTables();
    ResetTimer();
    ResetGameFrame();
    gMenuRun = 1;
    gFrameTime = 10.0f;
    gLastShotTime = 0.0f;
    gCamera.PositionCamera(0, 50, 0, 1, 50, 0, 0, 1, 0);
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override {
    ClearProjectiles();
    ReleaseMouse();
    ResetMission();
    ResetTimer();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // The left button held (or not) as the game's input manager reads it.
  static void HoldMouse(bool down) {
    if (gInput == nullptr) {
      gInput = new InputManager;
      platform::SetInputFocus(true);
      gInput->InitInput(nullptr, nullptr, 0);
    }
    platform::SetMouseButtonState(0, down);
    gInput->UpdateInput();
  }
  static void ReleaseMouse() {
    if (gInput == nullptr) return;
    platform::SetMouseButtonState(0, false);
    gInput->UpdateInput();
    delete gInput;
    gInput = nullptr;
    platform::ResetInputState();
  }

  // A projectile in flight from `from`, aimed at a trace end `to` with the given surface normal.
  static Projectile* Shoot(Vec3 from, Vec3 to, Vec3 normal = Vec3(0, 1, 0)) {
    Projectile* p = new Projectile();
    if (!gProjectiles.empty()) gProjectiles.front()->AppendProjectile(p);
    gProjectiles.push_back(p);
    p->trace.end = to;
    p->trace.normal = normal;
    p->trace.fraction = 0.5f;
    p->speed = 600.0f;
    p->direction = NormalizeVec3(to - from);
    p->SpawnProjectile(from);
    p->SetProjectileVector(from);
    return p;
  }

  GameWorldFolder folder_;
};

// ---- The gun ----

TEST_F(Shots, HoldingTheButtonFiresOnceEvery560Units) {
  HoldMouse(true);
  std::vector<float> shotTimes;
  gGameClock = 100.0f;
  gGameWorld.UpdateGameWorld();
  EXPECT_TRUE(gProjectiles.empty()) << "100 units into the game the gun is not ready yet";
  // From 600 on, frames of 20 units while the button stays down.
  for (gGameClock = 600.0f; gGameClock <= 6200.0f; gGameClock += 20.0f) {
    const size_t before = gProjectiles.size();
    gGameWorld.UpdateGameWorld();
    if (gProjectiles.size() > before) shotTimes.push_back(gGameClock);
    EXPECT_LE(gProjectiles.size(), before + 1);
  }
  ASSERT_EQ(shotTimes.size(), 11u);
  EXPECT_EQ(shotTimes.front(), 600.0f) << "the first shot comes at once";
  for (size_t i = 1; i < shotTimes.size(); ++i) EXPECT_EQ(shotTimes[i] - shotTimes[i - 1], 560.0f);
  EXPECT_EQ(gLastShotTime, shotTimes.back());

  // Released: no more shots, however long the wait.
  HoldMouse(false);
  gGameClock += 5000.0f;
  gGameWorld.UpdateGameWorld();
  EXPECT_EQ(gProjectiles.size(), 11u);

  // The shots are chained oldest to newest.
  for (size_t i = 0; i < gProjectiles.size(); ++i) {
    EXPECT_EQ(gProjectiles[i]->previous, i == 0 ? nullptr : gProjectiles[i - 1]);
    EXPECT_EQ(gProjectiles[i]->next, i + 1 == gProjectiles.size() ? nullptr : gProjectiles[i + 1]);
  }
}

TEST_F(Shots, WithoutAMapTheShotFliesToTheEndOfItsReach) {
  gCamera.PositionCamera(10, 50, 20, 10, 50, 23, 0, 1, 0);  // looking along +z
  HoldMouse(true);
  gGameClock = 1000.0f;
  gGameWorld.UpdateGameWorld();
  ASSERT_EQ(gProjectiles.size(), 1u);
  const Projectile* p = gProjectiles[0];
  // It starts 10 units above the view point and flies along the view.
  EXPECT_FLOAT_EQ(p->position.x, 10.0f);
  EXPECT_FLOAT_EQ(p->position.y, 60.0f);
  EXPECT_FLOAT_EQ(p->position.z, 23.0f);
  EXPECT_FLOAT_EQ(p->spawnPosition.z, 23.0f);
  EXPECT_FLOAT_EQ(p->direction.z, 1.0f);
  EXPECT_FLOAT_EQ(p->speed, 600.0f);
  EXPECT_EQ(p->trace.fraction, 1.0f);
  EXPECT_FLOAT_EQ(p->trace.end.x, 10.0f);
  EXPECT_FLOAT_EQ(p->trace.end.y, 60.0f);
  EXPECT_FLOAT_EQ(p->trace.end.z, 10023.0f);
  EXPECT_EQ(p->alpha, 1.0f);
  EXPECT_EQ(p->arrived, 0);
  ASSERT_NE(p->trail, nullptr);
}

TEST_F(Shots, AShotAtTheFloorOfARealLevel) {
  ASSERT_TRUE(lvl::SaveLvl("base/missions/test.lvl", lvl::BuildTestLevel()));
  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  // At the start point (GL axes), looking straight down.
  gCamera.PositionCamera(96, 40, -256, 96, 39, -256, 0, 0, 1);
  HoldMouse(true);
  gGameClock = 1000.0f;
  gGameWorld.UpdateGameWorld();
  ASSERT_EQ(gProjectiles.size(), 1u);
  Projectile* p = gProjectiles[0];
  EXPECT_LT(p->trace.fraction, 1.0f);
  EXPECT_NEAR(p->trace.end.y, 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(p->trace.normal.y, 1.0f);
  // The start is 10 above the view point: 49 units above the floor.
  EXPECT_FLOAT_EQ(p->position.y, 49.0f);
  // The impact image lies flat on the floor.
  for (const Vec3& corner : p->impactQuad) EXPECT_NEAR(corner.y, p->trace.end.y, 1e-4f);

  // At factor 10 a frame moves it 4 units: it arrives once within 25 units of the floor.
  gFrameTime = 10.0f;
  int frames = 0;
  while (!p->arrived && frames < 100) {
    ASSERT_FALSE(p->UpdateProjectile());
    ++frames;
  }
  // The seventh test finds it 25 units above the floor, 24.97 from the traced end, which
  // lies 1/32 above the floor: arrived, and it stops there.
  EXPECT_EQ(frames, 7);
  EXPECT_NEAR(p->position.y, 49.0f - 6 * 4.0f, 1e-3f);
}

TEST_F(Shots, AShotAtAWallOfARealLevel) {
  ASSERT_TRUE(lvl::SaveLvl("base/missions/test.lvl", lvl::BuildTestLevel()));
  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  // Looking along -x at the wall of room A at x = 0, whose normal faces into the room.
  gCamera.PositionCamera(96, 40, -256, 95, 40, -256, 0, 1, 0);
  HoldMouse(true);
  gGameClock = 1000.0f;
  gGameWorld.UpdateGameWorld();
  ASSERT_EQ(gProjectiles.size(), 1u);
  const Projectile* p = gProjectiles[0];
  EXPECT_NEAR(p->trace.end.x, 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(p->trace.normal.x, 1.0f);
  for (const Vec3& corner : p->impactQuad) EXPECT_NEAR(corner.x, p->trace.end.x, 1e-4f);
}

// ---- The impact image ----

struct QuadCase {
  const char* label;
  Vec3 normal;
  Vec3 u, v;  // the corners are e + 10(-u - v), e + 10(-u + v), e + 10(u + v), e + 10(u - v)
};

TEST_F(Shots, ImpactQuadCornersFollowTheSurfaceNormal) {
  const float r = std::sqrt(0.5f);
  const QuadCase cases[] = {
      {"floor", Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
      {"ceiling", Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {"wall facing +x", Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
      {"wall facing -x", Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1)},
      {"wall facing +z", Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
      {"wall facing -z", Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, -1, 0)},
      // A slope: h is the y axis, u = y x n.
      {"slope", Vec3(0.6f, 0.8f, 0), Vec3(0, 0, -1), Vec3(-0.8f, 0.6f, 0)},
      // A tie between x and y picks the z axis.
      {"tie", Vec3(r, r, 0), Vec3(-r, r, 0), Vec3(0, 0, 1)},
  };
  const Vec3 e(100, 20, -50);
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.label);
    Projectile p;
    p.trace.end = e;
    p.trace.normal = c.normal;
    p.SpawnProjectile(Vec3(0, 0, 0));
    const Vec3 expected[4] = {e + (Vec3(0, 0, 0) - c.u - c.v) * 10.0f, e + (Vec3(0, 0, 0) - c.u + c.v) * 10.0f,
                              e + (c.u + c.v) * 10.0f, e + (c.u - c.v) * 10.0f};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(p.impactQuad[k].x, expected[k].x, 1e-4f) << "corner " << k;
      EXPECT_NEAR(p.impactQuad[k].y, expected[k].y, 1e-4f) << "corner " << k;
      EXPECT_NEAR(p.impactQuad[k].z, expected[k].z, 1e-4f) << "corner " << k;
    }
    EXPECT_EQ(p.alpha, 1.0f);
    EXPECT_EQ(p.blastTimer, 0.0f);
  }
}

// ---- Flight, arrival, blast and fade ----

TEST_F(Shots, ATraceEndWithin25UnitsArrivesInTheFirstFrame) {
  Projectile* near = Shoot(Vec3(0, 50, 0), Vec3(20, 50, 0));
  Projectile* far = Shoot(Vec3(0, 50, 100), Vec3(30, 50, 100));
  gFrameTime = 10.0f;
  EXPECT_FALSE(near->UpdateProjectile());
  EXPECT_FALSE(far->UpdateProjectile());
  EXPECT_EQ(near->arrived, 1);
  EXPECT_EQ(near->trail->alive, 0) << "an arrived shot never updates its trail";
  EXPECT_FLOAT_EQ(near->position.x, 0.0f) << "and does not move";
  EXPECT_FLOAT_EQ(near->blastTimer, 10.0f * 0.45f);
  EXPECT_EQ(far->arrived, 0);
  EXPECT_GT(far->trail->alive, 0);
  EXPECT_FLOAT_EQ(far->position.x, 4.0f) << "600 / 1500 units per factor unit";
}

TEST_F(Shots, TheStateEachDrawLeavesBehind) {
  struct Case {
    const char* label;
    Vec3 to;       // trace end, from (0, 50, 0)
    uint8_t fog;   // the mission's fog flag
    bool arrived;  // after the frame
  };
  const Case cases[] = {{"in flight", Vec3(1000, 50, 0), 0, false},
                        {"arrived, clear mission", Vec3(10, 50, 0), 0, true},
                        {"arrived, fogged mission", Vec3(10, 50, 0), 1, true}};
  gFrameTime = 10.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearProjectiles();
    gMission.fog = c.fog;
    // The opposite of what the draw should leave.
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_FOG);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    ResyncGlState();  // set round the state owner
    Projectile* p = Shoot(Vec3(0, 50, 0), c.to);
    ASSERT_FALSE(p->UpdateProjectile());
    ASSERT_EQ(p->arrived != 0, c.arrived);
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    if (c.arrived) {
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "left on";
      EXPECT_FALSE(glIsEnabled(GL_FOG)) << "off after the image, fogged mission or not";
      EXPECT_FALSE(glIsEnabled(GL_BLEND));
      EXPECT_EQ(depthMask, GL_TRUE);
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "every push is popped";
  }
  gMission.fog = 0;
  glDisable(GL_FOG);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
}

TEST_F(Shots, TheBlastTimerRunsThenTheImageFadesAndTheShotRemovesItself) {
  Projectile* p = Shoot(Vec3(0, 50, 0), Vec3(0, 50, 0));
  gFrameTime = 1000.0f;  // 450 blast units a frame
  for (int frame = 1; frame <= 26; ++frame) {
    ASSERT_FALSE(p->UpdateProjectile());
    EXPECT_EQ(p->blastDone, 0) << frame;
    EXPECT_EQ(p->alpha, 1.0f);
  }
  EXPECT_FLOAT_EQ(p->blastTimer, 26 * 450.0f);
  ASSERT_FALSE(p->UpdateProjectile());  // 12150: past 12000, and the fade starts at once
  EXPECT_EQ(p->blastDone, 1);
  EXPECT_NEAR(p->alpha, 1.0f - 0.85f, 1e-5f);
  const float timer = p->blastTimer;
  ASSERT_FALSE(p->UpdateProjectile());
  EXPECT_EQ(p->alpha, 0.0f) << "clamped at 0";
  EXPECT_EQ(p->blastTimer, timer) << "the timer stops once the blast is done";
  ASSERT_EQ(gProjectiles.size(), 1u);
  EXPECT_TRUE(p->UpdateProjectile()) << "faded: removed by the next test";
  EXPECT_TRUE(gProjectiles.empty());
}

TEST_F(Shots, TheImpactImageIsDrawnAndFades) {
  // A solid red bullet texture, seen from above, unfogged.
  GLuint red = 0;
  const unsigned char texel[4] = {255, 0, 0, 255};
  glGenTextures(1, &red);
  glBindTexture(GL_TEXTURE_2D, red);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const uint32_t previousBullet = gBulletTexture.glName;
  gBulletTexture.glName = red;
  glFogf(GL_FOG_DENSITY, 0.0f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, 1024.0 / 768.0, 1.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 30, 0, 0, 0, 0, 0, 0, -1);

  Projectile* p = Shoot(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0));
  auto drawFrame = [&](unsigned char rgb[3]) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool removed = p->UpdateProjectile();
    gl_->ReadPixel(512, 384, rgb);
    return removed;
  };
  unsigned char rgb[3];
  gFrameTime = 1000.0f;
  ASSERT_FALSE(drawFrame(rgb));
  EXPECT_GE(rgb[0], 250);
  EXPECT_LE(rgb[1], 5);
  EXPECT_FALSE(glIsEnabled(GL_FOG)) << "fog is on only while the image draws";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_EQ(depthMask, GL_TRUE);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

  for (int frame = 2; frame <= 26; ++frame) ASSERT_FALSE(p->UpdateProjectile());
  ASSERT_FALSE(drawFrame(rgb));  // frame 27: alpha 0.15, mostly the white behind it
  EXPECT_GE(rgb[0], 250);
  EXPECT_NEAR(rgb[1], 255 * 0.85, 4);
  ASSERT_FALSE(drawFrame(rgb));  // alpha 0
  EXPECT_GE(rgb[1], 250);
  EXPECT_TRUE(drawFrame(rgb));

  gBulletTexture.glName = previousBullet;
  glDeleteTextures(1, &red);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
}

// ---- The live list and the chain ----

TEST_F(Shots, ShotsFinishingInTheSameFrameLeaveTheListAndTheChainConsistent) {
  struct Case {
    const char* label;
    std::vector<int> finished;  // of five shots
  };
  const Case cases[] = {{"two in the middle", {1, 2}},
                        {"the first and the last", {0, 4}},
                        {"two apart", {1, 3}},
                        {"every one", {0, 1, 2, 3, 4}}};
  gFrameTime = 10.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearProjectiles();
    std::vector<Projectile*> shots;
    for (int i = 0; i < 5; ++i) shots.push_back(Shoot(Vec3(0, 50, 100.0f * i), Vec3(1000, 50, 100.0f * i)));
    for (int i : c.finished) {
      shots[i]->arrived = 1;
      shots[i]->alpha = 0.0f;
    }
    gGameWorld.DrawGameWorld();
    std::vector<Projectile*> live;
    for (int i = 0; i < 5; ++i)
      if (std::find(c.finished.begin(), c.finished.end(), i) == c.finished.end()) live.push_back(shots[i]);
    ASSERT_EQ(gProjectiles, live);
    for (size_t i = 0; i < live.size(); ++i) {
      EXPECT_FLOAT_EQ(live[i]->position.x, 4.0f) << "every live shot updated exactly once";
      EXPECT_EQ(live[i]->previous, i == 0 ? nullptr : live[i - 1]);
      EXPECT_EQ(live[i]->next, i + 1 == live.size() ? nullptr : live[i + 1]);
    }
  }
}

// ---- Gorks ----

TEST_F(Shots, AShotEnteringAGorksBoxHurtsItAndIsRemoved) {
  gBotTestCount = 2;  // two gorks; the shot flies into the second one's box
  gGorks[0].boxIndex = gBoxRegistry.AddBox(-500, 50, 0, -15, -24, -15, 15, 32, 15);
  ASSERT_TRUE(gBoxRegistry.CommitBox());
  gGorks[1].boxIndex = gBoxRegistry.AddBox(100, 50, 0, -15, -24, -15, 15, 32, 15);
  ASSERT_TRUE(gBoxRegistry.CommitBox());
  gGorks[0].health = 100;
  gGorks[1].health = 100;
  gGorks[0].dead = gGorks[1].dead = 0;

  Projectile* before = Shoot(Vec3(0, 50, 500), Vec3(1000, 50, 500));
  Projectile* shot = Shoot(Vec3(0, 50, 0), Vec3(1000, 50, 0));  // into the second gork
  Projectile* after = Shoot(Vec3(0, 50, -500), Vec3(1000, 50, -500));
  gFrameTime = 50.0f;  // 20 units a frame; the box tested spans x 87..117
  // The shot alone is updated: the gorks' own frame would move their boxes to where they stand.
  int frames = 0;
  bool removed = false;
  while (!removed && frames < 20) {
    removed = shot->UpdateProjectile();
    ++frames;
  }
  ASSERT_TRUE(removed);
  EXPECT_EQ(frames, 6) << "tested at x 0, 20, 40, 60, 80, then 100: inside";
  ASSERT_EQ(gProjectiles, (std::vector<Projectile*>{before, after}));
  EXPECT_EQ(before->next, after);
  EXPECT_EQ(after->previous, before);
  EXPECT_EQ(gGorks[0].health, 100) << "the other gork is untouched";
  // The gork's own reaction to the hit: 7 to 13 health.
  EXPECT_GE(gGorks[1].health, 100 - 13);
  EXPECT_LE(gGorks[1].health, 100 - 7);

  // An arrived shot passes through: it hits nothing any more.
  Projectile* arrivedShot = Shoot(Vec3(100, 50, 0), Vec3(100, 50, 0));
  arrivedShot->arrived = 1;
  const int health = gGorks[1].health;
  EXPECT_FALSE(arrivedShot->UpdateProjectile()) << "inside the box, but arrived";
  EXPECT_EQ(gGorks[1].health, health);

  // A collapsed (dead) box lets shots pass.
  gBoxRegistry.SetBox(0, 0, 0, 0, 0, 0, 0, 0, 0, gGorks[1].boxIndex);
  Projectile* through = Shoot(Vec3(90, 50, 0), Vec3(1000, 50, 0));
  EXPECT_FALSE(through->UpdateProjectile());
  EXPECT_EQ(gGorks[1].health, health);
  ResetSpawnerTables();
}

}  // namespace
