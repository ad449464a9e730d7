// The crafts' content as the builder writes it: the files the crafts load, read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/md3_loader.h"
#include "engine/model/md3_model.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/craft_content.h"

namespace {

class CraftContent : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  // Reads the whole file as raw bytes; a file that can't be opened yields an empty vector.
  static std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempFolder folder_{false, {"base"}};
  // The content root passed to the writer is the folder's "base" subfolder.
  const std::string base_ = folder_.File("base");
};

TEST_F(CraftContent, WritesEveryFileTheCraftsLoad) {
  ASSERT_TRUE(tools::WriteCraftContent(base_));
  for (int i = 1; i <= tools::kExplosionFrames; ++i) {
    // Frame names put a fixed "0" before the number, so frame 3 is exp1_03.tga.
    const std::string frame = base_ + "/sprites/exp1/exp1_0" + std::to_string(i) + ".tga";
    // Each frame must be larger than 64 × 64 × 3 = 12288 bytes.
    EXPECT_GT(std::filesystem::file_size(frame), 64u * 64u * 3u) << frame;
  }
  EXPECT_FALSE(std::filesystem::exists(base_ + "/sprites/exp1/exp1_09.tga"));
  EXPECT_TRUE(std::filesystem::exists(base_ + "/menu/edit.tga"));
  // Both characters parse and join at their tags, with one animation that the parts share.
  for (const auto& [folder, name] : {std::pair<std::string, std::string>{"models/crafts/drakir", "drakir"},
                                     {"models/weapons/ffmissile", "ffmissile"}}) {
    for (const char* part : {"_lower", "_upper", "_head"}) {
      Md3Part md3;
      Md3Loader loader;
      // Each of the three parts must parse with one mesh and one tag, and the tag is what joins
      // the parts.
      EXPECT_TRUE(loader.ImportMd3(md3, (base_ + "/" + folder + "/" + name + part + ".md3").c_str())) << name << part;
      EXPECT_EQ(md3.meshes.size(), 1u);
      EXPECT_EQ(md3.tagCount, 1);
    }
    Md3Model model;
    EXPECT_TRUE(LoadAnimationConfig(model, (base_ + "/" + folder + "/" + name + "_animation.cfg").c_str()));
    EXPECT_EQ(model.upper.animationCount, 1);
    EXPECT_EQ(model.lower.animationCount, 1);
    // The one shared animation ends at frame 1.
    EXPECT_EQ(model.lower.animations[0].endFrame, 1);
  }
}

TEST_F(CraftContent, LeavesAnEditBoxImageThatTheMenuWroteAlone) {
  // The menu's image is written first, so the writer finds an edit.tga already in place.
  std::filesystem::create_directories(base_ + "/menu");
  { std::ofstream(base_ + "/menu/edit.tga", std::ios::binary) << "menu's own"; }
  ASSERT_TRUE(tools::WriteCraftContent(base_));
  const std::vector<char> bytes = Bytes(base_ + "/menu/edit.tga");
  // The file keeps the menu's bytes, which shows the writer does not replace an edit.tga that
  // already exists.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "menu's own");
}

}  // namespace
