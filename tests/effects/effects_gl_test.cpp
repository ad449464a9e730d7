// Effect textures on a real GL context: what was uploaded is read back from GL.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/gl_state.h"
#include "engine/image/cube_map.h"
#include "engine/image/noise.h"
#include "engine/image/terrain.h"
#include "tests/effects/effects_test_folder.h"
#include "tests/support/gl_test_context.h"
#include "tools/lib/image_writers.h"

namespace {

// Gives each test a new GL context of its own, on top of the test folder. A context that fails to
// start fails the test before anything is drawn.
class EffectsGl : public EffectsFolderTest {
protected:
  void SetUp() override {
    EffectsFolderTest::SetUp();
    gl = std::make_unique<GlTestContext>();
    ASSERT_TRUE(gl->ok()) << gl->error();
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  // Draws the bound 2D texture over a size x size square at the bottom left, texel for pixel.
  void DrawTexturedSquare(int size) {
    // Identity matrices put the quad's corners at -1 and 1 on the viewport's edges. A size x size
    // viewport then maps a texture as wide as size one texel to one pixel.
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // Replace makes each pixel the texel itself, untouched by the current colour, so the read-back
    // can be compared byte for byte.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
  }

  std::unique_ptr<GlTestContext> gl;
};

// The square is 256 wide, so the pixel at (x, y) shows texel y * 256 + x. Each pixel's three
// channels must all equal that texel's low byte.
TEST_F(EffectsGl, NoiseTextureIsGreyAndMatchesItsTexels) {
  auto texture = std::make_unique<ProceduralTexture>();
  texture->ConstructNoiseTexture();
  ASSERT_NE(texture->glName, 0u);
  ASSERT_TRUE(texture->noise);
  texture->GenerateNoiseTexture(*texture->noise, 0.75f);
  DrawTexturedSquare(256);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  int distinct = 0;
  unsigned char previous = 0;
  for (int y : {5, 77, 130, 250}) {
    for (int x : {3, 64, 200}) {
      unsigned char rgb[3];
      gl->ReadPixel(x, y, rgb);
      const unsigned char expected = texture->texels[y * 256 + x] & 0xFF;
      EXPECT_EQ(rgb[0], expected) << x << "," << y;
      EXPECT_EQ(rgb[1], expected);
      EXPECT_EQ(rgb[2], expected);
      // Counts the changes from one sample to the next across the twelve samples; more than three
      // rules out a flat texture.
      distinct += rgb[0] != previous;
      previous = rgb[0];
    }
  }
  EXPECT_GT(distinct, 3);  // noise, not a flat colour
}

// The row gradient at row 100 gives 0.4 of full intensity, 0.4 * 255 = 102, in red and blue.
// Green, given 0, stays dark.
TEST_F(EffectsGl, FloatImageUploadsAsRgb) {
  auto texture = std::make_unique<ProceduralTexture>();
  texture->ConstructProceduralTexture();
  texture->AddRowGradient(1, 0, 1);
  texture->UploadProceduralTexture();
  DrawTexturedSquare(256);
  unsigned char rgb[3];
  gl->ReadPixel(40, 100, rgb);
  EXPECT_NEAR(rgb[0], 102, 1);  // 100 * 0.004 = 0.4
  EXPECT_EQ(rgb[1], 0);
  EXPECT_NEAR(rgb[2], 102, 1);
}

TEST_F(EffectsGl, DetailLayerDoublesTheGreyItModulates) {
  // A base of (200, 100, 50) under a mid-grey detail comes out as the base again: the
  // combiner scales base x detail by 2.
  std::vector<uint8_t> base(8 * 8 * 3), grey(8 * 8 * 3, 128);
  for (size_t i = 0; i < base.size(); i += 3) base[i] = 200, base[i + 1] = 100, base[i + 2] = 50;
  ASSERT_TRUE(WriteTga((dir / "base.tga").string(), 8, 8, 3, base.data(), false));
  ASSERT_TRUE(WriteTga((dir / "detail.tga").string(), 8, 8, 3, grey.data(), false));
  TerrainTextures pair;
  pair.LoadTerrainTextures((dir / "base.tga").c_str(), (dir / "detail.tga").c_str());
  ASSERT_NE(pair.base.glName, 0u);
  ASSERT_NE(pair.detail.glName, 0u);

  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  pair.BindTerrainBase();
  pair.BindTerrainDetail();
  glBegin(GL_QUADS);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Both units get the same coordinates, 0 to 1 across the 64 x 64 viewport, so the base and
  // detail texels line up under the pixel read at the centre.
  for (const auto& c : corners) {
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB, (c[0] + 1) / 2, (c[1] + 1) / 2);
    glMultiTexCoord2fARB(GL_TEXTURE1_ARB, (c[0] + 1) / 2, (c[1] + 1) / 2);
    glVertex2f(c[0], c[1]);
  }
  glEnd();
  unsigned char rgb[3];
  gl->ReadPixel(32, 32, rgb);
  // Mid-grey 128 reads as 0.502, which doubles to 1.004, so 200 comes out near 200.8, inside the
  // tolerance of 3.
  EXPECT_NEAR(rgb[0], 200, 3);
  EXPECT_NEAR(rgb[1], 100, 3);
  EXPECT_NEAR(rgb[2], 50, 3);

  // The scaled binding must hand the matrix mode back as modelview, whatever mode it used to set
  // the texture matrix.
  pair.BindTerrainDetailScaled(4);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  // Disabling must leave unit 0 active and 2D texturing off in units 0, 1 and 2.
  pair.DisableTerrainUnits();
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB}) {
    glActiveTextureARB(unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
  }
  glActiveTextureARB(GL_TEXTURE0_ARB);
  // The scaled binding left its scale in unit 2's texture matrix.
  glActiveTextureARB(GL_TEXTURE2_ARB);
  float matrix[16];
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  // In GL's column-major matrix, element 0 is the x scale.
  EXPECT_FLOAT_EQ(matrix[0], 4.0f);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Face 4 carries alpha 128 but is read back as RGB, so only its colour is checked. The faces are
// written as sky_0 to sky_5 and loaded from the prefix sky.
TEST_F(EffectsGl, CubeMapFacesHoldTheirImagesWhateverTheirChannels) {
  const uint8_t colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 128}, {255, 0, 255, 255}};
  for (int i = 0; i < 6; ++i) {
    const int channels = i == 4 ? 4 : 3;  // one RGBA face among RGB faces
    std::vector<uint8_t> pixels(16 * 16 * channels);
    for (size_t p = 0; p < pixels.size(); p += channels)
      for (int c = 0; c < channels; ++c) pixels[p + c] = colours[i][c];
    ASSERT_TRUE(
        WriteTga((dir / ("sky_" + std::to_string(i) + ".tga")).string(), 16, 16, channels, pixels.data(), i == 2));
  }
  CubeMap cube;
  // A zero result means no cube map was made.
  ASSERT_NE(cube.CreateCubeMap((dir / "sky").c_str()), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube.glName);
  const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  for (int i = 0; i < 6; ++i) {
    GLint w = 0;
    glGetTexLevelParameteriv(targets[i], 0, GL_TEXTURE_WIDTH, &w);
    ASSERT_EQ(w, 16) << i;
    std::vector<uint8_t> back(16 * 16 * 3);
    // Rows are packed with no padding, so the centre texel (8, 8) sits at byte (8 * 16 + 8) * 3 =
    // 408.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(targets[i], 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(back[(8 * 16 + 8) * 3 + c], colours[i][c]) << "face " << i << " channel " << c;
  }
  // Binding turns on the cube map and R coordinate generation and turns off 2D textures. Unbinding
  // must turn 2D back on, not just switch the cube map off.
  cube.BindCubeMap();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  cube.UnbindCubeMap();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(EffectsGl, TerrainDrawsItsCellsAndLeavesUnitZero) {
  // A flat 64 x 64 height file, one byte a sample, every sample at 10.
  std::vector<uint8_t> heights(64 * 64, 10);
  FILE* f = fopen((dir / "h.raw").c_str(), "wb");
  fwrite(heights.data(), 1, heights.size(), f);
  fclose(f);
  Terrain terrain;
  // The texture path names a file that was never written, and loading must still succeed with the
  // heights alone.
  ASSERT_TRUE(terrain.LoadTerrain((dir / "h.raw").c_str(), 64, (dir / "none").c_str()));
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The depth range of -100 to 100 keeps the terrain's heights, which the rotation below turns
  // into depth, from being clipped.
  glOrtho(0, 64, 0, 64, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-90, 1, 0, 0);  // look down on the x/z plane: z runs up the screen
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  terrain.DrawTerrain();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  // Drawing with several units must end with unit 0 active again.
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  unsigned char rgb[3];
  gl->ReadPixel(30, 30, rgb);
  EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 0);  // the quads covered the view
}

}  // namespace
