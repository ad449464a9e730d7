// Models and particles drawn with a real GL context and read back before any swap: the demo
// character and the coin land where their geometry says, the modelview is left as callers
// expect, and the particle renderer leaves its render state behind as documented.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/gl/engine_view.h"
#include "engine/gl/gl_state.h"
#include "engine/level/shader_scripts.h"
#include "engine/model/md2_model.h"
#include "engine/model/md3_model.h"
#include "engine/model/particles.h"
#include "platform/clock.h"
#include "tests/models/model_fixtures.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/md2_writer.h"
#include "tools/lib/md3_writer.h"

using models_test::Messages;
using models_test::ModelFilesTest;

namespace {

uint64_t gFakeMs = 0;
uint64_t FakeClock() { return gFakeMs * 1000000ull; }

enum class Hue { Black, Red, Green, Blue, Gold, Other };

const char* HueName(Hue hue) {
  switch (hue) {
    case Hue::Black: return "black";
    case Hue::Red: return "red";
    case Hue::Green: return "green";
    case Hue::Blue: return "blue";
    case Hue::Gold: return "gold";
    default: return "other";
  }
}

// The dominant colour of a pixel: textures may be brightened by the gamma setting, so only
// which channels lead is compared.
Hue Classify(const unsigned char p[3]) {
  const int r = p[0], g = p[1], b = p[2];
  if (r < 20 && g < 20 && b < 20) return Hue::Black;
  if (r > g + 60 && r > b + 60) return Hue::Red;
  if (g > r + 60 && g > b + 60) return Hue::Green;
  if (b > r + 60 && b > g + 60) return Hue::Blue;
  if (r > b + 60 && g > b + 60) return Hue::Gold;
  return Hue::Other;
}

class ModelsGlTest : public ModelFilesTest {
protected:
  void SetUp() override {
    ModelFilesTest::SetUp();
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    gFakeMs = 5000;
    platform::SetClockSource(FakeClock);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1024.0 / 768.0, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, -5.0f, -100.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glGetFloatv(GL_MODELVIEW_MATRIX, base_);
    ResyncGlState();  // the fixture set GL up round the state owner
  }
  void TearDown() override {
    platform::SetClockSource(nullptr);
    ModelFilesTest::TearDown();
  }

  // Colour at the window position of a point given in GL axes under the base modelview.
  Hue HueAt(float x, float y, float z) const {
    double modelview[16], projection[16];
    GLint viewport[4];
    for (int i = 0; i < 16; ++i) modelview[i] = base_[i];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx, wy, wz;
    gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
    unsigned char rgb[3];
    gl_.ReadPixel(static_cast<int>(wx), static_cast<int>(wy), rgb);
    return Classify(rgb);
  }

  // The demo character drawn at the base modelview in its own colours: green legs and hips,
  // a red torso, a blue head.
  void ExpectDemoPartHues() const {
    EXPECT_STREQ(HueName(HueAt(0, -15, 0)), "green");  // legs
    EXPECT_STREQ(HueName(HueAt(0, 0, 0)), "green");    // hips
    EXPECT_STREQ(HueName(HueAt(0, 12, 0)), "red");     // torso
    EXPECT_STREQ(HueName(HueAt(0, 27, 0)), "blue");    // head
  }

  // Colour of the texel in the middle of a texture's largest image.
  static Hue TextureCentreHue(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) return Hue::Other;
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    ResyncGlState();
    return Classify(&texels[(static_cast<size_t>(height / 2) * width + width / 2) * 3]);
  }

  void ExpectModelviewIsBaseTimes(const float extra[16]) const {
    float now[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, now);
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 4; ++row) {
        float expected = 0.0f;
        for (int k = 0; k < 4; ++k) expected += base_[k * 4 + row] * extra[col * 4 + k];
        EXPECT_NEAR(now[col * 4 + row], expected, 1e-4f) << "element " << col * 4 + row;
      }
    }
  }

  GlTestContext gl_;
  float base_[16];
};

}  // namespace

TEST_F(ModelsGlTest, CharacterPartsHangOnTheirTags) {
  ASSERT_TRUE(tools::WriteCharacter(folder_.path(), "gork"));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder_.path().c_str(), "gork"));
  ASSERT_NE(model.GetTexture(0).glName, 0u);
  model.SetTorsoAnimation("TORSO_STAND");
  model.SetLegsAnimation("LEGS_IDLE");

  GLint depthBefore = 0, depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  model.DrawMd3Model();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The turn of -90 degrees about x stays on the caller's matrix.
  const float turn[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  ExpectModelviewIsBaseTimes(turn);
  EXPECT_EQ(depthAfter, depthBefore);

  // Model z is up on screen: legs below the hips, torso on the hips' tag, head on the torso's.
  EXPECT_STREQ(HueName(HueAt(0, -15, 0)), "green");  // legs
  EXPECT_STREQ(HueName(HueAt(0, 0, 0)), "green");    // hips
  EXPECT_STREQ(HueName(HueAt(0, 12, 0)), "red");     // torso
  EXPECT_STREQ(HueName(HueAt(0, 27, 0)), "blue");    // head
  EXPECT_STREQ(HueName(HueAt(0, 40, 0)), "black");   // above the head
  EXPECT_STREQ(HueName(HueAt(30, 0, 0)), "black");   // beside the body
}

TEST_F(ModelsGlTest, SkinNamesWithAnExtensionNotOnDiskFindTheImageThatIs) {
  // Skins as tools write them: ".jpg" (and a capitalised ".TGA" or ".bmp") for images that are
  // TGA files on disk. Each part still draws in its own image's colour, with no JPEG box.
  ASSERT_TRUE(tools::WriteCharacter(folder_.path(), "gork"));
  const std::string p = folder_.File("gork");
  ASSERT_TRUE(
      tools::WriteText(p + "_lower.skin", "tag_torso,\nl_hips,models/gork/lower.jpg\nl_legs,models/gork/lower.TGA\n"));
  ASSERT_TRUE(tools::WriteText(p + "_upper.skin", "u_torso,models/gork/upper.jpg\nu_arms,models/gork/upper.jpg\n"));
  ASSERT_TRUE(tools::WriteText(p + "_head.skin", "h_head,models/gork/head.bmp\n"));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder_.path().c_str(), "gork"));
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0]);
  model.SetTorsoAnimation("TORSO_STAND");
  model.SetLegsAnimation("LEGS_IDLE");
  model.DrawMd3Model();
  ExpectDemoPartHues();
}

TEST_F(ModelsGlTest, EveryMeshOfACharacterLaidOutAsRealContentFindsItsImage) {
  // The working folder holds base/; the character lives in base/models/players/hero. Its model
  // names the lower meshes in capitals, its lower skin points into another character's folder
  // (beside a decoy of the same name in its own), once in other letters, with backslashes and
  // with the extension of an image that is not there, its torso is a script block, and the arms
  // and the head are named by no skin line, only by their surfaces' shader records.
  TempFolder work(true, {"base/models/players/hero/fx", "base/models/players/other", "base/shaders"});
  const std::string hero = "base/models/players/hero";
  tools::Md3WriteModel lower = tools::MakeCharacterLower();
  lower.surfaces[0].name = "L_Hips";
  lower.surfaces[1].name = "L_Legs";
  tools::Md3WriteModel upper = tools::MakeCharacterUpper();
  upper.surfaces[1].shaders = {"models/players/hero/arms.tga"};
  tools::Md3WriteModel head = tools::MakeCharacterHead();
  head.surfaces[0].shaders = {"Models\\Players\\Hero\\Face"};
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_lower.md3", tools::BuildMd3(lower)));
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_upper.md3", tools::BuildMd3(upper)));
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_head.md3", tools::BuildMd3(head)));
  ASSERT_TRUE(tools::WriteText(
      hero + "/hero_lower.skin",
      "tag_torso,\r\nl_hips,Models\\Players\\OTHER\\Legs.jpg\r\nl_legs,models/players/other/legs.tga\r\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_upper.skin",
                               "tag_head,\r\ntag_weapon,\r\nu_torso, models/players/hero/torso_fx ,\r\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_head.skin", "tag_head,\r\n\r\n// the face comes from the model\r\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_animation.cfg", tools::CharacterAnimationConfig()));
  ASSERT_TRUE(tools::WriteText("base/shaders/hero.shader",
                               "models/players/hero/torso_fx\n{\n\t{\n\t\tmap models/players/hero/fx/torso.tga\n"
                               "\t\trgbGen identity\n\t}\n}\n"));
  ASSERT_TRUE(tools::WriteSolidTga("base/models/players/other/legs.tga", 32, 32, 40, 160, 40));
  ASSERT_TRUE(tools::WriteSolidTga(hero + "/legs.tga", 32, 32, 200, 40, 40));  // the decoy
  ASSERT_TRUE(tools::WriteSolidTga(hero + "/fx/torso.tga", 32, 32, 200, 40, 40));
  ASSERT_TRUE(tools::WriteSolidTga(hero + "/arms.tga", 32, 32, 230, 190, 40));
  ASSERT_TRUE(tools::WriteSolidTga(hero + "/face.tga", 32, 32, 40, 40, 200));
  gShaderScripts.ClearShaderText();
  gShaderScripts.ReadShaderDirectory("base/shaders");

  Md3Model model;
  const bool loaded = model.LoadMd3Model(hero.c_str(), "hero");
  gShaderScripts.ClearShaderText();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0]);
  model.SetTorsoAnimation("TORSO_STAND");
  model.SetLegsAnimation("LEGS_IDLE");
  model.DrawMd3Model();
  ExpectDemoPartHues();

  // Every mesh is bound to a texture of its own image.
  struct Expected {
    const Md3Part& part;
    const char* mesh;
    Hue hue;
  };
  const Expected expected[] = {{model.lower, "L_Hips", Hue::Green},
                               {model.lower, "L_Legs", Hue::Green},
                               {model.upper, "u_torso", Hue::Red},
                               {model.upper, "u_arms", Hue::Gold},
                               {model.head, "h_head", Hue::Blue}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.mesh);
    const Md3Mesh* mesh = nullptr;
    for (const Md3Mesh& m : e.part.meshes)
      if (m.name == e.mesh) mesh = &m;
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->hasTexture);
    ASSERT_LT(static_cast<size_t>(mesh->materialId), e.part.materials.size());
    const Texture& texture = model.GetTexture(e.part.materials[mesh->materialId].textureIndex);
    ASSERT_NE(texture.glName, 0u);
    EXPECT_STREQ(HueName(TextureCentreHue(texture.glName)), HueName(e.hue));
  }
  EXPECT_EQ(model.LoadedTextureNames().size(), 5u);
}

TEST_F(ModelsGlTest, LinkedPartFollowsTheInterpolatedTag) {
  // Lower: no meshes, one tag that rises from 0 to 20 and turns from 90 to 0 degrees about
  // the model's up axis between its two frames. Upper: a small bar 10 units off the tag.
  tools::Md3WriteModel lower;
  lower.name = "lower";
  lower.numFrames = 2;
  tools::Md3WriteTag start, end;
  start.name = end.name = "tag_torso";
  start.origin = {0, 0, 0};
  start.axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  end.origin = {0, 0, 20};
  lower.tags = {{start}, {end}};
  tools::Md3WriteModel upper = tools::MakeCharacterHead();
  upper.tags.clear();
  upper.surfaces[0].name = "u_bar";
  for (auto& v : upper.surfaces[0].frames[0]) v = {v[0] / 5.0f + 10.0f, v[1] / 5.0f, v[2] / 2.5f};
  tools::Md3WriteModel head = tools::MakeCharacterHead();
  const std::string p = folder_.File("bar");
  ASSERT_TRUE(tools::WriteBytes(p + "_lower.md3", tools::BuildMd3(lower)));
  ASSERT_TRUE(tools::WriteBytes(p + "_upper.md3", tools::BuildMd3(upper)));
  ASSERT_TRUE(tools::WriteBytes(p + "_head.md3", tools::BuildMd3(head)));
  ASSERT_TRUE(tools::WriteText(p + "_lower.skin", ""));
  ASSERT_TRUE(tools::WriteText(p + "_upper.skin", "u_bar,models/bar/bar.tga\n"));
  ASSERT_TRUE(tools::WriteText(p + "_head.skin", ""));
  ASSERT_TRUE(tools::WriteText(p + "_animation.cfg", "0 2 0 10 // LEGS_TEST\n"));
  ASSERT_TRUE(tools::WriteSolidTga(folder_.File("bar.tga"), 8, 8, 220, 30, 30));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder_.path().c_str(), "bar"));
  model.SetLegsAnimation("LEGS_TEST");

  model.DrawMd3Model();  // the first draw steps to frame 1 at once
  ASSERT_EQ(model.lower.currentFrame, 1);
  gFakeMs += 50;  // half of a 100 ms frame: halfway back to frame 0
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadMatrixf(base_);
  model.DrawMd3Model();
  ASSERT_EQ(model.lower.nextFrame, 0);
  ASSERT_FLOAT_EQ(model.lower.t, 0.5f);

  // Tag halfway: origin 10 up, turned 45 degrees. The bar's centre (10, 0, 2) lands at model
  // (7.07, 7.07, 12), which is GL (7.07, 12, -7.07).
  const float h = 7.0710678f;
  EXPECT_STREQ(HueName(HueAt(h, 12, -h)), "red");
  EXPECT_STREQ(HueName(HueAt(10, 12, 0)), "black");   // the tag not turned
  EXPECT_STREQ(HueName(HueAt(0, 22, -10)), "black");  // frame 1's tag, unblended
  EXPECT_STREQ(HueName(HueAt(h, 2, -h)), "black");    // frame 0's height
}

TEST_F(ModelsGlTest, FramesBeyondTheModelAreClampedWhenDrawn) {
  ASSERT_TRUE(tools::WriteCharacter(folder_.path(), "gork"));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder_.path().c_str(), "gork"));
  // A table that names frames the files do not hold.
  model.lower.animations[0] = Md3Animation{"LEGS_FAR", 500, 510, 0, 10};
  model.upper.animations[0] = Md3Animation{"TORSO_FAR", -40, -30, 0, 10};
  model.SetLegsAnimation("LEGS_FAR");
  model.SetTorsoAnimation("TORSO_FAR");
  model.DrawMd3Model();
  gFakeMs += 1000;
  glLoadMatrixf(base_);
  model.DrawMd3Model();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_STREQ(HueName(HueAt(0, 12, 0)), "red");
  EXPECT_STREQ(HueName(HueAt(0, 0, 0)), "green");
}

TEST_F(ModelsGlTest, SingleModelStandsOnItsOriginAndKeepsTheMatrix) {
  ASSERT_TRUE(tools::WriteCoin(folder_.path(), "coins"));
  Md3Model coin;
  ASSERT_TRUE(coin.LoadSingleMd3Model(folder_.path().c_str(), "coins"));
  glEnable(GL_TEXTURE_2D);  // the caller enables texturing
  coin.DrawSingleMd3Model();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectModelviewIsBaseTimes(identity);

  EXPECT_STREQ(HueName(HueAt(0, 10, 0)), "gold");  // the disc's centre, 10 above the origin
  EXPECT_STREQ(HueName(HueAt(7, 3, 0)), "gold");
  EXPECT_STREQ(HueName(HueAt(0, -3, 0)), "black");  // nothing below the floor
  EXPECT_STREQ(HueName(HueAt(13, 10, 0)), "black");
}

TEST_F(ModelsGlTest, Md2ModelDrawsFrameForty) {
  // The loader reads "data/<name>/..." from the working folder.
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(folder_.path());
  std::filesystem::create_directories("data/pyramid");
  ASSERT_TRUE(tools::WriteBytes("data/pyramid/pyramid.mdl", tools::BuildMd2(tools::MakePyramidMd2(41))));
  ASSERT_TRUE(tools::WriteSolidTga("data/pyramid/skin.tga", 64, 64, 40, 40, 220));
  Md2Model model;
  const bool loaded = model.LoadMd2Model("pyramid");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(model.width, 64);
  glEnable(GL_TEXTURE_2D);
  model.DrawMd2Model();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The base spans x and the file's y (GL z) from -16 to 16; frame 40's apex is 30 high.
  EXPECT_STREQ(HueName(HueAt(0, 5, 10)), "blue");
  EXPECT_STREQ(HueName(HueAt(0, 40, 0)), "black");
}

TEST_F(ModelsGlTest, ParticlesDrawAsFacingQuadsAndResetTheState) {
  // A plain white texture: the particle's own colour shows.
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const unsigned char pixels[4 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);

  EffectParticleEmitter fire(4, 0, 0, 0, 1.0f, white, 0, 0, 0);
  ASSERT_EQ(fire.SpawnParticles(1), 0);
  Particle& p = fire.particles[0];
  p.position = Vec3(0.0f, 5.0f, 0.0f);
  p.size = 10.0f;
  p.color[0] = 1.0f;
  p.color[1] = p.color[2] = 0.0f;
  p.color[3] = 1.0f;

  // Whatever the state was before, it is known afterwards.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  ResyncGlState();  // all set round the state owner
  fire.Render();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  EXPECT_STREQ(HueName(HueAt(0, 5, 0)), "red");
  EXPECT_STREQ(HueName(HueAt(4, 9, 0)), "red");     // inside the 10 x 10 quad
  EXPECT_STREQ(HueName(HueAt(0, 11, 0)), "black");  // just outside it
  EXPECT_STREQ(HueName(HueAt(-6, 5, 0)), "black");

  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
  float color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  for (float c : color) EXPECT_EQ(c, 1.0f);
  GLint src = 0, dst = 0, env = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_DST_ALPHA);
  EXPECT_EQ(env, GL_MODULATE);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectModelviewIsBaseTimes(identity);

  // Without fog the fog switch stays off.
  EXPECT_FALSE(glIsEnabled(GL_FOG));

  // A mission with fog has switched it on for the world: the particles draw unfogged (this
  // fog would turn everything at this distance black) and fog is on again afterwards.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 1.0f);
  const float fogColor[4] = {0, 0, 0, 1};
  glFogfv(GL_FOG_COLOR, fogColor);
  glEnable(GL_FOG);
  gEngineView.fog = 1;
  fire.Render();
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_STREQ(HueName(HueAt(0, 5, 0)), "red");
  glDisable(GL_FOG);
  gEngineView.fog = 0;
  glDeleteTextures(1, &white);
}
