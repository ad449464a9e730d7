// What the level pass promises the draws around it, under a real context with pixels read back
// and the GL state of each of its draws read as the draw is made: the cut-out (alpha) test is
// on for exactly the draws whose textures can cut something out, it gives back the cut-out
// test it found, and it states the texture environment of the units it multiplies with.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/image/texture.h"
#include "engine/level/frustum.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "tests/render/temp_work_folder.h"
#include "tests/render/test_level.h"
#include "tests/support/gl_calls/gl_call_counts.h"
#include "tests/support/gl_suite_test.h"
#include "tools/lib/image_writers.h"

namespace {

constexpr int kSolid = 1;
const Vec3 kEyePos(0, 64, 0);

// The state one draw was made with: the cut-out test, and unit 0's texturing and texture.
struct SeenDraw {
  bool alphaTest;
  bool textured;
  GLint texture;
};

void NoteDraw(void* context) {
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0);
  SeenDraw draw{glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, 0};
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &draw.texture);
  glActiveTexture(static_cast<GLenum>(active));
  static_cast<std::vector<SeenDraw>*>(context)->push_back(draw);
}

class LevelPassState : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ResetLevelRender();
    ResetTimer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1024.0 / 768.0, 1.0, 100000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(kEyePos.x, kEyePos.y, kEyePos.z, kEyePos.x, kEyePos.y, kEyePos.z - 1, 0, 1, 0);
    gFrustum.ExtractFrustum();
    ResyncGlState();  // the fixture set GL up round the state owner
  }

  void TearDown() override {
    WatchGlDraws(nullptr, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (GLuint name : textures_) ForgetGlTexture(name);
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    textures_.clear();
    SetGlCap(GlCap::AlphaTest, false);
    SetGlCap(GlCap::Fog, false);
    for (int unit = kGlTextureUnits - 1; unit >= 0; --unit) SetGlTexEnv(unit, GL_MODULATE);
  }

  // An image written as a file and loaded as the game loads it, which notes its least alpha:
  // w x h texels of 4 channels; alpha of the left half leftAlpha, of the right half rightAlpha.
  GLuint LoadImage(Texture& texture, const std::string& name, unsigned char r, unsigned char g, unsigned char b,
                   int leftAlpha, int rightAlpha = -1) {
    const int w = 8, h = 8;
    const int channels = leftAlpha < 0 ? 3 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * channels));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * channels)];
        p[0] = r, p[1] = g, p[2] = b;
        if (channels == 4) p[3] = static_cast<uint8_t>(x < w / 2 || rightAlpha < 0 ? leftAlpha : rightAlpha);
      }
    const std::string file = name + ".tga";
    EXPECT_TRUE(WriteTga(file, w, h, channels, pixels.data(), false)) << file;
    EXPECT_TRUE(LoadTexture(texture, file.c_str())) << file;
    textures_.push_back(texture.glName);
    return texture.glName;
  }

  // A one-texel texture made here, nearest filtering: RGB, or RGBA when alpha is given.
  GLuint Solid(unsigned char r, unsigned char g, unsigned char b, int alpha = -1) {
    const unsigned char texel[4] = {r, g, b, static_cast<unsigned char>(alpha)};
    const GLenum format = alpha < 0 ? GL_RGB : GL_RGBA;
    GLuint name = 0;
    glGenTextures(1, &name);
    BindGlTextureToFill(name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 1, 1, 0, format, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    textures_.push_back(name);
    return name;
  }

  // Where a point of the level lands in the window, under the fixture's view.
  static void Project(Vec3 p, int& x, int& y) {
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz);
    x = static_cast<int>(wx);
    y = static_cast<int>(wy);
  }

  static void PixelAt(Vec3 p, unsigned char (&rgb)[3]) {
    int x = 0, y = 0;
    Project(p, x, y);
    gl_->ReadPixel(x, y, rgb);
  }

  static int Difference(const unsigned char (&a)[3], const unsigned char (&b)[3]) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
  }

  // A square of side 80 facing the eye at z = -200 with its lower left corner at (x, y).
  static int AddSquare(TestLevel& level, float x, float y, int shader) {
    return level.AddQuad(Vec3(x, y, -200), Vec3(x + 80, y, -200), Vec3(x + 80, y + 80, -200), Vec3(x, y + 80, -200),
                         shader, -1);
  }

  // Sky faces all round, 20000 out, so that the sky box is drawn; set the shader's sky flag
  // after Finish.
  static int AddSkyAround(TestLevel& level) {
    const int sky = level.AddShader(0);
    const float d = 20000;
    const Vec3 c[8] = {Vec3(-d, -d, -d), Vec3(d, -d, -d), Vec3(d, d, -d), Vec3(-d, d, -d),
                       Vec3(-d, -d, d),  Vec3(d, -d, d),  Vec3(d, d, d),  Vec3(-d, d, d)};
    const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto& side : sides) level.AddQuad(c[side[0]], c[side[1]], c[side[2]], c[side[3]], sky, -1);
    return sky;
  }

  std::vector<GLuint> textures_;
};

// A green backdrop and, in front of it, one square per case: opaque and see-through textures,
// detail textures whose alpha multiplies the base texture's, water at 0.85 of its alpha, a fog
// surface, and a sky whose back side alone has holes. Each draw of the pass is made with the
// cut-out test exactly when its textures can cut something out, and the squares show it: those
// whose alpha is below the cut are not drawn where it is, the others are drawn whole.
TEST_F(LevelPassState, CutOutTestIsOnForExactlyTheDrawsWhoseTexturesCanCut) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  enum class Kind { kPlain, kDetail, kWater, kFog };
  enum Shows { kWhole, kLeftCut, kNothing };  // what of the square is drawn
  const struct Case {
    const char* what;
    Kind kind;
    int baseAlpha, baseRightAlpha;  // -1: no alpha channel
    int detailAlpha;                // of a detail texture, for kDetail (-1: no alpha channel)
    bool cutOut;
    Shows shows;
  } cases[] = {
      {"32 bits, every texel opaque", Kind::kPlain, 255, -1, 0, false, kWhole},
      {"clear left half", Kind::kPlain, 0, 255, 0, true, kLeftCut},
      {"alpha 100 everywhere, over the cut", Kind::kPlain, 100, -1, 0, false, kWhole},
      {"alpha 30 everywhere", Kind::kPlain, 30, -1, 0, true, kNothing},
      {"opaque under a clear detail texture", Kind::kDetail, 255, -1, 0, true, kNothing},
      {"alpha 120 under a detail texture of alpha 120", Kind::kDetail, 120, -1, 120, true, kNothing},
      {"24 bits under a 24-bit detail texture", Kind::kDetail, -1, -1, -1, false, kWhole},
      {"fog surface", Kind::kFog, -1, -1, 0, false, kWhole},
      {"water of alpha 73, at 0.85 under the cut", Kind::kWater, 73, -1, 0, true, kNothing},
      {"24-bit water", Kind::kWater, -1, -1, 0, false, kWhole},
  };
  constexpr int kCases = sizeof cases / sizeof cases[0];

  TestLevel level;
  const int backdrop = level.AddShader(kSolid);
  level.AddQuad(Vec3(-800, -600, -400), Vec3(800, -600, -400), Vec3(800, 800, -400), Vec3(-800, 800, -400), backdrop,
                -1);
  int shaders[kCases];
  Vec3 corners[kCases];
  for (int i = 0; i < kCases; ++i) {
    shaders[i] = level.AddShader(kSolid);
    // Two rows of five within the view; the water squares keep off x = 0, where the leaves meet.
    corners[i] = Vec3(-250.0f + 100.0f * static_cast<float>(i % 5), i < 5 ? 120.0f : -20.0f, -200);
    AddSquare(level, corners[i].x, corners[i].y, shaders[i]);
  }
  const int sky = AddSkyAround(level);
  LevelMap& map = level.Finish();
  map.skyFlags[sky] = 1;

  std::map<GLint, std::string> names;  // texture -> what it is drawn for
  std::map<GLint, bool> wantCutOut;
  names[LoadImage(map.shaderTextures[backdrop], "backdrop", 40, 200, 40, -1)] = "backdrop";
  wantCutOut[map.shaderTextures[backdrop].glName] = false;
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    const int s = shaders[i];
    if (c.kind == Kind::kFog) {  // drawn untextured
      map.fogFlags[s] = 1;
      continue;
    }
    const GLuint base =
        LoadImage(map.shaderTextures[s], "case" + std::to_string(i), 200, 40, 40, c.baseAlpha, c.baseRightAlpha);
    names[base] = c.what;
    wantCutOut[base] = c.cutOut;
    if (c.kind == Kind::kDetail) {
      map.detailFlags[s] = 1;
      map.scriptBlockFlags[s] = 1;
      LoadImage(map.detailTextures[s], "detail" + std::to_string(i), 128, 128, 128, c.detailAlpha);
    }
    if (c.kind == Kind::kWater) map.waterFlags[s] = 1;
  }
  for (int side = 0; side < kSkyTextureCount; ++side) {
    const GLuint name = LoadImage(map.skyTextures[side], "sky" + std::to_string(side), 40, 40, 200, side == 0 ? 0 : -1,
                                  side == 0 ? 255 : -1);
    names[name] = side == 0 ? "the sky's back side, with holes" : "an opaque side of the sky";
    wantCutOut[name] = side == 0;
  }

  // The console's test, left on as the game leaves it.
  SetGlCap(GlCap::AlphaTest, true);
  SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
  std::vector<SeenDraw> draws;
  WatchGlDraws(NoteDraw, &draws);
  map.RenderLevel(kEyePos, 0);
  WatchGlDraws(nullptr, nullptr);

  std::map<std::string, int> drawnFor;
  int untextured = 0;
  for (const SeenDraw& d : draws) {
    if (!d.textured) {  // the fog surfaces, in one colour
      ++untextured;
      EXPECT_FALSE(d.alphaTest) << "the fog surfaces are drawn with the cut-out test";
      continue;
    }
    const auto name = names.find(d.texture);
    ASSERT_NE(name, names.end()) << "a draw with texture " << d.texture;
    ++drawnFor[name->second];
    EXPECT_EQ(d.alphaTest, wantCutOut[d.texture])
        << name->second << ": drawn with the cut-out test " << (d.alphaTest ? "on" : "off");
  }
  EXPECT_GT(untextured, 0) << "the fog surface was drawn";
  for (const auto& name : names) EXPECT_GT(drawnFor[name.second], 0) << name.second << " was not drawn";

  unsigned char behind[3];
  PixelAt(Vec3(0, 400, -400), behind);  // the backdrop above the squares
  ASSERT_GT(behind[1], 150) << "the backdrop";
  for (int i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    unsigned char left[3], right[3];
    PixelAt(Vec3(corners[i].x + 20, corners[i].y + 40, -200), left);
    PixelAt(Vec3(corners[i].x + 60, corners[i].y + 40, -200), right);
    if (c.shows == kNothing || c.shows == kLeftCut) {
      EXPECT_LE(Difference(left, behind), 1) << c.what << ": the backdrop shows through the left half";
    } else {
      EXPECT_GT(Difference(left, behind), 40) << c.what << ": the left half is drawn";
    }
    if (c.shows == kNothing) {
      EXPECT_LE(Difference(right, behind), 1) << c.what << ": the backdrop shows through the right half";
    } else {
      EXPECT_GT(Difference(right, behind), 40) << c.what << ": the right half is drawn";
    }
  }
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)) << "the console's test is given back";
}

// The console leaves the cut-out test on, the main menu and the HUD leave it off; the models
// and effects drawn after the level rely on it being as they left it. A square drawn after
// the pass with a texture whose left half is clear shows that half only without the test. Each
// row: the test before the pass, and the water whose texture makes the pass switch it the
// other way last.
TEST_F(LevelPassState, GivesBackTheCutOutTestItFound) {
  TempWorkFolder folder;
  ASSERT_TRUE(folder.ok());
  TestLevel level;
  const int wall = level.AddShader(kSolid);
  const int water = level.AddShader(kSolid);
  level.AddQuad(Vec3(-400, -300, -300), Vec3(400, -300, -300), Vec3(400, 400, -300), Vec3(-400, 400, -300), wall, -1);
  AddSquare(level, 50, 0, water);
  LevelMap& map = level.Finish();
  map.waterFlags[water] = 1;
  LoadImage(map.shaderTextures[wall], "wall", 0, 0, 200, -1);
  Texture model;
  LoadImage(model, "model", 250, 250, 0, 0, 255);
  const struct {
    bool found;
    int waterAlpha;  // -1: 24 bits, drawn without the test; 30: drawn with it
    const char* what;
  } cases[] = {
      {true, -1, "the console's test on; the water switches it off"},
      {false, 30, "the test off; the water switches it on"},
  };
  for (const auto& c : cases) {
    LoadImage(map.shaderTextures[water], std::string("water") + (c.found ? "1" : "0"), 60, 60, 60, c.waterAlpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetGlCap(GlCap::AlphaTest, c.found);
    SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
    std::vector<SeenDraw> draws;
    WatchGlDraws(NoteDraw, &draws);
    map.RenderLevel(kEyePos, 0);
    WatchGlDraws(nullptr, nullptr);
    ASSERT_FALSE(draws.empty());
    EXPECT_NE(draws.back().alphaTest, c.found) << c.what << ": the last draw of the pass";
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.found) << c.what;

    // A model drawn after the level: a yellow square over the middle of the window.
    EnterGl2D(0, 1024, 0, 768);
    SetGlCap(GlCap::CullFace, false);
    SetGlCap(GlCap::Blend, false);
    SetGlTexturing(true);
    BindGlTexture2D(model.glName);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(312, 284);
    glTexCoord2f(1, 0);
    glVertex2f(712, 284);
    glTexCoord2f(1, 1);
    glVertex2f(712, 484);
    glTexCoord2f(0, 1);
    glVertex2f(312, 484);
    glEnd();
    LeaveGl2D();
    unsigned char clear[3], solid[3];
    gl_->ReadPixel(362, 384, clear);
    gl_->ReadPixel(662, 384, solid);
    EXPECT_GT(solid[0], 200) << c.what << ": the model's opaque half";
    if (c.found) {
      EXPECT_LT(clear[0], 100) << c.what << ": the model's clear half is cut out, the wall shows";
    } else {
      EXPECT_GT(clear[0], 200) << c.what << ": the model's clear half is drawn without the test";
    }
  }
  ForgetGlTexture(model.glName);
  glDeleteTextures(1, &model.glName);
}

// The level multiplies the texture by the white of the current colour on unit 0 and by the
// lightmap on unit 1, and the water's alpha by 0.85 on unit 0: a mode another draw left on
// either unit (the cut-scene player's replace, an added light) must not reach the level. Each
// row: the unit and the mode left on it before the pass.
TEST_F(LevelPassState, ModulatesOnUnitsZeroAndOneWhateverTheyWereLeftIn) {
  TestLevel level;
  const int wall = level.AddShader(kSolid);
  const int water = level.AddShader(kSolid);
  level.AddQuad(Vec3(-400, -300, -200), Vec3(400, -300, -200), Vec3(400, 400, -200), Vec3(-400, 400, -200), wall, 0);
  level.AddQuad(Vec3(-200, 20, -150), Vec3(-20, 20, -150), Vec3(-20, 110, -150), Vec3(-200, 110, -150), water, 0);
  LevelMap& map = level.Finish();
  map.waterFlags[water] = 1;
  map.shaderTextures[wall].glName = Solid(200, 100, 50);
  map.shaderTextures[water].glName = Solid(60, 60, 60, 255);  // replaced, its alpha would be 1
  map.lightmapTextures[0].glName = Solid(128, 255, 64);
  const int wallR = 200 * 128 / 255, wallG = 100, wallB = 50 * 64 / 255;
  const struct {
    int unit;
    GLenum mode;
    const char* what;
  } cases[] = {
      {0, GL_MODULATE, "as it should be"},      {0, GL_ADD, "unit 0 left adding"},
      {0, GL_REPLACE, "unit 0 left replacing"}, {1, GL_ADD, "unit 1 left adding"},
      {1, GL_REPLACE, "unit 1 left replacing"},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetGlTexEnv(c.unit, c.mode);  // as the draw before the level left it
    map.RenderLevel(kEyePos, 0);
    unsigned char rgb[3];
    PixelAt(Vec3(200, 64, -200), rgb);
    EXPECT_NEAR(rgb[0], wallR, 2) << c.what << ": the wall, texture x lightmap";
    EXPECT_NEAR(rgb[1], wallG, 2) << c.what;
    EXPECT_NEAR(rgb[2], wallB, 2) << c.what;
    PixelAt(Vec3(-110, 64, -150), rgb);
    EXPECT_NEAR(rgb[0], wallR + 51, 2) << c.what << ": the water, added at 0.85 over the wall";
    EXPECT_NEAR(rgb[1], wallG + 51, 2) << c.what;
    EXPECT_NEAR(rgb[2], wallB + 51, 2) << c.what;
  }
}

}  // namespace
