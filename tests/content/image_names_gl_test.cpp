// Image names that content gives stay inside base/: a level's shader and effect names, its
// scripts' map, clampMap, animMap and detail images, a character's skin lines and its surfaces'
// shader names. A real image lies beside base/, where every refused name would lead: a watch on
// its folder shows that nothing opens it, and each refused texture is the not-found one (read
// back from GL), marked missing, with its line in the log. Names whose ".." stays inside still
// show their images.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/settings.h"
#include "engine/gl/gl_state.h"
#include "engine/image/image_name.h"
#include "engine/image/texture.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "engine/model/md3_model.h"
#include "tests/support/file_text.h"
#include "tests/support/folder_watch.h"
#include "tests/support/gl_suite_test.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/md3_writer.h"

namespace {

using Colour = std::array<uint8_t, 3>;

constexpr Colour kNotFound = {255, 0, 255};
constexpr Colour kInside = {40, 160, 40};  // base/t/inside.tga and the hero's face
constexpr Colour kSecret = {250, 200, 0};  // outside/secret.tga, beside base/
constexpr Colour kDecoy = {200, 40, 40};   // base/models/hero/map_out.tga

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

// The texel in the middle of a texture's level 0.
Colour CentreTexel(GLuint name) {
  GLint width = 0, height = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (width <= 0 || height <= 0) return {0, 0, 0};
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// What a texture shows: its image; the not-found texture for a refused name (marked missing);
// or the not-found texture for a script image that is nowhere below base/ (the block's name
// keeps the texture unmarked, as for any block whose image is not there).
enum class Shown { kImage, kRefused, kNowhere };

::testing::AssertionResult Shows(const Texture& texture, Shown shown) {
  if (texture.glName == 0) return ::testing::AssertionFailure() << "no GL texture";
  const Colour got = CentreTexel(texture.glName);
  const Colour wanted = shown == Shown::kImage ? kInside : kNotFound;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(got[c] - wanted[c]) > 2)
      return ::testing::AssertionFailure()
             << "shows (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << "), expected ("
             << int(wanted[0]) << ", " << int(wanted[1]) << ", " << int(wanted[2]) << ")";
  }
  if (shown != Shown::kImage && texture.glName != gNotFoundTexture.glName)
    return ::testing::AssertionFailure() << "a texture of its own, not the not-found one";
  if (shown != Shown::kNowhere && texture.missing != (shown == Shown::kRefused ? 1 : 0))
    return ::testing::AssertionFailure() << "missing is " << int(texture.missing);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Shows(const Texture& texture, bool refused) {
  return Shows(texture, refused ? Shown::kRefused : Shown::kImage);
}

class ImageNames : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ASSERT_TRUE(folder_.ok());
    savedGamma_ = gGamma;
    savedNotFound_ = gNotFoundTexture;
    gGamma = 1.0f;  // images arrive with their own colours
    ResetLevelRender();
    ResetSpawnerTables();
    gShaderScripts.ClearShaderText();
    ASSERT_TRUE(WriteImage("base/textures/notfound.tga", kNotFound));
    ASSERT_TRUE(WriteImage("base/t/inside.tga", kInside));
    ASSERT_TRUE(WriteImage("outside/secret.tga", kSecret));
    gNotFoundTexture = Texture();
    LoadTexture(gNotFoundTexture, "base/textures/notfound");
    ASSERT_NE(gNotFoundTexture.glName, 0u);
    ResyncGlState();
    ASSERT_TRUE(gEngineLog.OpenEngineLog());
  }

  void TearDown() override {
    gEngineLog.CloseEngineLog();
    gShaderScripts.ClearShaderText();
    const GLuint notFound = gNotFoundTexture.glName;
    glDeleteTextures(1, &notFound);
    gNotFoundTexture = savedNotFound_;
    gGamma = savedGamma_;
    ResetSpawnerTables();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  static bool WriteImage(const std::string& path, Colour c) {
    return tools::WriteSolidTga(path, 8, 8, c[0], c[1], c[2]);
  }

  void ReadScripts(const std::string& text) {
    ASSERT_TRUE(WriteText("base/shaders/names.shader", text));
    gShaderScripts.ReadShaderDirectory("base/shaders");
  }

  // The log so far, closed and opened again so that every line is in the file.
  std::string Log() {
    gEngineLog.CloseEngineLog();
    const std::string text = ReadText("base/engine.log");
    gEngineLog.OpenEngineLog();
    return text;
  }

  // The watch must see a read of the secret image, or its silence would prove nothing.
  void ExpectWatchSeesARead(const FolderOpenWatch& watch) {
    EXPECT_FALSE(ReadText("outside/secret.tga").empty());
    EXPECT_NE(Joined(watch.Opened()).find("secret.tga"), std::string::npos);
  }

  TempFolder folder_{true, {"base/shaders", "base/missions", "base/t/sub", "base/models/hero", "outside"}};
  float savedGamma_ = 1.0f;
  Texture savedNotFound_;
};

// ---- the rule as the lookup applies it ------------------------------------------------------

TEST(ImageNameRule, NamesBelowBaseStayThereWhateverTheirSlashesAndLetterCase) {
  struct Case {
    const char* name;
    bool staysInside;
  };
  const Case cases[] = {
      {"base/t/inside", true},
      {"base/t/a/../../t/inside.tga", true},
      {"base/t/..", true},
      {"base/../outside/secret", false},
      {"base/t/../../outside/secret", false},
      {"base\\..\\outside\\secret", false},
      {"BASE/../outside/secret", false},    // files are matched in any letter case
      {"./base/../outside/secret", false},  // "./" leads to the same base/
      {"base//proc/self/cwd/outside/secret", false},
      {"base/C:/outside/secret", false},
      {"based/../outside/secret", true},  // not below base/: the caller's own path
      {"/srv/a/b.tga", true},             // a caller's own absolute path (tests load from one)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageNameStaysInsideBase(c.name), c.staysInside);
  }
}

// ---- a level and its scripts --------------------------------------------------------------

TEST_F(ImageNames, LevelNamesAndScriptImagesThatLeaveBaseShowTheNotFoundTexture) {
  ReadScripts(
      "t/map_out\n{\n\tmap ../outside/secret.tga\n}\n"
      "t/clamp_out\n{\n\t{\n\t\tclampMap ../outside/secret.tga\n\t}\n}\n"
      "t/anim_out\n{\n\t{\n\t\tanimMap 5 ../outside/secret.tga t/inside.tga\n\t}\n}\n"
      "t/anim_later\n{\n\t{\n\t\tanimMap 5 t/inside.tga ../outside/secret.tga\n\t}\n}\n"
      "t/map_abs\n{\n\tmap /proc/self/cwd/outside/secret.tga\n}\n"
      "t/map_back\n{\n\tmap ..\\outside\\secret.tga\n}\n"
      "t/map_in\n{\n\tmap t/sub/../inside.tga\n}\n"
      "t/detail_out\n{\n\tmap t/inside.tga\n\tdetail ../outside/secret\n}\n"
      // Real scripts write their images from base/ with a leading slash.
      "t/map_slash\n{\n\tmap /t/inside.tga\n}\n"
      "t/map_slashes\n{\n\tmap \\/t\\inside.tga\n}\n"
      "t/clamp_slash\n{\n\t{\n\t\tclampMap /t/inside.tga\n\t}\n}\n"
      "t/anim_slash\n{\n\t{\n\t\tanimMap 5 /t/inside.tga /t/other.tga\n\t}\n}\n"
      "t/env_slash\n{\n\t{\n\t\tmap /t/inside.tga\n\t\ttcGen environment\n\t}\n}\n"
      "t/detail_slash\n{\n\tmap /t/inside.tga\n\tdetail /t/inside\n}\n"
      "t/map_slash_out\n{\n\tmap /../outside/secret.tga\n}\n"
      "t/clamp_slash_out\n{\n\t{\n\t\tclampMap \\t\\..\\..\\outside\\secret.tga\n\t}\n}\n"
      "t/detail_slash_out\n{\n\tmap /t/inside.tga\n\tdetail /../outside/secret\n}\n");

  enum class Of { kShader, kDetail, kEffect };
  struct Case {
    const char* label;
    Of of;
    const char* name;  // the shader's or the effect's record
    // The name the refusal's line gives; null: the image is shown; "": nothing is refused, and
    // the not-found texture shows, as the image is nowhere below base/.
    const char* logged;
  };
  const Case cases[] = {
      {"a shader name that climbs out", Of::kShader, "../outside/secret", "base/../outside/secret"},
      {"with backslashes", Of::kShader, "..\\outside\\secret", "base/..\\outside\\secret"},
      {"from a folder", Of::kShader, "t/../../outside/secret", "base/t/../../outside/secret"},
      {"through a BASE folder", Of::kShader, "../BASE/../outside/secret", "base/../BASE/../outside/secret"},
      {"an absolute name", Of::kShader, "/proc/self/cwd/outside/secret", "base//proc/self/cwd/outside/secret"},
      {"a drive letter", Of::kShader, "C:/outside/secret", "base/C:/outside/secret"},
      {"a name whose .. stays inside", Of::kShader, "t/sub/../inside", nullptr},
      {"a name in other letters", Of::kShader, "T/INSIDE", nullptr},
      {"script map", Of::kShader, "t/map_out", "base/../outside/secret"},
      {"script clampMap", Of::kShader, "t/clamp_out", "base/../outside/secret"},
      {"script animMap, first image", Of::kShader, "t/anim_out", "base/../outside/secret"},
      {"script animMap, a later image is never looked for", Of::kShader, "t/anim_later", nullptr},
      // Read below base/ like every script image written from the root: nothing lies there.
      {"script map from the root, leading nowhere", Of::kShader, "t/map_abs", ""},
      {"script map, backslashes", Of::kShader, "t/map_back", "base/..\\outside\\secret"},
      {"script map whose .. stays inside", Of::kShader, "t/map_in", nullptr},
      {"script detail", Of::kDetail, "t/detail_out", "base/../outside/secret"},
      {"script map from the root", Of::kShader, "t/map_slash", nullptr},
      {"script map from the root, with backslashes", Of::kShader, "t/map_slashes", nullptr},
      {"script clampMap from the root", Of::kShader, "t/clamp_slash", nullptr},
      {"script animMap from the root", Of::kShader, "t/anim_slash", nullptr},
      {"script environment stage from the root", Of::kShader, "t/env_slash", nullptr},
      {"script detail from the root", Of::kDetail, "t/detail_slash", nullptr},
      {"script map from the root that climbs out", Of::kShader, "t/map_slash_out", "base/../outside/secret"},
      {"script clampMap from the root that climbs out", Of::kShader, "t/clamp_slash_out",
       "base/t\\..\\..\\outside\\secret"},
      {"script detail from the root that climbs out", Of::kDetail, "t/detail_slash_out", "base/../outside/secret"},
      {"an effect name that climbs out", Of::kEffect, "../outside/secret", "base/../outside/secret"},
      {"an effect name inside", Of::kEffect, "t/inside", nullptr},
  };
  lvl::LevelBuilder builder;
  const int wall = builder.AddShader("t/inside");
  std::vector<int> index;
  for (const Case& c : cases)
    index.push_back(c.of == Of::kEffect ? builder.AddEffect(c.name) : builder.AddShader(c.name));
  builder.AddRoom({0, 0, 0}, {256, 256, 128}, wall);
  builder.AddEntity({{"classname", "worldspawn"}});
  builder.AddEntity({{"classname", "info_player_start"}, {"origin", "128 128 32"}});
  ASSERT_TRUE(lvl::SaveLvl("base/missions/names.lvl", builder.Build()));

  FolderOpenWatch watch("outside");
  ASSERT_TRUE(watch.ok());
  auto map = std::make_unique<LevelMap>();
  ASSERT_TRUE(map->LoadLevel("base/missions/names.lvl"));
  EXPECT_EQ(Joined(watch.Opened()), "") << "opened beside base/";

  const std::string log = Log();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    const bool nowhere = c.logged != nullptr && *c.logged == '\0';
    const bool refused = c.logged != nullptr && !nowhere;
    const int k = index[i];
    switch (c.of) {
      case Of::kShader:
        EXPECT_TRUE(Shows(map->shaderTextures[k], nowhere   ? Shown::kNowhere
                                                  : refused ? Shown::kRefused
                                                            : Shown::kImage));
        break;
      case Of::kDetail:
        EXPECT_TRUE(Shows(map->shaderTextures[k], false));
        ASSERT_EQ(map->detailFlags[k], 1);
        EXPECT_TRUE(Shows(map->detailTextures[k], refused));
        break;
      case Of::kEffect:
        EXPECT_TRUE(Shows(map->effectTextures[k], refused));
        EXPECT_EQ(map->effectImageMissing[k], refused ? 1 : 0);
        break;
    }
    if (refused) {
      EXPECT_NE(log.find(std::string("Image name outside base/ refused: ") + c.logged + " at"), std::string::npos)
          << log;
    }
  }
  // An image written from the root is read below base/, never refused as a name of its own:
  // the one absolute name refused is the shader's record.
  std::istringstream lines(log);
  int absoluteRefusals = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("refused") == std::string::npos) continue;
    EXPECT_EQ(line.find("inside"), std::string::npos) << line;
    if (line.find("refused: base//proc/") != std::string::npos) ++absoluteRefusals;
  }
  EXPECT_EQ(absoluteRefusals, 1) << log;
  map.reset();
  ExpectWatchSeesARead(watch);
}

// ---- a character's skins and surfaces -----------------------------------------------------

TEST_F(ImageNames, SkinLinesAndSurfaceNamesThatLeaveBaseShowTheNotFoundTexture) {
  ReadScripts("t/map_out\n{\n\tmap ../outside/secret.tga\n}\n");
  const std::string hero = "base/models/hero";
  // A skin line refused by its own rule would fall back to the file of that name in the
  // character's folder: a decoy lies there.
  ASSERT_TRUE(WriteImage(hero + "/map_out.tga", kDecoy));
  ASSERT_TRUE(WriteImage(hero + "/secret.tga", kDecoy));
  ASSERT_TRUE(WriteImage(hero + "/face.tga", kInside));
  tools::Md3WriteModel upper = tools::MakeCharacterUpper();
  upper.surfaces[1].shaders = {"/proc/self/cwd/outside/secret.tga"};  // u_arms: no skin line names it
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_lower.md3", tools::BuildMd3(tools::MakeCharacterLower())));
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_upper.md3", tools::BuildMd3(upper)));
  ASSERT_TRUE(tools::WriteBytes(hero + "/hero_head.md3", tools::BuildMd3(tools::MakeCharacterHead())));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_lower.skin",
                               "l_hips,../outside/secret.tga\nl_legs,models\\hero\\..\\..\\..\\outside\\secret.tga\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_upper.skin", "tag_head,\nu_torso,t/map_out\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_head.skin", "h_head,models/hero/../hero/face.tga\n"));
  ASSERT_TRUE(tools::WriteText(hero + "/hero_animation.cfg", tools::CharacterAnimationConfig()));

  FolderOpenWatch watch("outside");
  ASSERT_TRUE(watch.ok());
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(hero.c_str(), "hero"));
  EXPECT_EQ(Joined(watch.Opened()), "") << "opened beside base/";

  struct Case {
    const Md3Part& part;
    const char* mesh;
    const char* logged;  // the refusal's line; null: the image is shown
  };
  const Case cases[] = {
      {model.lower, "l_hips", "Skin image outside base/ refused: ../outside/secret.tga"},
      {model.lower, "l_legs", "Skin image outside base/ refused: models/hero/../../../outside/secret.tga"},
      {model.upper, "u_torso", "Image name outside base/ refused: ../outside/secret.tga"},  // the block's image
      {model.upper, "u_arms", "Skin image outside base/ refused: /proc/self/cwd/outside/secret.tga"},
      {model.head, "h_head", nullptr},
  };
  const std::string log = Log();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh);
    const Md3Mesh* mesh = nullptr;
    for (const Md3Mesh& m : c.part.meshes)
      if (m.name == c.mesh) mesh = &m;
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->hasTexture);
    ASSERT_LT(static_cast<size_t>(mesh->materialId), c.part.materials.size());
    EXPECT_TRUE(Shows(model.GetTexture(c.part.materials[mesh->materialId].textureIndex), c.logged != nullptr));
    if (c.logged) {
      EXPECT_NE(log.find(std::string(c.logged) + " at"), std::string::npos) << log;
    }
  }
  ExpectWatchSeesARead(watch);
}

// Skin lines that name script blocks: a block whose image is written from the root shows that
// image below base/, whichever stage names it, and one that climbs out from there is refused.
TEST_F(ImageNames, SkinLinesNamingBlocksWithImagesFromTheRootShowThem) {
  ReadScripts(
      "t/map_slash\n{\n\tmap /t/inside.tga\n}\n"
      "t/anim_slash\n{\n\t{\n\t\tanimMap 5 /t/inside.tga /t/other.tga\n\t}\n}\n"
      "t/clamp_slash\n{\n\t{\n\t\tclampMap \\t\\inside.tga\n\t}\n}\n"
      "t/env_slash\n{\n\t{\n\t\tmap /t/inside.tga\n\t\ttcGen environment\n\t}\n}\n"
      "t/map_slash_out\n{\n\tmap /../outside/secret.tga\n}\n");
  const std::string knight = "base/models/knight";
  ASSERT_TRUE(WriteImage(knight + "/map_slash_out.tga", kDecoy));  // the character's own file of that name
  ASSERT_TRUE(tools::WriteBytes(knight + "/knight_lower.md3", tools::BuildMd3(tools::MakeCharacterLower())));
  ASSERT_TRUE(tools::WriteBytes(knight + "/knight_upper.md3", tools::BuildMd3(tools::MakeCharacterUpper())));
  ASSERT_TRUE(tools::WriteBytes(knight + "/knight_head.md3", tools::BuildMd3(tools::MakeCharacterHead())));
  ASSERT_TRUE(tools::WriteText(knight + "/knight_lower.skin", "l_hips,t/map_slash\nl_legs,t/anim_slash\n"));
  ASSERT_TRUE(
      tools::WriteText(knight + "/knight_upper.skin", "tag_head,\nu_torso,t/map_slash_out\nu_arms,t/clamp_slash\n"));
  ASSERT_TRUE(tools::WriteText(knight + "/knight_head.skin", "h_head,t/env_slash\n"));
  ASSERT_TRUE(tools::WriteText(knight + "/knight_animation.cfg", tools::CharacterAnimationConfig()));

  FolderOpenWatch watch("outside");
  ASSERT_TRUE(watch.ok());
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(knight.c_str(), "knight"));
  EXPECT_EQ(Joined(watch.Opened()), "") << "opened beside base/";

  struct Case {
    const Md3Part& part;
    const char* mesh;
    bool refused;
  };
  const Case cases[] = {
      {model.lower, "l_hips", false}, {model.lower, "l_legs", false}, {model.upper, "u_torso", true},
      {model.upper, "u_arms", false}, {model.head, "h_head", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh);
    const Md3Mesh* mesh = nullptr;
    for (const Md3Mesh& m : c.part.meshes)
      if (m.name == c.mesh) mesh = &m;
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->hasTexture);
    ASSERT_LT(static_cast<size_t>(mesh->materialId), c.part.materials.size());
    EXPECT_TRUE(Shows(model.GetTexture(c.part.materials[mesh->materialId].textureIndex), c.refused));
  }
  const std::string log = Log();
  EXPECT_NE(log.find("Image name outside base/ refused: ../outside/secret.tga at"), std::string::npos) << log;
  EXPECT_EQ(log.find("refused: t/"), std::string::npos) << log;
  ExpectWatchSeesARead(watch);
}

}  // namespace
