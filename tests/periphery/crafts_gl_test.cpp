// The drakir, the older craft and the drakir fleet: movement, missiles and their ownership,
// and the models they load from the crafts' content.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/spawners.h"
#include "engine/model/particles.h"
#include "game/craft.h"
#include "game/drakir.h"
#include "game/drakir_fleet.h"
#include "game/projectile.h"
#include "game/scene.h"
#include "tests/periphery/periphery_gl.h"

using namespace periphery_test;

namespace {

// Counts CountingMissile updates; SetUp zeroes it, so each test starts from 0.
int gUpdates = 0;

// A missile that counts its updates and never finishes.
class CountingMissile : public Projectile {
public:
  // Returning false keeps the missile in its list.
  bool UpdateProjectile() override {
    ++gUpdates;
    return false;
  }
};

// A missile that finishes on its first update, removing itself as a projectile does.
class FinishingMissile : public Projectile {
public:
  // Unlinks itself from its chain, then returns true so the list drops it.
  bool UpdateProjectile() override {
    RemoveProjectile();
    return true;
  }
};

class CraftsGl : public GlContentTest {
protected:
  // Saves the globals the crafts read, then sets them: time factor 1000 and frame time 10 scale
  // speeds by 10, and the game clock starts at 1000 for the launch timing.
  void SetUp() override {
    GlContentTest::SetUp();
    savedFrame_ = gFrameTime;
    savedFactor_ = gTimeFactor;
    savedClock_ = gGameClock;
    gTimeFactor = 1000.0f;
    gFrameTime = 10.0f;  // frame-time factor 10
    gGameClock = 1000.0f;
    gUpdates = 0;
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  // Restores the saved globals before the base teardown, so later tests see their own values.
  void TearDown() override {
    gFrameTime = savedFrame_;
    gTimeFactor = savedFactor_;
    gGameClock = savedClock_;
    GlContentTest::TearDown();
  }
  // OpenGL keeps matrices in column-major order, so elements 12 to 14 hold the current
  // translation.
  static Vec3 Translation() {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return Vec3(m[12], m[13], m[14]);
  }

  float savedFrame_ = 0.0f, savedFactor_ = 0.0f, savedClock_ = 0.0f;
};

void ExpectLeadingValues(const Projectile& p, int first, int second, float third, int fourth, float speed,
                         float angle) {
  EXPECT_EQ(p.firstValue, first);
  EXPECT_EQ(p.secondValue, second);
  EXPECT_FLOAT_EQ(p.thirdValue, third);
  EXPECT_EQ(p.fourthValue, fourth);
  EXPECT_FLOAT_EQ(p.speed, speed);
  EXPECT_FLOAT_EQ(p.angle, angle);
}

TEST_F(CraftsGl, DrakirFliesTowardNegativeZAndSwaysOnlyInModeOne) {
  const struct {
    int mode;
    float clock;
  } cases[] = {{1, 740.0f}, {1, 2000.0f}, {0, 740.0f}, {2, 740.0f}};
  for (const auto& c : cases) {
    Drakir drakir;
    EXPECT_FLOAT_EQ(drakir.speed, 80.0f);
    drakir.mode = c.mode;
    drakir.position = Vec3(10.0f, 352.0f, 50.0f);
    gGameClock = c.clock;
    drakir.UpdateDrakir();
    // The phase is the clock divided by this constant and the sway is its sine; both are published
    // in globals whatever the mode.
    const float phase = c.clock / 471.23892f;
    EXPECT_FLOAT_EQ(gDrakirPhase, phase);
    EXPECT_FLOAT_EQ(gDrakirSway, std::sin(phase));
    EXPECT_FLOAT_EQ(drakir.position.x, c.mode == 1 ? 10.0f + std::sin(phase) : 10.0f) << c.mode;
    EXPECT_FLOAT_EQ(drakir.position.y, 352.0f);
    // Speed 80, over 1000, times the factor 10 gives 0.8 along negative z per update.
    EXPECT_FLOAT_EQ(drakir.position.z, 50.0f - 0.08f * 10.0f) << "speed / 1000 per unit of the factor";
  }
}

TEST_F(CraftsGl, DestroyedDrakirShowsItsExplosionTenUnitsAboveAndNothingElse) {
  Drakir drakir;
  drakir.LoadDrakir();
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  drakir.position = Vec3(5.0f, 20.0f, -30.0f);
  drakir.destroyed = true;
  // A missile that counts its updates, to show further down that a destroyed craft leaves its
  // missiles alone.
  drakir.missiles.push_back(new CountingMissile());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drakir.UpdateDrakir();
  const Vec3 t = Translation();
  EXPECT_FLOAT_EQ(t.x, 5.0f);
  // The explosion sits at the craft's y of 20 plus 10.
  EXPECT_FLOAT_EQ(t.y, 30.0f);
  EXPECT_FLOAT_EQ(t.z, -30.0f);
  EXPECT_FLOAT_EQ(drakir.position.z, -30.0f) << "a destroyed craft stands still";
  // The explosion advances 15 / 1000 per unit of the factor: 1 + 0.015 × 10 = 1.15 after one
  // update.
  EXPECT_FLOAT_EQ(drakir.explosion.currentFrame, 1.0f + 15.0f / 1000.0f * 10.0f);

  // Seen from the front, the fire ball's hot middle lies 10 units above the craft.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-40, 40, -30, 30, -100, 100);  // 12.8 pixels a unit
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  drakir.position = Vec3(0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  drakir.UpdateDrakir();
  unsigned char above[3], at[3];
  // With the view's middle at pixel (512, 384), 128 pixels from it is 10 units at 12.8 pixels a
  // unit, the point above the craft at the origin.
  Gl().ReadPixel(512, 384 + 128, above);
  Gl().ReadPixel(512, 384, at);
  EXPECT_GT(above[0], 200);
  EXPECT_LT(at[0], above[0]) << "the craft itself is not drawn";

  glLoadIdentity();
  drakir.DrawDrakir();
  EXPECT_EQ(gUpdates, 0) << "a destroyed craft does not run its missiles";
  // Lighting and texturing are switched off so later tests start without them.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(CraftsGl, DrakirIsDrawnTurnedAtItsPositionWithItsWingsAcrossTheView) {
  Drakir drakir;
  drakir.LoadDrakir();
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-40, 40, -30, 30, -100, 100);  // 12.8 pixels a unit
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 1);
  auto redRow = [](int row) { return RowSpan(row, Hue::Red); };
  // The wings span 30 to each side of the hull; at x -10 the whole craft moves left.
  for (float x : {0.0f, -10.0f}) {
    glClear(GL_COLOR_BUFFER_BIT);
    drakir.position = Vec3(x, 0.0f, 0.0f);
    drakir.DrawDrakir();
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // DrawDrakir puts back the modelview matrix it changed, so the translation is 0 again.
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "the matrix is restored";
    // The wings lie 4 to 6 above the hull's middle: rows 384 - 6 x 12.8 .. 384 - 4 x 12.8.
    const auto wings = redRow(384 - 64);
    // The wing edges lie at x ∓ 30 units, which for x 0 are pixels 128 and 896, checked to within
    // 2.
    EXPECT_NEAR(wings.first, 512 + (x - 30.0f) * 12.8f, 2.0f) << x;
    EXPECT_NEAR(wings.second, 512 + (x + 30.0f) * 12.8f, 2.0f) << x;
    // (-1, -1) means the row has no red pixel.
    EXPECT_EQ(redRow(384 + 64), std::make_pair(-1, -1)) << "nothing red below the hull";
  }
  glDisable(GL_TEXTURE_2D);
}

TEST_F(CraftsGl, DrakirLaunchesAtMostOncePer320ClockUnits) {
  Drakir drakir;
  drakir.position = Vec3(1.0f, 2.0f, 3.0f);
  // FireDrakir launches from the craft's own position and records the clock, 1000, as the last
  // launch.
  drakir.FireDrakir();
  ASSERT_EQ(drakir.missiles.size(), 1u);
  EXPECT_FLOAT_EQ(drakir.lastLaunch, 1000.0f);
  const Projectile& first = *drakir.missiles[0];
  // The drakir's missile has a negative speed and angle 270.
  ExpectLeadingValues(first, 100, 0, 100.0f, 25, -0.195f, 270.0f);
  EXPECT_FLOAT_EQ(first.position.x, 1.0f);
  EXPECT_FLOAT_EQ(first.position.z, 3.0f);
  EXPECT_FLOAT_EQ(first.spawnPosition.y, 2.0f);

  const struct {
    float clock;
    size_t missiles;
  } cases[] = {{1319.0f, 1}, {1320.0f, 2}, {1500.0f, 2}, {1640.0f, 3}};
  for (const auto& c : cases) {
    gGameClock = c.clock;
    drakir.LaunchMissile(Vec3(7.0f, 8.0f, 9.0f), 0);
    EXPECT_EQ(drakir.missiles.size(), c.missiles) << c.clock;
  }
  EXPECT_FLOAT_EQ(drakir.missiles.back()->position.x, 7.0f);
  // Each new missile hangs at the tail of the first one's chain.
  const std::vector<Projectile*>& m = drakir.missiles;
  EXPECT_EQ(m[0]->previous, nullptr);
  EXPECT_EQ(m[0]->next, m[1]);
  EXPECT_EQ(m[1]->previous, m[0]);
  EXPECT_EQ(m[1]->next, m[2]);
  EXPECT_EQ(m[2]->previous, m[1]);
  EXPECT_EQ(m[2]->next, nullptr);
}

TEST_F(CraftsGl, AMissileThatRemovesItselfLeavesTheChainWhole) {
  Drakir drakir;
  drakir.FireDrakir();
  drakir.missiles.push_back(new FinishingMissile());
  // The finishing missile is chained by hand, the way a launch would chain it.
  drakir.missiles[0]->AppendProjectile(drakir.missiles[1]);
  // 320 later the cooldown has run out, so the next launch is accepted.
  gGameClock += 320.0f;
  drakir.FireDrakir();
  ASSERT_EQ(drakir.missiles.size(), 3u);
  Projectile* first = drakir.missiles[0];
  Projectile* last = drakir.missiles[2];
  EXPECT_EQ(first->next->next, last);
  // The finishing missile unlinks itself, so its neighbours must join across the gap.
  UpdateCraftProjectiles(drakir.missiles);
  ASSERT_EQ(drakir.missiles.size(), 2u);
  EXPECT_EQ(first->next, last);
  EXPECT_EQ(last->previous, first);
}

TEST_F(CraftsGl, LaunchWithoutInitListsTheMissileButLeavesItBlank) {
  Drakir drakir;
  // Launch flag 1 adds a missile with no start values and leaves lastLaunch alone, so the cooldown
  // doesn't hold back the second call.
  drakir.LaunchMissile(Vec3(1.0f, 1.0f, 1.0f), 1);
  drakir.LaunchMissile(Vec3(1.0f, 1.0f, 1.0f), 1);
  ASSERT_EQ(drakir.missiles.size(), 2u) << "the clock of the last launch is not moved";
  EXPECT_FLOAT_EQ(drakir.lastLaunch, 0.0f);
  ExpectLeadingValues(*drakir.missiles[0], 0, 0, 0.0f, 0, 0.0f, 0.0f);
}

TEST_F(CraftsGl, MissilesOwnTheirCopyOfTheSharedModel) {
  Drakir drakir;
  drakir.LoadDrakir();
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  ASSERT_FALSE(gDrakirMissileModel.lower.meshes.empty());
  ASSERT_FALSE(drakir.model.lower.meshes.empty());
  // Keeps the shared vertices to compare against after the missiles are gone.
  const std::vector<Vec3> before = gDrakirMissileModel.lower.meshes[0].vertices;

  drakir.FireDrakir();
  ASSERT_EQ(drakir.missiles.size(), 1u);
  Md3Model& copy = drakir.missiles[0]->model;
  ASSERT_EQ(copy.lower.meshes.size(), gDrakirMissileModel.lower.meshes.size());
  // Different vertex storage shows that each missile has its own mesh.
  EXPECT_NE(copy.lower.meshes[0].vertices.data(), gDrakirMissileModel.lower.meshes[0].vertices.data());
  EXPECT_EQ(copy.lower.meshes[0].vertices.size(), before.size());
  EXPECT_EQ(copy.LoadedTextureNames(), gDrakirMissileModel.LoadedTextureNames());
  EXPECT_EQ(copy.textures[0].glName, gDrakirMissileModel.textures[0].glName) << "the GL textures are shared";
  // The copy's links hang its own parts, never the shared model's.
  bool linked = false;
  // Every non-null link of the copy's lower part must point at the copy's own upper part.
  for (Md3Part* link : copy.lower.links) {
    if (link == nullptr) continue;
    linked = true;
    EXPECT_EQ(link, &copy.upper);
  }
  EXPECT_TRUE(linked) << "tag_torso";

  // Dropping every missile (and the craft) leaves the shared model whole.
  gGameClock += 1000.0f;
  drakir.FireDrakir();
  // Deleting the missiles frees their copies, and the shared model's vertices must come through
  // unchanged and still copy.
  RemoveCraftProjectiles(drakir.missiles);
  EXPECT_TRUE(drakir.missiles.empty());
  ASSERT_EQ(gDrakirMissileModel.lower.meshes[0].vertices.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(gDrakirMissileModel.lower.meshes[0].vertices[i].x, before[i].x);
  Md3Model second;
  CopyModel(second, gDrakirMissileModel);
  EXPECT_EQ(second.lower.meshes[0].vertices.size(), before.size());
}

TEST_F(CraftsGl, TheSharedMissileModelIsLoadedOnce) {
  Drakir a, b;
  a.LoadDrakir();
  // The first load uploads the texture of the shared missile model.
  const GLuint name = gDrakirMissileModel.textures[0].glName;
  ASSERT_NE(name, 0u);
  b.LoadDrakir();
  // The second load finds the shared model already loaded and keeps the same texture name.
  EXPECT_EQ(gDrakirMissileModel.textures[0].glName, name) << "no second upload";
  EXPECT_EQ(b.explosion.frameCount, 9);
  EXPECT_NE(b.model.textures[0].glName, a.model.textures[0].glName) << "each craft loads its own model";
}

TEST_F(CraftsGl, FinishedMissilesLeaveTheListAndTheNextOneWaitsAPass) {
  std::vector<Projectile*> missiles = {new FinishingMissile(), new CountingMissile(), new FinishingMissile(),
                                       new CountingMissile()};
  // Once a finished missile is erased, the next one shifts into its index and the loop moves on,
  // so [F, C, F, C] ends as [C, C] with neither counted.
  UpdateCraftProjectiles(missiles);
  ASSERT_EQ(missiles.size(), 2u);
  EXPECT_EQ(gUpdates, 0) << "each missile after a finished one moved up and was passed over";
  // On this pass each survivor updates once, giving 2.
  UpdateCraftProjectiles(missiles);
  EXPECT_EQ(missiles.size(), 2u);
  EXPECT_EQ(gUpdates, 2);
  // Deletes the remaining missiles and clears the list.
  RemoveCraftProjectiles(missiles);
  EXPECT_TRUE(missiles.empty());

  // The same through the craft's own drawing.
  Drakir drakir;
  drakir.missiles = {new CountingMissile(), new FinishingMissile(), new CountingMissile()};
  gUpdates = 0;
  // DrawDrakir runs the same pass: with [C, F, C] it updates the first C, erases F and skips the C
  // that shifts into F's index.
  drakir.DrawDrakir();
  EXPECT_EQ(drakir.missiles.size(), 2u);
  EXPECT_EQ(gUpdates, 1);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(CraftsGl, CraftMakesItsTrailSoUpdatingAndDrawingAreSafeAtOnce) {
  Craft craft;
  // The constructor makes the trail, so update and draw need no null check.
  ASSERT_NE(craft.trail, nullptr);
  EXPECT_EQ(craft.flag, 1);
  EXPECT_FLOAT_EQ(craft.roll, 0.0f);
  craft.UpdateCraft();
  // One update spawns trail particles, up to the trail's capacity.
  EXPECT_GT(craft.trail->alive, 0);
  EXPECT_LE(craft.trail->alive, kCraftTrailParticles);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // DrawCraftTrail leaves front-face culling and lighting switched on, which the checks below read
  // back.
  craft.DrawCraftTrail();
  GLint cull = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_FRONT);
  GLboolean lighting = GL_FALSE;
  glGetBooleanv(GL_LIGHTING, &lighting);
  EXPECT_TRUE(lighting);
  craft.DrawCraft();

  // For a destroyed craft the trail draw is skipped, so the cull mode set just before stays.
  craft.destroyed = true;
  glCullFace(GL_BACK);
  craft.DrawCraftTrail();
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_BACK) << "a destroyed craft draws no trail";
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(CraftsGl, CraftVelocityIsClampedAppliedAndSlowedByFriction) {
  gFrameTime = 1.0f;  // frame-time factor 1: friction 0.0035 a pass
  // Each axis is clamped to ±3 before the move, then friction of 0.0035 is taken towards zero: 5
  // moves 3 and ends at 2.9965. The small case moves in full and ends at −0.0015 in x and −0.002
  // in z. A zero x is left as it is.
  const struct {
    float vx, vz;
    float movedX, movedZ;  // what the position moves by
    float afterX, afterZ;  // the velocity afterwards
  } cases[] = {
      {5.0f, -7.0f, 3.0f, -3.0f, 3.0f - 0.0035f, -3.0f + 0.0035f},
      {0.002f, -0.002f, 0.002f, -0.002f, 0.002f - 0.0035f, -0.002f + 0.0035f - 0.0035f},
      {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f - 0.0035f},
  };
  for (const auto& c : cases) {
    Craft craft;
    craft.position = Vec3(1.0f, 2.0f, 3.0f);
    // pointC moves by the same amount as the position, and pointA.x takes that amount.
    craft.pointC = Vec3(-1.0f, 0.0f, 10.0f);
    craft.velocity = Vec3(c.vx, 0.0f, c.vz);
    craft.UpdateCraft();
    EXPECT_FLOAT_EQ(craft.position.x, 1.0f + c.movedX) << c.vx;
    EXPECT_FLOAT_EQ(craft.position.z, 3.0f + c.movedZ) << c.vz;
    EXPECT_FLOAT_EQ(craft.pointC.x, -1.0f + c.movedX);
    EXPECT_FLOAT_EQ(craft.pointC.z, 10.0f + c.movedZ);
    EXPECT_FLOAT_EQ(craft.pointA.x, c.movedX);
    EXPECT_FLOAT_EQ(craft.position.y, 2.0f);
    EXPECT_NEAR(craft.velocity.x, c.afterX, 1e-6) << c.vx;
    EXPECT_NEAR(craft.velocity.z, c.afterZ, 1e-6) << c.vz;
  }
}

TEST_F(CraftsGl, CraftRollIsCappedAtThirtyAndEasesBack) {
  // A roll larger than 30 in size is capped at 30, then eased 1.1 towards 0 (45 gives 28.9, 10
  // gives 8.9, 1.6 gives 0.5); a roll of 1.5 or less in size is left as it is.
  const struct {
    float roll, after;
  } cases[] = {{45.0f, 28.9f}, {-45.0f, -28.9f}, {10.0f, 8.9f}, {1.6f, 0.5f},
               {1.5f, 1.5f},   {-1.6f, -0.5f},   {0.0f, 0.0f}};
  for (const auto& c : cases) {
    Craft craft;
    craft.roll = c.roll;
    craft.UpdateCraft();
    EXPECT_NEAR(craft.roll, c.after, 1e-5) << c.roll;
  }
}

TEST_F(CraftsGl, DestroyedCraftOnlyPlacesItsExplosion) {
  Craft craft;
  craft.position = Vec3(4.0f, 5.0f, 6.0f);
  craft.velocity = Vec3(1.0f, 0.0f, 1.0f);
  craft.destroyed = true;
  glLoadIdentity();
  craft.UpdateCraft();
  const Vec3 t = Translation();
  EXPECT_FLOAT_EQ(t.x, 4.0f);
  // The explosion sits 10 above the craft's y of 5.
  EXPECT_FLOAT_EQ(t.y, 15.0f);
  EXPECT_FLOAT_EQ(t.z, 6.0f);
  EXPECT_FLOAT_EQ(craft.position.x, 4.0f);
  // A destroyed craft spawns no trail, and its velocity doesn't move it.
  EXPECT_EQ(craft.trail->alive, 0);
  glLoadIdentity();
}

TEST_F(CraftsGl, CraftLaunchesAtMostOncePer160ClockUnits) {
  Craft craft;
  craft.LoadCraft("viper");
  // LoadCraft puts the name into the model folder under base/models/crafts.
  EXPECT_STREQ(craft.modelFolder, "base/models/crafts/viper");
  EXPECT_EQ(craft.explosion.frameCount, 9);
  EXPECT_EQ(craft.explosion.frames[8].missing, 0);
  gCraftMissileLaunched = 0;
  craft.LaunchCraftMissile(Vec3(0.0f, 0.0f, 0.0f), 1);
  // A launch with flag 1 is not counted.
  EXPECT_EQ(gCraftMissileLaunched, 0) << "a blank launch does not count";
  RemoveCraftProjectiles(craft.missiles);

  craft.LaunchCraftMissile(Vec3(1.0f, 2.0f, 3.0f), 0);
  ASSERT_EQ(craft.missiles.size(), 1u);
  EXPECT_EQ(gCraftMissileLaunched, 1);
  // Compared with the drakir's missile, the speed is positive, the angle is 90, the second value
  // is 1 and the third is 350.
  ExpectLeadingValues(*craft.missiles[0], 100, 1, 350.0f, 25, 0.195f, 90.0f);
  EXPECT_FLOAT_EQ(craft.lastLaunch, 1000.0f);
  // The cooldown is 160 after 1000: 1159 is refused, 1160 is accepted, 1200 comes only 40 later
  // and is refused, and 1320 is accepted.
  const struct {
    float clock;
    size_t missiles;
  } cases[] = {{1159.0f, 1}, {1160.0f, 2}, {1200.0f, 2}, {1320.0f, 3}};
  for (const auto& c : cases) {
    gGameClock = c.clock;
    craft.LaunchCraftMissile(Vec3(1.0f, 2.0f, 3.0f), 0);
    EXPECT_EQ(craft.missiles.size(), c.missiles) << c.clock;
  }
  EXPECT_TRUE(craft.missiles[0]->model.lower.meshes.empty()) << "the craft's missile model is never loaded";
}

TEST_F(CraftsGl, FleetRangesAreTakenAboutTheOrigin) {
  // Clears the spawner tables before filling them and again at the end, so other tests see none of
  // these origins.
  ResetSpawnerTables();
  // Map axes: the fleet puts the second value into z, at the height 352.
  const Vec3 origins[] = {
      {0.0f, 100.0f, 0.0f},     // 100 from the origin: moves and fires
      {500.0f, 0.0f, 0.0f},     // 500 away: moves, holds fire
      {0.0f, -450.0f, 0.0f},    // past z -400: stands still, out of range
      {300.0f, -300.0f, 0.0f},  // 424 away: moves, holds fire
  };
  // Origins go straight into the global table the fleet reads, and the count grows with them.
  for (const Vec3& o : origins) gDrakirOrigins[gDrakirCount++] = o;
  DrakirFleet fleet;
  fleet.InitDrakirFleet();
  ASSERT_EQ(fleet.count, 4);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Every craft flies at height 352, and an origin's second value becomes its z, as with craft 3
  // at (300, −300).
  EXPECT_FLOAT_EQ(fleet.crafts[0].position.y, 352.0f);
  EXPECT_FLOAT_EQ(fleet.crafts[3].position.x, 300.0f);
  EXPECT_FLOAT_EQ(fleet.crafts[3].position.z, -300.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fleet.crafts[i].mode, 0);

  // One advance moves each craft in range 0.8 along −z; only craft 0, 100 from the origin, is
  // close enough to fire, while craft 3 is about 424 away.
  fleet.AdvanceDrakirFleet();
  const float moved = 0.08f * 10.0f;
  EXPECT_FLOAT_EQ(fleet.crafts[0].position.z, 100.0f - moved);
  EXPECT_FLOAT_EQ(fleet.crafts[1].position.z, 0.0f - moved);
  EXPECT_FLOAT_EQ(fleet.crafts[2].position.z, -450.0f);
  EXPECT_FLOAT_EQ(fleet.crafts[3].position.z, -300.0f - moved);
  EXPECT_EQ(fleet.crafts[0].missiles.size(), 1u);
  EXPECT_EQ(fleet.crafts[1].missiles.size(), 0u);
  EXPECT_EQ(fleet.crafts[2].missiles.size(), 0u);
  EXPECT_EQ(fleet.crafts[3].missiles.size(), 0u);

  // Only the craft in range is drawn: only its animation clock starts.
  for (int i = 0; i < 4; ++i) ASSERT_LT(fleet.crafts[i].model.lower.lastTime, 0) << i;
  // A lastTime below 0 means the animation has never run; drawing craft 0 alone starts it.
  fleet.DrawDrakirFleet();
  EXPECT_GE(fleet.crafts[0].model.lower.lastTime, 0);
  for (int i = 1; i < 4; ++i) EXPECT_LT(fleet.crafts[i].model.lower.lastTime, 0) << i;
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  ResetSpawnerTables();
}

TEST_F(CraftsGl, FleetTakesAtMostTheTableOfOrigins) {
  ResetSpawnerTables();
  gDrakirCount = 500;  // a counter that ran past its table
  DrakirFleet fleet;
  // InitDrakirFleet takes no more than kMaxSpawnedEntities crafts, however high the counter.
  fleet.InitDrakirFleet();
  EXPECT_EQ(fleet.count, kMaxSpawnedEntities);
  gDrakirCount = 0;
  // An empty table gives an empty fleet, and advancing or drawing it does nothing.
  fleet.InitDrakirFleet();
  EXPECT_EQ(fleet.count, 0);
  fleet.AdvanceDrakirFleet();
  fleet.DrawDrakirFleet();
  ResetSpawnerTables();
}

}  // namespace
