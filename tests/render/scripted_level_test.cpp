// A level whose surfaces are named the way real levels name them, loaded with its scripts and
// images and drawn under a real context: a sky shader known only by its block, a wall inside a
// fog volume whose block holds fog settings alone, an animated surface, a reflection overlay
// over a later stage's picture, and a block that names no image of its own. Every side of the
// room shows its picture (or the sky box), none the not-found texture.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/archive/pk3.h"
#include "engine/core/settings.h"
#include "engine/gl/gl_state.h"
#include "engine/image/texture.h"
#include "engine/level/frustum.h"
#include "engine/level/level_map.h"
#include "engine/level/level_render.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "tests/render/temp_work_folder.h"
#include "tests/support/gl_suite_test.h"
#include "tools/lib/scripted_level.h"

namespace {

using lvl::ScriptedColour;

class ScriptedLevel : public GlSuiteTest<> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    ASSERT_TRUE(folder_.ok());
    savedGamma_ = gGamma;
    savedNotFound_ = gNotFoundTexture;
    gGamma = 1.0f;  // images arrive with their own colours
    ResetLevelRender();
    ResetSpawnerTables();
    glViewport(0, 0, 1024, 768);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    ASSERT_TRUE(lvl::WriteScriptedLevelFolder("."));
    OpenPk3("base/textures.pk3");
    ASSERT_NE(gPk3Archive, nullptr);
    gShaderScripts.ClearShaderText();
    gShaderScripts.ReadShaderDirectory("base/shaders");
    gNotFoundTexture = Texture();
    LoadTexture(gNotFoundTexture, "base/textures/notfound");
    ASSERT_NE(gNotFoundTexture.glName, 0u);
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  void TearDown() override {
    map_.reset();
    gShaderScripts.ClearShaderText();
    ClosePk3();
    const GLuint notFound = gNotFoundTexture.glName;
    glDeleteTextures(1, &notFound);
    gNotFoundTexture = savedNotFound_;
    gGamma = savedGamma_;
    ResetSpawnerTables();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Draws the level from the room's middle looking along direction; the frame as RGB rows.
  std::vector<uint8_t> Draw(Vec3 direction, Vec3 up) {
    const Vec3 eye(512, 256, -512);  // map (512, 512, 256)
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1024.0 / 768.0, 1.0, 100000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, eye.x + direction.x, eye.y + direction.y, eye.z + direction.z, up.x, up.y, up.z);
    gFrustum.ExtractFrustum();
    map_->RenderLevel(eye, 0);
    std::vector<uint8_t> frame(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
  }

  static int CountColour(const std::vector<uint8_t>& frame, ScriptedColour c) {
    int count = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
      if (std::abs(frame[i] - c[0]) <= 2 && std::abs(frame[i + 1] - c[1]) <= 2 && std::abs(frame[i + 2] - c[2]) <= 2)
        ++count;
    }
    return count;
  }

  TempWorkFolder folder_;
  std::unique_ptr<LevelMap> map_;
  float savedGamma_ = 1.0f;
  Texture savedNotFound_;
};

TEST_F(ScriptedLevel, EverySideShowsItsPictureAndNoneTheNotFoundTexture) {
  map_ = std::make_unique<LevelMap>();
  ASSERT_TRUE(map_->LoadLevel("base/missions/scripted.lvl"));
  ASSERT_EQ(map_->shaderCount, 7);
  EXPECT_EQ(map_->skyFlags[0], 1) << "surfaceparm sky, whatever the name";
  EXPECT_EQ(map_->fogFlags[6], 1);
  ASSERT_EQ(map_->effectCount, 1);
  EXPECT_EQ(map_->effectImageMissing[0], 1) << "a block of fog settings holds no image";

  struct View {
    const char* side;
    Vec3 direction, up;
    ScriptedColour picture;
  };
  const View views[] = {
      {"east: the sky shader leaves the sky box", Vec3(1, 0, 0), Vec3(0, 1, 0), lvl::kScriptedSky},
      {"west: a wall inside the fog volume keeps its own texture", Vec3(-1, 0, 0), Vec3(0, 1, 0), lvl::kScriptedStone},
      {"north: the first image of animMap", Vec3(0, 0, -1), Vec3(0, 1, 0), lvl::kScriptedFrame},
      {"south: the picture under the reflection overlay", Vec3(0, 0, 1), Vec3(0, 1, 0), lvl::kScriptedMetal},
      {"up: a block without an image shows its name's own image", Vec3(0, 1, 0), Vec3(0, 0, -1), lvl::kScriptedOwn},
      {"down: a plain image", Vec3(0, -1, 0), Vec3(0, 0, 1), lvl::kScriptedFloor},
  };
  const int pixels = 1024 * 768;
  for (const View& view : views) {
    SCOPED_TRACE(view.side);
    const std::vector<uint8_t> frame = Draw(view.direction, view.up);
    EXPECT_EQ(CountColour(frame, lvl::kScriptedNotFound), 0);
    // The side fills most of the view (the sides next to it take the edges).
    EXPECT_GT(CountColour(frame, view.picture), pixels / 2);
  }
}

}  // namespace
