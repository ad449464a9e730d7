// Under a real GL context: a built level loads with its textures and lightmaps uploaded.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl/gl_state.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "level_test_support.h"
#include "support/gl_test_context.h"
#include "tools/lib/fixture_missions.h"
#include "tools/lib/lvl_writer.h"
#include "tools/lib/shader_writer.h"

namespace {

// A GL context and a working folder holding the demo tree with the fixture missions over it:
// the standard test level, its images and sky box.
class LevelGl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* build = getenv("BRIVAN_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(system((std::string(build) + "/brivan_content " + folder.path() + " > /dev/null").c_str()), 0);
    ASSERT_TRUE(lvl::WriteFixtureMissions(folder.path() + "/base"));
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  GlTestContext gl;
  leveltest::TempWorkFolder folder;
};

TEST_F(LevelGl, LoadsWithTexturesAndLightmaps) {
  ResetSpawnerTables();

  LevelMap map;
  ASSERT_TRUE(map.LoadLevel("base/missions/test.lvl"));
  ASSERT_EQ(map.lightmapCount, 2);
  for (int i = 0; i < map.lightmapCount; ++i) {
    ASSERT_NE(map.lightmapTextures[i].glName, 0u);
    EXPECT_TRUE(glIsTexture(map.lightmapTextures[i].glName));
  }
  // Lightmap 1 is one colour (36, 36, 40), brightened by 3.5 on upload.
  glBindTexture(GL_TEXTURE_2D, map.lightmapTextures[1].glName);
  std::vector<unsigned char> texels(kLightmapSize * kLightmapSize * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[0], 126);
  EXPECT_EQ(texels[1], 126);
  EXPECT_EQ(texels[2], 140);
  EXPECT_EQ(texels[texels.size() - 1], 140);
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
  GLint mipWidth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &mipWidth);
  EXPECT_EQ(mipWidth, 1);  // the whole mipmap chain is there

  // Every shader, the effect and the sky box have a real texture of the image written for them.
  for (int i = 0; i < map.shaderCount; ++i) {
    SCOPED_TRACE(RecordName(map.shaderRecords[i].name).text);
    EXPECT_NE(map.shaderTextures[i].glName, 0u);
    EXPECT_TRUE(glIsTexture(map.shaderTextures[i].glName));
    EXPECT_EQ(map.shaderTextures[i].width, 64);
  }
  EXPECT_TRUE(glIsTexture(map.effectTextures[0].glName));
  for (const Texture& sky : map.skyTextures) EXPECT_TRUE(glIsTexture(sky.glName));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ResetSpawnerTables();
}

TEST_F(LevelGl, AWholeGamesShaderScriptsGiveTheLevelItsImages) {
  // The level's shaders are named by multi-stage blocks (a lightmap stage first) in the last of
  // 41 script files of 60 blocks each, and their image stages name ".jpg" or ".TGA" files
  // where the images on disk are ".tga": every shader still gets its image.
  gShaderScripts.ClearShaderText();
  gShaderScripts.ReadShaderDirectory("base/shaders");
  const size_t demoBlocks = gShaderScripts.GetBlockCount();
  ASSERT_TRUE(WriteGameShaderFolder("base/shaders", 40, 60));
  std::string scripts;
  const std::vector<std::string> names = lvl::TestLevelShaderNames();
  for (size_t i = 0; i < names.size(); ++i)
    scripts += MultiStageShaderBlock(names[i], names[i] + (i % 2 ? ".TGA" : ".jpg"));
  WriteText("base/shaders/zz_level.shader", scripts);
  gShaderScripts.ClearShaderText();
  gShaderScripts.ReadShaderDirectory("base/shaders");
  ASSERT_EQ(gShaderScripts.GetBlockCount(), 40u * 60u + demoBlocks + names.size());
  ResetSpawnerTables();

  LevelMap map;
  const bool loaded = map.LoadLevel("base/missions/test.lvl");
  gShaderScripts.ClearShaderText();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(map.shaderCount, static_cast<int>(names.size()));
  for (int i = 0; i < map.shaderCount; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(map.scriptBlockFlags[i], 1);
    EXPECT_STREQ(map.mainSurfaceShaders[i].texturePath, ("base/" + names[i] + (i % 2 ? ".TGA" : ".jpg")).c_str());
    EXPECT_TRUE(glIsTexture(map.shaderTextures[i].glName));
    EXPECT_EQ(map.shaderTextures[i].width, 64) << "the image itself, not the not-found texture";
    // The level tool reports the file the load read.
    const TextureSource source = FindTextureSource(map.ShaderTextureName(i).c_str());
    EXPECT_EQ(source.kind, TextureSourceKind::kFile);
    EXPECT_EQ(source.where, "base/" + names[i] + ".tga");
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ResetSpawnerTables();
}

}  // namespace
