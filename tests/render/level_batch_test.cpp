// The batched level draw against the one it replaced, and the sky drawn after the world, with
// pixels read back before any swap. The reference below draws as the renderer used to: the
// sky box first, then every face with its own binds and draw call from client-side arrays.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/frustum.h"
#include "engine/level/level_draw_data.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/spawners.h"
#include "tests/render/temp_work_folder.h"
#include "tests/render/test_level.h"
#include "tests/support/gl_suite_test.h"
#include "tools/lib/built_level_images.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/lvl_writer.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void LookFrom(Vec3 eye, float yawDegrees, float pitchDegrees) {
  const float yaw = yawDegrees * 3.1415927f / 180.0f, pitch = pitchDegrees * 3.1415927f / 180.0f;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(55.0, double(kWidth) / kHeight, 1.0, 80000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye.x, eye.y, eye.z, eye.x + std::sin(yaw) * std::cos(pitch), eye.y + std::sin(pitch),
            eye.z - std::cos(yaw) * std::cos(pitch), 0, 1, 0);
  gFrustum.ExtractFrustum();
}

// The game's state for the world: depth test, culling, unit 0 textured, white.
void ClearForFrame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  ResyncGlState();  // a frame starts, as the shell's pass does
}

std::vector<unsigned char> ReadFrame() {
  std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// ---- The reference: the per-face draw the batches replaced ----

void SetUnit(int unit, bool on) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (on) glEnable(GL_TEXTURE_2D);
  else glDisable(GL_TEXTURE_2D);
}

void PointAtFace(const LevelMap& map, const MapFace& face, int units) {
  const MapVertex* v = &map.vertices[face.firstVertex];
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MapVertex), &v->position);
  for (int unit = 0; unit < 3; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    if (unit >= units) {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      continue;
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MapVertex), unit == 1 ? &v->lightmapU : &v->textureU);
  }
  glClientActiveTexture(GL_TEXTURE0);
}

void DrawReferenceFace(const LevelMap& map, const MapFace& face) {
  glDrawElements(GL_TRIANGLES, face.meshIndexCount, GL_UNSIGNED_INT, &map.meshIndices[face.firstMeshIndex]);
}

GLuint ReferenceBase(const LevelMap& map, const MapFace& face) {
  return face.effectIndex == -1 ? map.shaderTextures[face.shaderIndex].glName
                                : map.effectTextures[face.effectIndex].glName;
}

// Returns the number of opaque faces drawn; with fog, the faces are drawn under the GL fog the
// caller set up. Nothing is cut out by an alpha test.
int DrawReferenceLevel(LevelMap& map, Vec3 eye, bool fog = false) {
  const int cameraLeaf = map.FindLeaf(eye);
  const int cluster = cameraLeaf >= 0 ? map.leaves[cameraLeaf].cluster : -1;
  std::vector<int> visible;
  for (int l = static_cast<int>(map.leaves.size()) - 1; l >= 0; --l) {
    const MapLeaf& leaf = map.leaves[l];
    if (map.IsClusterVisible(cluster, leaf.cluster) &&
        gFrustum.IsBoxInFrustum(float(leaf.mins[0]), float(leaf.mins[1]), float(leaf.mins[2]), float(leaf.maxs[0]),
                                float(leaf.maxs[1]), float(leaf.maxs[2])))
      visible.push_back(l);
  }
  glDisable(GL_FOG);
  glCullFace(GL_BACK);
  SetUnit(2, false);
  SetUnit(1, false);
  SetUnit(0, true);
  ResyncGlState();  // the reference draws round the state owner
  map.DrawSkyBox(0, 0, 0, kSkyBoxSize, kSkyBoxSize, kSkyBoxSize);
  glCullFace(GL_FRONT);
  if (fog) glEnable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  std::vector<bool> drawn(map.faces.size());
  int drawnCount = 0;
  for (int l : visible) {
    const MapLeaf& leaf = map.leaves[l];
    for (int k = leaf.leafFaceCount - 1; k >= 0; --k) {
      const int f = map.leafFaces[leaf.firstLeafFace + k];
      const MapFace& face = map.faces[f];
      const int s = face.shaderIndex;
      if (map.skyFlags[s] || map.waterFlags[s] || map.fogFlags[s] || map.mirrorFlags[s] || drawn[f]) continue;
      drawn[f] = true;
      ++drawnCount;
      SetUnit(0, true);
      glBindTexture(GL_TEXTURE_2D, ReferenceBase(map, face));
      SetUnit(1, true);
      glBindTexture(GL_TEXTURE_2D, face.lightmapIndex >= 0 ? map.lightmapTextures[face.lightmapIndex].glName : 0);
      if (map.detailFlags[s] == 1) {
        SetUnit(2, true);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
        glBindTexture(GL_TEXTURE_2D, map.detailTextures[s].glName);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(20, 20, 1);
        glMatrixMode(GL_MODELVIEW);
      } else {
        SetUnit(2, false);
      }
      PointAtFace(map, face, 3);
      DrawReferenceFace(map, face);
    }
  }
  // Water at a still angle (the frame time is 0 in these tests).
  SetUnit(2, false);
  SetUnit(1, false);
  SetUnit(0, true);
  for (int l : visible) {
    const MapLeaf& leaf = map.leaves[l];
    for (int k = leaf.leafFaceCount - 1; k >= 0; --k) {
      const MapFace& face = map.faces[map.leafFaces[leaf.firstLeafFace + k]];
      if (map.waterFlags[face.shaderIndex] != 1) continue;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glColor4f(1, 1, 1, 0.85f);
      glBindTexture(GL_TEXTURE_2D, ReferenceBase(map, face));
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glTranslatef(0.5f, 0.5f, 0);
      glRotatef(gWaterTextureAngle, 1, 0, 1);
      glTranslatef(-0.5f, -0.5f, 0);
      glTranslatef(gWaterTextureAngle / 50, 0.5f, -gWaterTextureAngle / 50);
      glMatrixMode(GL_MODELVIEW);
      PointAtFace(map, face, 1);
      DrawReferenceFace(map, face);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glColor4f(1, 1, 1, 1);
      glDisable(GL_BLEND);
    }
  }
  for (int unit = 2; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glMatrixMode(GL_MODELVIEW);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  SetUnit(2, false);
  SetUnit(1, false);
  SetUnit(0, true);
  glDisable(GL_FOG);
  ResyncGlState();
  return drawnCount;
}

class LevelBatches : public GlSuiteTest<kWidth, kHeight> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ResetLevelRender();
    ResetTimer();
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

constexpr unsigned char kRedTexel[3] = {200, 40, 40}, kBlueTexel[3] = {30, 60, 220};

// Two one-texel textures: names[0] red, names[1] blue.
void MakeRedAndBlueTextures(GLuint (&names)[2]) {
  glGenTextures(2, names);
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, i == 0 ? kRedTexel : kBlueTexel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
}

// An 8 x 8 texture of two colours in a checker of 2 x 2 texels, so that a texture coordinate
// off by a texel shows.
std::vector<uint8_t> Checker(int seed) {
  std::vector<uint8_t> rgb(8 * 8 * 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool dark = ((x / 2) + (y / 2)) % 2;
      uint8_t* p = &rgb[(y * 8 + x) * 3];
      p[0] = static_cast<uint8_t>(dark ? 40 + seed * 30 : 230 - seed * 20);
      p[1] = static_cast<uint8_t>(dark ? 200 - seed * 25 : 60 + seed * 15);
      p[2] = static_cast<uint8_t>(dark ? 90 : 160 + seed * 10);
    }
  return rgb;
}

// A checker texture for every image the built benchmark levels draw with, each in its own colours.
void WriteBuiltLevelCheckers() {
  int seed = 0;
  for (const std::string& name : lvl::BuiltLevelImageNames()) {
    const std::vector<uint8_t> rgb = Checker(seed++ % 8);
    ASSERT_TRUE(WriteTga("base/" + name + ".tga", 8, 8, 3, rgb.data(), false)) << name;
  }
}

// The built two-room test level with a texture file for each shader and the glow effect, a
// detail texture on the floor and the sky in six colours, drawn from the start point along
// several directions: the batched draw and the per-face reference give the same frame.
TEST_F(LevelBatches, WholeFrameOfABuiltLevelEqualsThePerFaceDraw) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  int seed = 0;
  std::vector<std::string> names = lvl::TestLevelShaderNames();
  names.push_back("textures/brivan/glow");
  for (const std::string& name : names) {
    const std::vector<uint8_t> rgb = Checker(seed++);
    ASSERT_TRUE(WriteTga("base/" + name + ".tga", 8, 8, 3, rgb.data(), false)) << name;
  }
  ASSERT_TRUE(lvl::SaveLvl("base/missions/test.lvl", lvl::BuildTestLevel()));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/test.lvl"));
  const std::vector<uint8_t> detail = Checker(7);
  const int floorShader = 1;
  ASSERT_TRUE(WriteTga("detail.tga", 8, 8, 3, detail.data(), false));
  ASSERT_TRUE(LoadTexture(map->detailTextures[floorShader], "detail.tga"));
  map->detailFlags[floorShader] = 1;
  map->scriptBlockFlags[floorShader] = 1;
  for (int i = 0; i < kSkyTextureCount; ++i) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(40 * i), 100, static_cast<unsigned char>(250 - 30 * i)};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    map->skyTextures[i].glName = name;
  }

  const Vec3 eye = MapToGlAxes(Vec3(96, 256, 80));
  const auto expectSameFrame = [&](float yaw, float pitch, const char* when) {
    LookFrom(eye, yaw, pitch);
    ClearForFrame();
    DrawReferenceLevel(*map, eye);
    const std::vector<unsigned char> reference = ReadFrame();
    ClearForFrame();
    map->RenderLevel(eye, 0);
    const std::vector<unsigned char> batched = ReadFrame();
    EXPECT_GT(gDrawnFaceCount, 0) << when << " yaw " << yaw;
    size_t differing = 0, worst = 0;
    for (size_t i = 0; i < reference.size(); i += 3) {
      size_t d = 0;
      for (int c = 0; c < 3; ++c) d = std::max<size_t>(d, std::abs(reference[i + c] - batched[i + c]));
      worst = std::max(worst, d);
      differing += d > 0;
    }
    EXPECT_EQ(differing, 0u) << when << " yaw " << yaw << " pitch " << pitch << ": " << differing
                             << " pixels differ, by up to " << worst;
  };
  const struct { float yaw, pitch; } views[] = {{0, 0}, {90, -20}, {180, 10}, {270, 0}, {45, -60}, {300, 30}};
  for (const auto& view : views) expectSameFrame(view.yaw, view.pitch, "first load");

  // Loading again into the same map replaces the buffers it draws from.
  ASSERT_TRUE(map->LoadLevel("base/missions/test.lvl"));
  for (const auto& view : views) expectSameFrame(view.yaw, view.pitch, "loaded again");
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The built corridors and yard levels, drawn from their start points in the four directions by
// the map and by a second renderer made on the same level's data alone: the same frames and
// face counts, each from draw data of its own; the second renderer's vertex buffer goes with it.
TEST_F(LevelBatches, ARendererOnTheLevelDataAloneDrawsWhatTheMapDraws) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_NO_FATAL_FAILURE(WriteBuiltLevelCheckers());
  const struct {
    const char* name;
    lvl::LvlContents contents;
  } levels[] = {{"corridors", lvl::BuildCorridorLevel()}, {"yard", lvl::BuildYardLevel()}};
  for (const auto& level : levels) {
    const std::string path = std::string("base/missions/") + level.name + ".lvl";
    ASSERT_TRUE(lvl::SaveLvl(path, level.contents));
    auto map = std::make_unique<LevelMap>();
    ASSERT_TRUE(map->LoadLevel(path.c_str())) << path;
    auto renderer = std::make_unique<LevelRenderer>(static_cast<const LevelData&>(*map));
    renderer->BuildForLoadedLevel(true);  // as the load does for the map's own
    for (int start = 0; start < gStartPointCount; ++start) {
      const Vec3 eye = MapToGlAxes(Vec3(gStartPoints[start].x, gStartPoints[start].y, gStartPoints[start].z + 40));
      for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        LookFrom(eye, yaw, 0);
        ClearForFrame();
        map->RenderLevel(eye, 0);
        const std::vector<unsigned char> byMap = ReadFrame();
        const int mapFaces = gDrawnFaceCount;
        ClearForFrame();
        renderer->RenderLevel(eye, 0);
        const std::vector<unsigned char> byRenderer = ReadFrame();
        EXPECT_GT(mapFaces, 0) << level.name << " start " << start << " yaw " << yaw;
        EXPECT_EQ(gDrawnFaceCount, mapFaces) << level.name << " start " << start << " yaw " << yaw;
        EXPECT_TRUE(byRenderer == byMap) << level.name << " start " << start << " yaw " << yaw << ": the frames differ";
      }
    }
    ASSERT_TRUE(map->drawData && renderer->drawData);
    EXPECT_NE(map->drawData.get(), renderer->drawData.get());
    const GLuint buffer = renderer->drawData->vertexBuffer;
    EXPECT_NE(buffer, 0u);
    EXPECT_NE(buffer, map->drawData->vertexBuffer);
    renderer.reset();
    EXPECT_FALSE(glIsBuffer(buffer)) << level.name << ": the renderer's vertex buffer outlives it";
    EXPECT_TRUE(glIsBuffer(map->drawData->vertexBuffer)) << level.name;
  }
}

// A room with a pillar, built once as it is and once with two leaves that no node leads to (as
// map compilers leave them), one of them listing a red face between the eye and the pillar:
// the tree is walked nearest first all the same, the stray leaves are never drawn, and the
// frames are the same as without them.
TEST_F(LevelBatches, LeavesOutsideTheTreeAreNotDrawnAndTheTreeIsStillWalked) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  const char* names[] = {"textures/brivan/wall", "textures/brivan/stone", "textures/brivan/stray"};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> rgb = Checker(i);
    if (i == 2)
      for (size_t k = 0; k < rgb.size(); k += 3) rgb[k] = 255, rgb[k + 1] = rgb[k + 2] = 0;
    ASSERT_TRUE(WriteTga(std::string("base/") + names[i] + ".tga", 8, 8, 3, rgb.data(), false)) << names[i];
  }
  const auto build = [&](bool strayLeaves) {
    lvl::LevelBuilder b;
    const int wall = b.AddShader(names[0]);
    const int stone = b.AddShader(names[1]);
    const int stray = b.AddShader(names[2]);
    const int light = b.AddLightmap(200, 200, 200);
    b.AddRoom({0, 0, 0}, {1024, 512, 256}, wall, -1, -1, light);
    b.AddBlock({400, 200, 0}, {464, 264, 160}, stone, light);
    if (strayLeaves) {
      const int face =
          b.AddQuad({lvl::V3{300, 150, 20}, lvl::V3{300, 350, 20}, lvl::V3{300, 350, 200}, lvl::V3{300, 150, 200}},
                    {-1, 0, 0}, stray, light);
      b.AddLeafOutsideTree({296, 150, 20}, {304, 350, 200}, {face});
      b.AddLeafOutsideTree({600, 100, 0}, {700, 200, 64}, {});
    }
    b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "96 256 40"}});
    return b.Build();
  };
  const lvl::LvlContents withStrays = build(true);
  ASSERT_EQ(withStrays.leaves.size(), build(false).leaves.size() + 2);
  ASSERT_TRUE(lvl::SaveLvl("base/missions/plain.lvl", build(false)));
  ASSERT_TRUE(lvl::SaveLvl("base/missions/strays.lvl", withStrays));

  const Vec3 eye = MapToGlAxes(Vec3(96, 256, 80));
  const auto drawFrames = [&](const char* path, std::vector<std::vector<unsigned char>>& frames) {
    auto map = std::make_unique<LevelMap>();
    ASSERT_TRUE(map->LoadLevel(path)) << path;
    for (float yaw : {90.0f, 60.0f, 120.0f, 270.0f}) {
      LookFrom(eye, yaw, 0);
      ClearForFrame();
      map->RenderLevel(eye, 0);
      frames.push_back(ReadFrame());
    }
    ASSERT_TRUE(map->drawData);
    EXPECT_TRUE(map->drawData->treeWalkable) << path << ": the leaves are taken from the tree nearest first";
  };
  std::vector<std::vector<unsigned char>> plain, strays;
  drawFrames("base/missions/plain.lvl", plain);
  drawFrames("base/missions/strays.lvl", strays);
  ASSERT_EQ(plain.size(), strays.size());
  for (size_t v = 0; v < plain.size(); ++v) {
    size_t differing = 0, red = 0;
    for (size_t i = 0; i < plain[v].size(); i += 3) {
      differing +=
          plain[v][i] != strays[v][i] || plain[v][i + 1] != strays[v][i + 1] || plain[v][i + 2] != strays[v][i + 2];
      red += strays[v][i] > 200 && strays[v][i + 1] < 30 && strays[v][i + 2] < 30;
    }
    EXPECT_EQ(differing, 0u) << "view " << v;
    EXPECT_EQ(red, 0u) << "view " << v << ": the stray leaf's face was drawn";
  }
}

// A wall over the left half of the view, a sky face beyond the right half: the sky is drawn
// after the wall, shades only the pixels the wall left empty (every pixel is shaded once), is
// rasterised only over the sky face's part of the window, and the border between them is where
// the wall ends.
TEST_F(LevelBatches, SkyFillsOnlyWhatTheWorldLeftEmpty) {
  TestLevel level;
  const int shader = level.AddShader(1);
  const int sky = level.AddShader(0);
  level.AddQuad(Vec3(-800, -600, -200), Vec3(0, -600, -200), Vec3(0, 800, -200), Vec3(-800, 800, -200), shader, 0);
  level.AddQuad(Vec3(0, -900, -300), Vec3(900, -900, -300), Vec3(900, 900, -300), Vec3(0, 900, -300), sky, -1);
  LevelMap& map = level.Finish();
  map.skyFlags[sky] = 1;
  GLuint names[2] = {0, 0};
  MakeRedAndBlueTextures(names);
  map.shaderTextures[shader].glName = names[0];
  for (Texture& t : map.skyTextures) t.glName = names[1];
  const Vec3 eye(0, 0, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, double(kWidth) / kHeight, 1.0, 100000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gFrustum.ExtractFrustum();
  ClearForFrame();
  glDisable(GL_CULL_FACE);

  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool statistics = extensions && std::strstr(extensions, "GL_ARB_pipeline_statistics_query");
  GLuint queries[2] = {0, 0}, samples = 0, shaded = 0;
  glGenQueries(2, queries);
  glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
  if (statistics) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[1]);
  map.RenderLevel(eye, 0);
  if (statistics) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  glEndQuery(GL_SAMPLES_PASSED);
  glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &samples);
  if (statistics) glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &shaded);
  glDeleteQueries(2, queries);
  EXPECT_EQ(samples, static_cast<GLuint>(kWidth * kHeight)) << "each pixel shaded once, wall or sky";
  // The wall's half and the sky's half, with a column or two of margin and the rasteriser's
  // blocks along the border.
  if (statistics) {
    EXPECT_LT(shaded, static_cast<GLuint>(kWidth * kHeight * 1.02)) << "the sky cut to the sky face";
  }

  // The wall's edge x = 0 projects onto the middle column.
  const struct {
    int x;
    const unsigned char* rgb;
    const char* what;
  } cases[] = {{kWidth / 2 - 1, kRedTexel, "last wall column"},
               {kWidth / 2, kBlueTexel, "first sky column"},
               {10, kRedTexel, "wall"},
               {kWidth - 10, kBlueTexel, "sky"}};
  for (const auto& c : cases) {
    for (int y : {5, kHeight / 2, kHeight - 5}) {
      unsigned char rgb[3];
      gl_->ReadPixel(c.x, y, rgb);
      EXPECT_EQ(rgb[0], c.rgb[0]) << c.what << " at " << c.x << ", " << y;
      EXPECT_EQ(rgb[1], c.rgb[1]) << c.what << " at " << c.x << ", " << y;
      EXPECT_EQ(rgb[2], c.rgb[2]) << c.what << " at " << c.x << ", " << y;
    }
  }
  GLfloat range[2] = {0, 0};
  glGetFloatv(GL_DEPTH_RANGE, range);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(range[0], 0.0f);
  EXPECT_EQ(range[1], 1.0f);
  EXPECT_EQ(depthFunc, GL_LESS) << "the caller's depth test is given back";
  glDeleteTextures(2, names);
}

// The level of towers and bridges with its own images, as real art comes: most in 24 bits, some
// in 32 bits with every texel opaque, the bridges' railings of grating whose holes the alpha cuts
// out. The level pass turns the cut-out test on only for textures that can cut something out;
// its frames are the same as those of every face drawn under the test, as the world was drawn
// when it inherited the test from the console, in fog and without. The railings' holes show:
// drawn without the test anywhere, the frames differ.
TEST_F(LevelBatches, CutOutTestOnlyWhereTexturesCanCutGivesTheSameFrames) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(WriteBuiltLevelImages("base"));
  ASSERT_TRUE(lvl::SaveLvl("base/missions/towers.lvl", lvl::BuildTowersLevel()));
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/towers.lvl"));
  const GLfloat fogColour[4] = {0.4f, 0.45f, 0.5f, 1};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogfv(GL_FOG_COLOR, fogColour);
  glFogf(GL_FOG_DENSITY, 0.0006f);
  size_t cutOutPixels = 0;
  for (int start = 0; start < gStartPointCount; ++start) {
    const Vec3 eye = MapToGlAxes(Vec3(gStartPoints[start].x, gStartPoints[start].y, gStartPoints[start].z + 40));
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
      for (int fog = 0; fog < 2; ++fog) {
        LookFrom(eye, yaw, -15);
        // Drawn as the game draws it, with the cut-out test on every face, and with none.
        std::vector<unsigned char> frames[3];
        for (int way = 0; way < 3; ++way) {
          ClearForFrame();
          // The console's test, left on as the game leaves it.
          SetGlCap(GlCap::AlphaTest, true);
          SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
          LevelRenderer::shared.cutOutEverywhere = way == 1;
          if (way < 2) map->RenderLevel(eye, static_cast<uint8_t>(fog));
          else DrawReferenceLevel(*map, eye, fog == 1);
          frames[way] = ReadFrame();
        }
        LevelRenderer::shared.cutOutEverywhere = 0;
        size_t differing = 0;
        for (size_t i = 0; i < frames[0].size(); i += 3) {
          differing += frames[0][i] != frames[1][i] || frames[0][i + 1] != frames[1][i + 1] ||
                       frames[0][i + 2] != frames[1][i + 2];
          cutOutPixels += frames[0][i] != frames[2][i] || frames[0][i + 1] != frames[2][i + 1];
        }
        EXPECT_EQ(differing, 0u) << "start " << start << " yaw " << yaw << " fog " << fog << ": pixels differ";
      }
    }
  }
  EXPECT_GT(cutOutPixels, 10000u) << "the railings' holes hardly show";
}

// Fog surfaces come from the lists made at load: drawn untextured in the current colour, in
// one call whatever their number, and counted with every face of every visible leaf.
TEST_F(LevelBatches, FogFacesComeFromTheirLeafLists) {
  TestLevel level;
  const int plain = level.AddShader(1);
  const int fog = level.AddShader(1);
  level.AddQuad(Vec3(-400, -300, -300), Vec3(400, -300, -300), Vec3(400, 400, -300), Vec3(-400, 400, -300), plain, 0);
  // One fog surface across both leaves, one in the front leaf only.
  level.AddQuad(Vec3(-100, -50, -200), Vec3(100, -50, -200), Vec3(100, 50, -200), Vec3(-100, 50, -200), fog, 0);
  level.AddQuad(Vec3(150, -50, -200), Vec3(250, -50, -200), Vec3(250, 50, -200), Vec3(150, 50, -200), fog, 0);
  LevelMap& map = level.Finish();
  map.fogFlags[fog] = 1;
  const unsigned char grey[3] = {90, 90, 90};
  const unsigned char wall[3] = {18, 36, 72};
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, grey);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  map.shaderTextures[plain].glName = name;
  map.shaderTextures[fog].glName = name;
  LookFrom(Vec3(0, 0, 0), 0, 0);
  ClearForFrame();
  glDisable(GL_CULL_FACE);
  glColor4f(0.2f, 0.4f, 0.8f, 1);
  map.RenderLevel(Vec3(0, 0, 0), 0);
  glColor4f(1, 1, 1, 1);
  // The wall and the wide surface lie in both leaves: five leaf faces, counted by each pass.
  EXPECT_EQ(gDrawnFaceCount, 1 + 5 + 5);
  const struct {
    Vec3 point;
    const unsigned char* rgb;
    const char* what;
  } cases[] = {
      {Vec3(0, 0, -200), nullptr, "fog surface in both leaves"},
      {Vec3(200, 0, -200), nullptr, "fog surface in one leaf"},
      {Vec3(-150, 100, -300), wall, "the wall beside them, its texture in the same colour"},
  };
  for (const auto& c : cases) {
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(c.point.x, c.point.y, c.point.z, model, projection, viewport, &wx, &wy, &wz);
    unsigned char rgb[3];
    gl_->ReadPixel(static_cast<int>(wx), static_cast<int>(wy), rgb);
    const unsigned char fogColour[3] = {51, 102, 204};
    const unsigned char* want = c.rgb ? c.rgb : fogColour;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], want[i], 1) << c.what << " channel " << i;
  }
  glDeleteTextures(1, &name);
}

}  // namespace
