// The level draw under a real context, with pixels read back before any swap.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/frustum.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "tests/render/temp_work_folder.h"
#include "tests/render/test_level.h"
#include "tests/support/gl_suite_test.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"

namespace {

constexpr int kSolid = 1;
const Vec3 kEyePos(0, 64, 0);

class LevelRender : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ResetLevelRender();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    LookFrom(kEyePos, Vec3(0, 0, -1), Vec3(0, 1, 0));
    ResyncGlState();  // the fixture set GL up round the state owner
  }

  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    textures_.clear();
  }

  // A perspective view (wider than the game's, so one wall fills it) and the frustum taken from it.
  static void LookFrom(Vec3 eye, Vec3 direction, Vec3 up) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1024.0 / 768.0, 1.0, 100000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, eye.x + direction.x, eye.y + direction.y, eye.z + direction.z, up.x, up.y, up.z);
    gFrustum.ExtractFrustum();
  }

  // A texture of w x h RGB texels, nearest filtering.
  GLuint MakeTexture(int w, int h, const unsigned char* rgb) {
    GLuint name = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    textures_.push_back(name);
    ResyncGlState();  // the texture was bound round the state owner
    return name;
  }
  GLuint Solid(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char rgb[3] = {r, g, b};
    return MakeTexture(1, 1, rgb);
  }
  void SetSky(LevelMap& map, GLuint texture) {
    for (Texture& t : map.skyTextures) t.glName = texture;
  }

  static void ExpectPixelNear(int x, int y, int r, int g, int b, int tolerance, const char* what) {
    unsigned char rgb[3];
    gl_->ReadPixel(x, y, rgb);
    EXPECT_LE(std::abs(rgb[0] - r), tolerance) << what << ": red " << int(rgb[0]) << " want " << r;
    EXPECT_LE(std::abs(rgb[1] - g), tolerance) << what << ": green " << int(rgb[1]) << " want " << g;
    EXPECT_LE(std::abs(rgb[2] - b), tolerance) << what << ": blue " << int(rgb[2]) << " want " << b;
  }

  // A wall facing the viewer at z = -200 that spans both leaves and the whole view.
  static int AddWall(TestLevel& level, int shader, int lightmap, float z = -200) {
    return level.AddQuad(Vec3(-400, -300, z), Vec3(400, -300, z), Vec3(400, 400, z), Vec3(-400, 400, z), shader,
                         lightmap);
  }

  // Sky faces all round, 20000 out: the sky box shows only where sky faces are in view. Ten
  // leaf faces: the sides across x = 0 lie in both leaves. Set the returned shader's sky flag
  // after Finish.
  static constexpr int kSkyAroundLeafFaces = 10;
  static int AddSkyAround(TestLevel& level) {
    const int sky = level.AddShader(0);
    const float d = 20000;
    const Vec3 c[8] = {Vec3(-d, -d, -d), Vec3(d, -d, -d), Vec3(d, d, -d), Vec3(-d, d, -d),
                       Vec3(-d, -d, d),  Vec3(d, -d, d),  Vec3(d, d, d),  Vec3(-d, d, d)};
    const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto& side : sides) level.AddQuad(c[side[0]], c[side[1]], c[side[2]], c[side[3]], sky, -1);
    return sky;
  }

  static GLuint Samples(const std::function<void()>& draw) {
    GLuint query = 0, samples = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
  }

  std::vector<GLuint> textures_;
};

TEST_F(LevelRender, WallIsTextureTimesLightmapTimesDetail) {
  TestLevel level;
  const int shader = level.AddShader(kSolid);
  AddWall(level, shader, 0);
  LevelMap& map = level.Finish();
  map.shaderTextures[shader].glName = Solid(200, 100, 50);
  map.lightmapTextures[0].glName = Solid(128, 255, 64);
  SetSky(map, Solid(0, 0, 255));
  map.RenderLevel(kEyePos, 0);
  ExpectPixelNear(512, 384, 200 * 128 / 255, 100, 50 * 64 / 255, 2, "texture x lightmap");
  ExpectPixelNear(20, 20, 200 * 128 / 255, 100, 50 * 64 / 255, 2, "the wall fills the view");

  // A detail texture of half grey on top, doubled: the surface is unchanged; of quarter grey: halved.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  map.detailFlags[shader] = 1;
  map.scriptBlockFlags[shader] = 1;
  map.detailTextures[shader].glName = Solid(64, 64, 64);
  map.RenderLevel(kEyePos, 0);
  ExpectPixelNear(512, 384, 100 / 2, 100 / 2, 12 / 2, 3, "detail doubles then modulates");

  // A face without a lightmap shows its texture at full brightness.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  map.detailFlags[shader] = 0;
  map.faces[0].lightmapIndex = -1;
  map.RenderLevel(kEyePos, 0);
  ExpectPixelNear(512, 384, 200, 100, 50, 1, "no lightmap");
}

// A room written by the level builder with a texture file and a lightmap, loaded as the game
// loads it: the loader brightens the lightmap, the renderer multiplies it into the texture.
TEST_F(LevelRender, BuiltRoomWallIsTextureTimesBrightenedLightmap) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  std::vector<uint8_t> texels(8 * 8 * 3);
  for (size_t i = 0; i < texels.size(); i += 3) {
    texels[i] = 200;
    texels[i + 1] = 100;
    texels[i + 2] = 50;
  }
  ASSERT_TRUE(WriteTga("base/textures/test/wall.tga", 8, 8, 3, texels.data(), false));
  lvl::LevelBuilder builder;
  const int wall = builder.AddShader("textures/test/wall");
  const int lightmap = builder.AddLightmap(60, 60, 60);  // brightened to 210
  builder.AddRoom(lvl::V3{-256, -256, 0}, lvl::V3{256, 256, 256}, wall, -1, -1, lightmap);
  ASSERT_TRUE(lvl::SaveLvl("base/missions/room.lvl", builder.Build()));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/room.lvl"));
  const Vec3 eye(0, 128, 0);
  for (const Vec3& direction : {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)}) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LookFrom(eye, direction, Vec3(0, 1, 0));
    map->RenderLevel(eye, 0);
    ExpectPixelNear(512, 384, 200 * 210 / 255, 100 * 210 / 255, 50 * 210 / 255, 2, "wall");
    EXPECT_GT(gDrawnFaceCount, 0);
  }
}

TEST_F(LevelRender, OpaquePassSkipsSpecialSurfacesAndUsesEffectTextures) {
  TestLevel level;
  const int plain = level.AddShader(kSolid);
  const int sky = level.AddShader(kSolid);
  const int water = level.AddShader(kSolid);
  const int fog = level.AddShader(kSolid);
  const int mirror = level.AddShader(kSolid);
  // Five small quads side by side in the front leaf, in view.
  const int shaders[5] = {plain, sky, water, fog, mirror};
  for (int i = 0; i < 5; ++i) {
    const float x = 5 + 30.0f * i;
    level.AddQuad(Vec3(x, 50, -100), Vec3(x + 20, 50, -100), Vec3(x + 20, 70, -100), Vec3(x, 70, -100), shaders[i], 0);
  }
  LevelMap& map = level.Finish();
  map.skyFlags[sky] = 1;
  map.waterFlags[water] = 1;
  map.fogFlags[fog] = 1;
  map.mirrorFlags[mirror] = 1;
  map.shaderTextures[plain].glName = Solid(255, 0, 0);
  map.effectTextures[3].glName = Solid(0, 255, 0);
  map.RenderOpaqueFaces(kEyePos);
  EXPECT_EQ(gDrawnFaceCount, 1) << "sky, water, fog and mirror faces are not opaque";

  // A face with an effect record shows the effect's texture instead of its shader's.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  map.faces[0].effectIndex = 3;
  map.RenderLevel(kEyePos, 0);
  int x = 0, y = 0;
  {
    // The first quad's centre, projected with the view the fixture set.
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(15, 60, -100, model, projection, viewport, &wx, &wy, &wz);
    x = static_cast<int>(wx);
    y = static_cast<int>(wy);
  }
  ExpectPixelNear(x, y, 0, 255, 0, 0, "the effect texture");
}

TEST_F(LevelRender, SixSkyDirections) {
  TestLevel level;
  level.AddShader(kSolid);
  const int sky = AddSkyAround(level);
  LevelMap& map = level.Finish();
  map.skyFlags[sky] = 1;
  // Each sky texture is 2 x 2: red tells the side, green the s half and blue the t half.
  for (int i = 0; i < kSkyTextureCount; ++i) {
    const unsigned char r = static_cast<unsigned char>(30 + 40 * i);
    const unsigned char texels[12] = {r, 50, 50, r, 200, 50, r, 50, 200, r, 200, 200};
    map.skyTextures[i].glName = MakeTexture(2, 2, texels);
  }
  struct View {
    const char* side;
    Vec3 direction, up;
  };
  const View views[kSkyTextureCount] = {
      {"back", Vec3(0, 0, -1), Vec3(0, 1, 0)},   {"front", Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {"bottom", Vec3(0, -1, 0), Vec3(0, 0, 1)}, {"top", Vec3(0, 1, 0), Vec3(0, 0, -1)},
      {"left", Vec3(-1, 0, 0), Vec3(0, 1, 0)},   {"right", Vec3(1, 0, 0), Vec3(0, 1, 0)},
  };
  for (int i = 0; i < kSkyTextureCount; ++i) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LookFrom(Vec3(0, 0, 0), views[i].direction, views[i].up);
    map.RenderLevel(Vec3(0, 0, 0), 0);
    const int r = 30 + 40 * i;
    // Texture (0, 0) lies at the lower left of the screen and (1, 1) at the upper right.
    ExpectPixelNear(256, 192, r, 50, 50, 0, views[i].side);
    ExpectPixelNear(768, 576, r, 200, 200, 0, views[i].side);
  }
}

TEST_F(LevelRender, FaceInTwoLeavesIsDrawnOnceByTheOpaquePass) {
  TestLevel level;
  const int shader = level.AddShader(kSolid);
  const int wall = AddWall(level, shader, 0);
  LevelMap& map = level.Finish();
  ASSERT_EQ(map.leaves[0].leafFaceCount, 1);
  ASSERT_EQ(map.leaves[1].leafFaceCount, 1);
  map.shaderTextures[shader].glName = Solid(255, 255, 255);
  map.lightmapTextures[0].glName = Solid(255, 255, 255);
  glDisable(GL_DEPTH_TEST);  // a second draw of the face would count its samples again
  const GLuint once = Samples([&] { map.RenderOpaqueFaces(kEyePos); });
  EXPECT_EQ(gDrawnFaceCount, 1);
  const GLuint single = Samples([&] { map.DrawFace(wall); });
  EXPECT_GT(single, 0u);
  EXPECT_EQ(once, single);
  // The fog and water passes count every face of every visible leaf.
  map.RenderLevel(kEyePos, 0);
  EXPECT_EQ(gDrawnFaceCount, 1 + 2 + 2);
}

TEST_F(LevelRender, LookingAwayDrawsNoFaces) {
  TestLevel level;
  const int shader = level.AddShader(kSolid);
  AddWall(level, shader, 0);
  LevelMap& map = level.Finish();
  map.shaderTextures[shader].glName = Solid(255, 0, 0);
  SetSky(map, Solid(0, 0, 255));
  LookFrom(kEyePos, Vec3(0, 0, 1), Vec3(0, 1, 0));
  map.RenderLevel(kEyePos, 0);
  EXPECT_EQ(gDrawnFaceCount, 0);
  ExpectPixelNear(512, 384, 0, 0, 0, 0, "no sky face in view: no sky box either");
}

TEST_F(LevelRender, WaterBlendsOverWhatIsBehind) {
  TestLevel level;
  const int water = level.AddShader(kSolid);
  // One water surface in the front leaf only (x > 0), one across both leaves (y < 0).
  level.AddQuad(Vec3(1, 70, -200), Vec3(400, 70, -200), Vec3(400, 400, -200), Vec3(1, 400, -200), water, 0);
  level.AddQuad(Vec3(-400, -300, -200), Vec3(400, -300, -200), Vec3(400, 50, -200), Vec3(-400, 50, -200), water, 0);
  const int sky = AddSkyAround(level);
  LevelMap& map = level.Finish();
  map.waterFlags[water] = 1;
  map.skyFlags[sky] = 1;
  map.shaderTextures[water].glName = Solid(60, 60, 60);
  SetSky(map, Solid(50, 50, 50));
  gWaterTextureAngle = 0;
  gTimeFactor = 1000;
  gFrameTime = 100;
  map.RenderLevel(kEyePos, 0);
  // Added at 0.85 of its brightness to the sky behind it. The water pass keeps no record of
  // drawn faces, so a face is drawn once for every visible leaf that holds it (as the count
  // below says), but under the level's depth test (less) a second drawing at the depth the
  // first one wrote adds nothing.
  ExpectPixelNear(768, 600, 50 + 51, 50 + 51, 50 + 51, 2, "water in one leaf");
  ExpectPixelNear(512, 100, 50 + 51, 50 + 51, 50 + 51, 2, "water in two leaves");
  ExpectPixelNear(100, 600, 50, 50, 50, 0, "the sky beside it");
  EXPECT_EQ(gDrawnFaceCount, 0 + 2 * (3 + kSkyAroundLeafFaces)) << "the fog and water passes count every leaf face";
  EXPECT_NE(gWaterTextureAngle, 0.0f) << "each drawn water face turns the shared angle";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint depth = 0;
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1) << "the water face's texture matrix was popped";
}

// A far wall behind a near one whose texture is see-through on its left half: nearest first
// the near wall would hide the far one wholly, but the cut-out test that its alpha brings (or
// the near wall drawn as lines) shows what is behind through its holes, so the far wall is
// drawn all the same.
TEST_F(LevelRender, FacesBehindSeeThroughOnesAreDrawn) {
  TestLevel level;
  const int far = level.AddShader(kSolid);
  const int near = level.AddShader(kSolid);
  AddWall(level, far, 0, -400);
  AddWall(level, near, 0, -200);  // listed last: gathered first
  LevelMap& map = level.Finish();
  map.shaderTextures[far].glName = Solid(0, 200, 0);
  map.lightmapTextures[0].glName = Solid(255, 255, 255);
  const unsigned char texels[8] = {200, 0, 0, 0, 200, 0, 0, 255};  // left texel clear, right solid
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  textures_.push_back(name);
  map.shaderTextures[near].glName = name;
  map.shaderTextures[near].minAlpha = 0;  // as the upload notes it
  map.RenderLevel(kEyePos, 0);
  // The near wall spans x -400..400 at 200 away: its middle column is the texels' border.
  ExpectPixelNear(300, 384, 0, 200, 0, 0, "the far wall through the near one's clear half");
  ExpectPixelNear(700, 384, 200, 0, 0, 0, "the near wall's solid half");
}

TEST_F(LevelRender, WireframeDrawsNoSkyAndUntexturedFaces) {
  TestLevel level;
  const int shader = level.AddShader(kSolid);
  level.AddQuad(Vec3(-50, 14, -100), Vec3(50, 14, -100), Vec3(50, 114, -100), Vec3(-50, 114, -100), shader, 0);
  LevelMap& map = level.Finish();
  map.shaderTextures[shader].glName = Solid(255, 0, 0);
  map.lightmapTextures[0].glName = Solid(0, 255, 0);
  SetSky(map, Solid(0, 0, 255));
  gWireframe = 1;
  map.RenderLevel(kEyePos, 0);
  gWireframe = 0;
  ExpectPixelNear(512, 384, 255, 255, 255, 0, "texture 0 on both units: plain white");
  ExpectPixelNear(10, 10, 0, 0, 0, 0, "no sky box");
}

TEST_F(LevelRender, StateAfterwardsIsSafeForOtherDraws) {
  TestLevel level;
  const int shader = level.AddShader(kSolid);
  const int water = level.AddShader(kSolid);
  const int fog = level.AddShader(kSolid);
  AddWall(level, shader, 0);
  level.AddQuad(Vec3(-10, 0, -150), Vec3(10, 0, -150), Vec3(10, 20, -150), Vec3(-10, 20, -150), water, 0);
  level.AddQuad(Vec3(-10, 30, -150), Vec3(10, 30, -150), Vec3(10, 50, -150), Vec3(-10, 50, -150), fog, 0);
  LevelMap& map = level.Finish();
  map.waterFlags[water] = 1;
  map.fogFlags[fog] = 1;
  map.detailFlags[shader] = 1;
  map.scriptBlockFlags[shader] = 1;
  map.detailTextures[shader].glName = Solid(128, 128, 128);
  map.shaderTextures[shader].glName = Solid(255, 255, 255);
  map.lightmapTextures[0].glName = Solid(255, 255, 255);
  map.RenderLevel(kEyePos, 1);

  GLint active = 0, clientActive = 0, matrixMode = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_EQ(clientActive, GL_TEXTURE0);
  EXPECT_EQ(matrixMode, GL_MODELVIEW);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_FOG)) << "fog stays on for the rest of the world";
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "unit 0";
  for (int unit = 0; unit < 3; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "client unit " << unit;
  }
  glClientActiveTexture(GL_TEXTURE0);
  for (int unit = 1; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE) << "unit " << unit;
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "unit " << unit << " matrix " << i;
  }
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_FOG);

  // A later immediate-mode draw on unit 0 that sets its depth test and culling shows just its
  // own texture.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 0, 768, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, Solid(0, 200, 0));
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(100, 100);
  glTexCoord2f(1, 0);
  glVertex2f(200, 100);
  glTexCoord2f(1, 1);
  glVertex2f(200, 200);
  glTexCoord2f(0, 1);
  glVertex2f(100, 200);
  glEnd();
  ExpectPixelNear(150, 150, 0, 200, 0, 0, "a plain textured quad afterwards");
}

TEST_F(LevelRender, EmptyMapDrawsNothing) {
  auto map = std::make_unique<LevelMap>();
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  gDrawnFaceCount = 7;
  map->RenderLevel(kEyePos, 1);
  ExpectPixelNear(512, 384, 51, 102, 153, 1, "untouched");
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  glDisable(GL_LIGHTING);
}

}  // namespace
