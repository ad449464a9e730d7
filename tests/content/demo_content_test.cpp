// The demo's generated content: material images with character that tile without seams, and
// a gork whose parts, tags and animations the engine's model loader reads, with poses that
// differ where the game shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/md3_model.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/gork_model.h"
#include "tools/lib/material_images.h"

namespace {

constexpr int kSize = 256;

double Luma(const materials::Rgb& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kSize + x) * 3;
  return 0.3 * p[i] + 0.59 * p[i + 1] + 0.11 * p[i + 2];
}

TEST(DemoMaterials, EachImageHasCharacterAndTilesWithoutASeam) {
  struct Material {
    const char* name;
    std::function<materials::Rgb(int)> make;
  };
  const Material table[] = {
      {"stone blocks", materials::MakeStoneBlocks},
      {"metal plates", materials::MakeMetalPlates},
      {"wood boards", materials::MakeWoodBoards},
      {"floor tiles", materials::MakeFloorTiles},
      {"plaster", materials::MakePlaster},
      {"water", materials::MakeWater},
      {"lava", materials::MakeLava},
      {"light panel", materials::MakeLightPanel},
      {"detail grain", materials::MakeDetailGrain},
      {"gork skin", materials::MakeGorkSkin},
      {"sky top", [](int size) { return materials::MakeSkyFace(size, 3); }},
  };
  for (const Material& m : table) {
    SCOPED_TRACE(m.name);
    const materials::Rgb image = m.make(kSize);
    ASSERT_EQ(image.size(), static_cast<size_t>(kSize) * kSize * 3);
    EXPECT_EQ(image, m.make(kSize)) << "the same bytes every time";
    double sum = 0, squares = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double l = Luma(image, x, y);
        sum += l;
        squares += l * l;
      }
    const double mean = sum / (kSize * kSize);
    EXPECT_GT(std::sqrt(squares / (kSize * kSize) - mean * mean), 4.0) << "not one flat colour";
    // Across the wrap (last column to first, last row to first) the image changes no more
    // than between its neighbouring columns and rows inside.
    double inside = 0, across = 0;
    for (int k = 0; k < kSize; ++k) {
      inside +=
          std::fabs(Luma(image, 127, k) - Luma(image, 128, k)) + std::fabs(Luma(image, k, 127) - Luma(image, k, 128));
      across += std::fabs(Luma(image, kSize - 1, k) - Luma(image, 0, k)) +
                std::fabs(Luma(image, k, kSize - 1) - Luma(image, k, 0));
    }
    if (std::string(m.name) != "light panel" && std::string(m.name) != "sky top") {
      EXPECT_LT(across, inside * 2.5 + 8 * kSize) << "a seam where the image repeats";
    }
  }
  // The sky's side faces run from a pale horizon up to blue; its bottom is dark ground.
  const materials::Rgb side = materials::MakeSkyFace(kSize, 0);
  EXPECT_GT(Luma(side, 10, 2), Luma(side, 10, kSize - 3)) << "paler at the horizon (bottom row first)";
  EXPECT_LT(Luma(materials::MakeSkyFace(kSize, 2), 100, 100), 90.0);
}

// The largest distance a vertex of the part's first surface moves between two frames.
float Moved(const tools::Md3WriteModel& model, int a, int b) {
  float most = 0;
  for (const tools::Md3WriteSurface& s : model.surfaces) {
    for (size_t v = 0; v < s.frames[a].size(); ++v) {
      const auto& p = s.frames[a][v];
      const auto& q = s.frames[b][v];
      most = std::max(most, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
  }
  return most;
}

TEST(DemoGork, PosesDifferWhereTheGameShowsThem) {
  const tools::Md3WriteModel lower = tools::MakeGorkLower();
  const tools::Md3WriteModel upper = tools::MakeGorkUpper();
  ASSERT_EQ(lower.numFrames, tools::kCharacterLowerFrames);
  ASSERT_EQ(upper.numFrames, tools::kCharacterUpperFrames);
  // Lower frames: LEGS_IDLE is configuration frame 78, LEGS_WALK 40..47 (22 less in the file),
  // BOTH_DEAD2 frame 7.
  const int idle = 78 - 22, walkStart = 40 - 22, walkMiddle = 42 - 22, dead = 7;
  EXPECT_GT(Moved(lower, idle, walkStart + 2), 5.0f) << "a stride is not the stand";
  EXPECT_GT(Moved(lower, walkStart, walkMiddle), 5.0f) << "the legs swing during the walk";
  EXPECT_GT(Moved(lower, idle, dead), 10.0f) << "the dead gork lies down";
  EXPECT_LT(lower.tags[dead][0].origin[2], lower.tags[idle][0].origin[2] - 10) << "the torso drops";
  // Upper frames: TORSO_STAND 32, the flinch of TORSO_ATTACK2 (22..25) at 23, BOTH_DEAD2 7.
  EXPECT_GT(Moved(upper, 32, 23), 5.0f) << "the flinch";
  EXPECT_GT(Moved(upper, 32, 7), 5.0f) << "the arms fall with the body";
}

TEST(DemoGork, TheEngineLoadsItsPartsTagsAndAnimations) {
  TempFolder folder(false);
  ASSERT_TRUE(tools::WriteGork(folder.path(), "gork"));
  // Its images need a GL context; the files alone are read here.
  for (const char* image : {"skin.tga", "face.tga"}) std::filesystem::remove(folder.path() + "/" + image);
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder.path().c_str(), "gork"));
  EXPECT_EQ(model.lower.frameCount, tools::kCharacterLowerFrames);
  EXPECT_EQ(model.upper.frameCount, tools::kCharacterUpperFrames);
  EXPECT_EQ(model.lower.meshes.size(), 1u);
  EXPECT_EQ(model.upper.meshes.size(), 2u);
  EXPECT_EQ(model.head.meshes.size(), 2u);
  EXPECT_FALSE(model.lower.animations.empty());
  const std::vector<std::string> images = {"skin.tga", "face.tga"};
  EXPECT_EQ(model.LoadedTextureNames(), images);
}

}  // namespace
