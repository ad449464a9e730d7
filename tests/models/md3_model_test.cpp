// The character and single-model loaders, tag linking, copies, and animation stepping on a
// fake millisecond clock. Textures are left out so that nothing here needs GL.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/model/md3_format.h"
#include "engine/model/md3_model.h"
#include "platform/clock.h"
#include "tests/models/model_fixtures.h"
#include "tools/lib/md3_writer.h"

using models_test::Messages;
using models_test::ModelFilesTest;

namespace {

uint64_t gFakeMs = 0;
uint64_t FakeClock() { return gFakeMs * 1000000ull; }

int AnimationIndex(const Md3Part& part, const char* name) {
  for (size_t k = 0; k < part.animations.size(); ++k)
    if (part.animations[k].name == name) return static_cast<int>(k);
  return -1;
}

int TagIndex(const Md3Part& part, const char* name) {
  for (int i = 0; i < part.tagCount; ++i)
    if (std::string(part.tags[i].name) == name) return i;
  return -1;
}

}  // namespace

class Md3ModelTest : public ModelFilesTest {
protected:
  void SetUp() override {
    ModelFilesTest::SetUp();
    gFakeMs = 1000;
    platform::SetClockSource(FakeClock);
  }
  void TearDown() override {
    platform::SetClockSource(nullptr);
    ModelFilesTest::TearDown();
  }
  // The demo character without its images (loading images needs a GL context).
  std::string WriteCharacter(const char* name = "gork") {
    EXPECT_TRUE(tools::WriteCharacter(folder_.path(), name));
    for (const char* image : {"lower.tga", "upper.tga", "head.tga"}) std::filesystem::remove(folder_.File(image));
    return folder_.path();
  }
};

TEST_F(Md3ModelTest, LoadsCharacterSharesTexturesAndLinksTags) {
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(WriteCharacter().c_str(), "gork"));
  EXPECT_EQ(model.lower.meshes.size(), 2u);
  EXPECT_EQ(model.upper.meshes.size(), 2u);
  EXPECT_EQ(model.head.meshes.size(), 1u);
  EXPECT_EQ(model.lower.frameCount, tools::kCharacterLowerFrames);
  EXPECT_EQ(model.upper.frameCount, tools::kCharacterUpperFrames);

  // Two meshes of a part name the same file: one slot; the list grows once per file.
  const std::vector<std::string> names = {"lower.tga", "upper.tga", "head.tga"};
  EXPECT_EQ(model.LoadedTextureNames(), names);
  EXPECT_EQ(model.lower.materials[0].textureIndex, 0);
  EXPECT_EQ(model.lower.materials[1].textureIndex, 0);
  EXPECT_EQ(model.upper.materials[1].textureIndex, 1);
  EXPECT_EQ(model.head.materials[0].textureIndex, 2);
  EXPECT_TRUE(model.lower.meshes[1].hasTexture);

  const int torso = TagIndex(model.lower, "tag_torso");
  const int headTag = TagIndex(model.upper, "tag_head");
  const int weapon = TagIndex(model.upper, "tag_weapon");
  ASSERT_GE(torso, 0);
  ASSERT_GE(headTag, 0);
  EXPECT_EQ(model.lower.links[torso], &model.upper);
  EXPECT_EQ(model.upper.links[headTag], &model.head);
  EXPECT_EQ(model.upper.links[weapon], nullptr);
  EXPECT_EQ(model.head.links[0], nullptr);

  EXPECT_EQ(model.upper.animationCount, 13);
  EXPECT_EQ(model.lower.animationCount, 18);
  EXPECT_EQ(model.head.animationCount, 0);
  EXPECT_EQ(model.GetMd3Part(0), &model.lower);
  EXPECT_EQ(model.GetMd3Part(1), &model.upper);
  EXPECT_EQ(model.GetMd3Part(2), &model.head);
  EXPECT_EQ(model.GetMd3Part(3), &model.fifth);
  EXPECT_EQ(model.GetMd3Part(-7), &model.fifth);
}

TEST_F(Md3ModelTest, TextureSlotsStopCleanlyAtTheLimit) {
  const std::string folder = WriteCharacter();
  std::string skin;
  for (int k = 0; k < Md3Model::kTextureSlots + 5; ++k)
    skin += "h_head,models/gork/image" + std::to_string(k) + ".tga\n";
  ASSERT_TRUE(tools::WriteText(folder + "/gork_head.skin", skin));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder.c_str(), "gork"));
  EXPECT_EQ(model.LoadedTextureNames().size(), static_cast<size_t>(Md3Model::kTextureSlots));
  ASSERT_EQ(model.head.materials.size(), static_cast<size_t>(Md3Model::kTextureSlots + 5));
  EXPECT_EQ(model.head.materials[96].textureIndex, 98);  // lower and upper took slots 0 and 1
  EXPECT_EQ(model.head.materials[97].textureIndex, 99);
  EXPECT_EQ(model.head.materials[98].textureIndex, 99);  // past the last slot: the last one
  EXPECT_EQ(model.head.materials.back().textureIndex, 99);
  EXPECT_EQ(model.head.meshes[0].materialId, Md3Model::kTextureSlots + 4);
}

TEST_F(Md3ModelTest, CostlySkinsLoadWithinTheSlots) {
  // Valid skins that would cost much if every line were looked up on disk afresh.
  struct Case {
    const char* what;
    std::string skin;
    size_t slots;      // texture slots in use afterwards (lower and upper take one each)
    size_t materials;  // materials of the head
  };
  std::string distinct, repeated;
  for (int k = 0; k < 20000; ++k) {
    distinct += "h_head,models/gork/image" + std::to_string(k) + ".tga\r\n";
    repeated += "h_head , models/gork/head.tga ,\r\n";
  }
  const Case cases[] = {
      {"many distinct images", distinct, static_cast<size_t>(Md3Model::kTextureSlots), 20000},
      {"one image on many lines", repeated, 3, 20000},
      {"one very long line", "h_head,models/" + std::string(1 << 20, 'x') + ".tga\n", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = WriteCharacter();
    ASSERT_TRUE(tools::WriteText(folder + "/gork_head.skin", c.skin));
    Md3Model model;
    ASSERT_TRUE(model.LoadMd3Model(folder.c_str(), "gork"));
    EXPECT_EQ(model.LoadedTextureNames().size(), c.slots);
    EXPECT_EQ(model.head.materials.size(), c.materials);
    for (const Md3Material& m : model.head.materials) {
      ASSERT_GE(m.textureIndex, 0);
      ASSERT_LT(m.textureIndex, Md3Model::kTextureSlots);
    }
  }
}

TEST_F(Md3ModelTest, TagNamesMatchWithoutRegardToCase) {
  tools::Md3WriteModel lower = tools::MakeCharacterLower();
  for (auto& frame : lower.tags) frame[0].name = "TAG_Torso";
  tools::Md3WriteModel upper = tools::MakeCharacterUpper();
  for (auto& frame : upper.tags) frame[1].name = "tag_neck";  // no "tag_head": the head hangs nowhere
  const std::string folder = WriteCharacter();
  ASSERT_TRUE(tools::WriteBytes(folder + "/gork_lower.md3", tools::BuildMd3(lower)));
  ASSERT_TRUE(tools::WriteBytes(folder + "/gork_upper.md3", tools::BuildMd3(upper)));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder.c_str(), "gork"));
  EXPECT_EQ(model.lower.links[0], &model.upper);
  for (Md3Part* link : model.upper.links) EXPECT_EQ(link, nullptr);
}

TEST_F(Md3ModelTest, EachMissingFileShowsItsMessage) {
  struct Case {
    const char* missing;
    const char* last;
  };
  const Case cases[] = {
      {"gork_upper.md3", "Unable to load the UPPER model!"},
      {"gork_lower.md3", "Unable to load the LOWER model!"},
      {"gork_lower.skin", "Unable to load the LOWER skin!"},
      {"gork_upper.skin", "Unable to load the UPPER skin!"},
      {"gork_head.skin", "Unable to load the HEAD skin!"},
      {"gork_animation.cfg", "Unable to load the Animation Config File!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const std::string folder = WriteCharacter();
    std::filesystem::remove(folder + "/" + c.missing);
    Messages().clear();
    Md3Model model;
    EXPECT_FALSE(model.LoadMd3Model(folder.c_str(), "gork"));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), std::string("MessageBox [Error]: ") + c.last);
  }
  Md3Model model;
  EXPECT_FALSE(model.LoadMd3Model(nullptr, "gork"));
  EXPECT_FALSE(model.LoadSingleMd3Model(folder_.path().c_str(), nullptr));
}

TEST_F(Md3ModelTest, WithoutAHeadFileThePlainModelLoadsIntoTheHead) {
  ASSERT_TRUE(tools::WriteBytes(folder_.File("plain.md3"), tools::BuildMd3(tools::MakeCoinModel())));
  Md3Model model;
  EXPECT_TRUE(model.LoadMd3Model(folder_.path().c_str(), "plain"));
  EXPECT_EQ(OnlyErrorText(), "Unable to find the file: " + folder_.File("plain_head.md3") + "!");
  EXPECT_EQ(model.head.meshes.size(), 1u);
  EXPECT_TRUE(model.lower.meshes.empty());
  EXPECT_TRUE(model.LoadedTextureNames().empty());

  Messages().clear();
  Md3Model none;
  EXPECT_FALSE(none.LoadMd3Model(folder_.path().c_str(), "nothing"));
  EXPECT_EQ(Messages().size(), 2u);  // the head file, then the plain file
}

TEST_F(Md3ModelTest, SingleModelAndReloadingResetTheModel) {
  const std::string folder = WriteCharacter();
  ASSERT_TRUE(tools::WriteBytes(folder + "/coins.md3", tools::BuildMd3(tools::MakeCoinModel())));
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(folder.c_str(), "gork"));
  ASSERT_TRUE(model.LoadMd3Model(folder.c_str(), "gork"));
  EXPECT_EQ(model.LoadedTextureNames().size(), 3u);
  EXPECT_EQ(model.lower.meshes.size(), 2u);
  EXPECT_EQ(model.upper.animationCount, 13);

  ASSERT_TRUE(model.LoadSingleMd3Model(folder.c_str(), "coins"));
  EXPECT_EQ(model.single.meshes.size(), 1u);
  EXPECT_EQ(model.single.meshes[0].vertexCount, 34);
  EXPECT_TRUE(model.lower.meshes.empty());
  EXPECT_TRUE(model.upper.animations.empty());
  EXPECT_TRUE(model.LoadedTextureNames().empty());

  Messages().clear();
  EXPECT_FALSE(model.LoadSingleMd3Model(folder.c_str(), "absent"));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), "MessageBox [Error]: Unable to load the model!");
}

TEST_F(Md3ModelTest, CopiesOwnTheirArraysAndLinks) {
  const std::string folder = WriteCharacter();
  Md3Model copy;
  {
    Md3Model original;
    ASSERT_TRUE(original.LoadMd3Model(folder.c_str(), "gork"));
    Md3Model constructed(original);
    EXPECT_EQ(constructed.lower.links[0], &constructed.upper);
    copy = original;
    const Md3Model& same = copy;
    copy = same;  // self-assignment keeps everything
  }               // the original is gone: the copy must not share its arrays or point at its parts
  EXPECT_EQ(copy.lower.links[0], &copy.upper);
  EXPECT_EQ(copy.upper.links[TagIndex(copy.upper, "tag_head")], &copy.head);
  EXPECT_EQ(copy.lower.meshes[1].vertices.size(), 16u * tools::kCharacterLowerFrames);
  copy.SetLegsAnimation("LEGS_WALK");
  copy.AdvanceAnimation();
  EXPECT_EQ(copy.lower.currentFrame, 19);
}

TEST_F(Md3ModelTest, AnimationStepsOnTheMillisecondClock) {
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(WriteCharacter().c_str(), "gork"));
  Md3Part& legs = model.lower;

  model.SetLegsAnimation("legs_walk");  // letter case does not matter
  ASSERT_EQ(legs.currentAnimation, AnimationIndex(legs, "LEGS_WALK"));
  EXPECT_EQ(legs.currentFrame, 18);    // 40 - 22 on the lower model
  model.SetLegsAnimation("LEGS_FLY");  // no such animation: nothing changes
  EXPECT_EQ(legs.currentAnimation, AnimationIndex(legs, "LEGS_WALK"));
  EXPECT_EQ(legs.currentFrame, 18);

  // The first step after loading advances at once.
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 19);
  EXPECT_EQ(legs.nextFrame, 19);
  // 15 frames per second: 66.7 ms a frame.
  gFakeMs += 30;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 19);
  EXPECT_EQ(legs.nextFrame, 20);
  EXPECT_NEAR(legs.t, 30.0f / (1000.0f / 15.0f), 1e-5f);
  gFakeMs += 36;  // 66 ms: not yet (a whole-millisecond duration would step here)
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 19);
  gFakeMs += 1;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 20);

  // The frame after the last one (25) is the first (18): every animation loops.
  for (int i = 0; i < 5; ++i) {
    gFakeMs += 67;
    model.AdvanceAnimation();
  }
  EXPECT_EQ(legs.currentFrame, 25);
  gFakeMs += 67;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 18);

  // The torso steps on its own; the head never does.
  model.SetTorsoAnimation("TORSO_ATTACK");
  EXPECT_EQ(model.upper.currentFrame, 18);
  gFakeMs += 67;
  model.AdvanceAnimation();
  EXPECT_EQ(model.upper.currentFrame, 19);
  EXPECT_EQ(model.head.currentFrame, 0);
  EXPECT_EQ(model.head.lastTime, -1);
}

TEST_F(Md3ModelTest, ClockBeyondThirtyTwoBitsAndOddAnimations) {
  Md3Model model;
  ASSERT_TRUE(model.LoadMd3Model(WriteCharacter().c_str(), "gork"));
  Md3Part& legs = model.lower;
  model.SetLegsAnimation("LEGS_IDLE");  // 78 - 22 = 56 .. 62
  gFakeMs = 5000000000ull;              // past what a 32-bit millisecond counter holds
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 57);
  gFakeMs += 40;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 57);
  EXPECT_NEAR(legs.t, 0.6f, 1e-5f);
  gFakeMs += 30;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 58);

  // No frame rate: the part stands still and nothing divides by zero.
  legs.animations[legs.currentAnimation].framesPerSecond = 0;
  gFakeMs += 1000;
  model.AdvanceAnimation();
  EXPECT_EQ(legs.currentFrame, 58);
  EXPECT_EQ(legs.t, 0.0f);

  // An empty range (end frame 0) never divides: the next frame is the start.
  legs.animations[legs.currentAnimation] = Md3Animation{"LEGS_EMPTY", 3, 0, 0, 10};
  model.AdvanceAnimation();
  EXPECT_EQ(legs.nextFrame, 3);

  // Without animations a part stays at frame 0 and its time is never taken.
  Md3Model bare;
  ASSERT_TRUE(tools::WriteBytes(folder_.File("bare_head.md3"), tools::BuildMd3(tools::MakeCharacterHead())));
  bare.AdvanceAnimation();
  EXPECT_EQ(bare.lower.nextFrame, 0);
  EXPECT_EQ(bare.lower.lastTime, -1);
}
