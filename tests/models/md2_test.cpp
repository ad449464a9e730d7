// The MD2-layout reader: decoding, the version test and every count and offset checked
// against the file.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/model/md2_model.h"
#include "tests/models/model_fixtures.h"
#include "tools/lib/md2_writer.h"
#include "tools/lib/md3_writer.h"

using models_test::ModelFilesTest;

namespace {

// Header field k sits at byte 4 k.
enum Field {
  kVersion = 1,
  kSkinWidth,
  kSkinHeight,
  kFrameSize,
  kNumSkins,
  kNumVertices,
  kNumTexCoords,
  kNumTriangles,
  kNumGlCommands,
  kNumFrames,
  kOfsSkins,
  kOfsTexCoords,
  kOfsTriangles,
  kOfsFrames
};

tools::Md2WriteModel OneVertexModel() {
  tools::Md2WriteModel model = tools::MakePyramidMd2(2);
  for (auto& frame : model.frames) {
    frame.scale = {1, 1, 1};
    frame.translate = {0, 0, 0};
  }
  model.frames[1].vertices[0] = {1, 2, 3};
  model.frames[1].scale = {2, 3, 4};
  model.frames[1].translate = {10, 20, 30};
  return model;
}

}  // namespace

TEST(Md2Reader, DecodesVerticesTexCoordsAndTriangles) {
  Md2Model model;
  const std::vector<uint8_t> bytes = tools::BuildMd2(OneVertexModel());
  ASSERT_TRUE(model.ReadMd2(bytes, 64, 32));
  EXPECT_EQ(model.header.version, 8);
  EXPECT_EQ(model.header.numFrames, 2);
  ASSERT_EQ(model.vertices.size(), 10u);
  // Bytes (1, 2, 3) with scale (2, 3, 4) and translate (10, 20, 30): the file's y and z swap.
  EXPECT_EQ(model.vertices[5].x, 12.0f);
  EXPECT_EQ(model.vertices[5].y, 42.0f);
  EXPECT_EQ(model.vertices[5].z, 26.0f);
  EXPECT_EQ(model.vertices[4].y, 20.0f);  // frame 0 apex: z byte 20 becomes y
  // Texture coordinates divide by the skin's size, not the header's.
  ASSERT_EQ(model.texCoords.size(), 4u);
  EXPECT_EQ(model.texCoords[3].s, 1.0f);
  EXPECT_EQ(model.texCoords[3].t, 2.0f);
  ASSERT_EQ(model.triangles.size(), 6u);
  EXPECT_EQ(model.triangles[0].vertex[2], 4);
  EXPECT_EQ(model.triangles[4].st[1], 3);

  // A skin of unknown size falls back to the header's; a zero there too never divides.
  ASSERT_TRUE(model.ReadMd2(bytes, 0, 0));
  EXPECT_EQ(model.texCoords[3].t, 1.0f);
  std::vector<uint8_t> zero = bytes;
  tools::PutInt32(zero, 4 * kSkinWidth, 0);
  tools::PutInt32(zero, 4 * kSkinHeight, 0);
  ASSERT_TRUE(model.ReadMd2(zero, 0, 0));
  EXPECT_EQ(model.texCoords[3].s, 64.0f);

  // Two frames only: there is no frame 40, so drawing does nothing (and touches no GL).
  model.DrawMd2Model();
}

TEST(Md2Reader, DamagedOrForeignFilesAreRefused) {
  const std::vector<uint8_t> good = tools::BuildMd2(tools::MakePyramidMd2(41));
  const int32_t size = static_cast<int32_t>(good.size());
  struct Case {
    const char* what;
    int field;  // -1: truncate to value bytes
    int32_t value;
    int field2 = 0;  // a second header field to set, when not 0
    int32_t value2 = 0;
  };
  const Case cases[] = {
      {"version 7", kVersion, 7},
      {"version 9", kVersion, 9},
      {"negative vertices", kNumVertices, -1},
      {"negative texture coordinates", kNumTexCoords, -3},
      {"negative triangles", kNumTriangles, -1},
      {"negative frames", kNumFrames, -1},
      {"negative frame size", kFrameSize, -44},
      {"huge vertices", kNumVertices, INT32_MAX},
      {"huge triangles", kNumTriangles, INT32_MAX},
      {"huge frames", kNumFrames, INT32_MAX},
      {"frame size past the end", kFrameSize, INT32_MAX / 2},
      {"frames overlapping each other", kFrameSize, 40},
      {"huge frames of size 0", kFrameSize, 0, kNumFrames, INT32_MAX},
      {"texture coordinates past the end", kOfsTexCoords, size - 4},
      {"texture coordinates before the file", kOfsTexCoords, -8},
      {"triangles past the end", kOfsTriangles, size},
      {"frames past the end", kOfsFrames, size - 10},
      {"frames before the file", kOfsFrames, INT32_MIN},
      {"fewer vertices than the triangles name", kNumVertices, 4},
      {"fewer texture coordinates than the triangles name", kNumTexCoords, 2},
      {"truncated header", -1, 40},
      {"truncated frames", -1, size - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    if (c.field == -1) bytes.resize(static_cast<size_t>(c.value));
    else tools::PutInt32(bytes, static_cast<size_t>(4 * c.field), c.value);
    if (c.field2 != 0) tools::PutInt32(bytes, static_cast<size_t>(4 * c.field2), c.value2);
    Md2Model model;
    EXPECT_FALSE(model.ReadMd2(bytes, 64, 64));
    EXPECT_TRUE(model.vertices.empty());
    EXPECT_TRUE(model.triangles.empty());
    model.DrawMd2Model();
  }
  // A triangle naming a vertex past the list.
  std::vector<uint8_t> bytes = good;
  const int32_t ofsTriangles = 68 + 4 * 4;
  bytes[ofsTriangles] = 5;
  Md2Model model;
  EXPECT_FALSE(model.ReadMd2(bytes, 64, 64));
}

class Md2LoadTest : public ModelFilesTest {};

TEST_F(Md2LoadTest, LoadsFromTheDataFolderAndRefusesMissingFiles) {
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(folder_.path());
  std::filesystem::create_directories("data/thing");
  tools::Md2WriteModel source = tools::MakePyramidMd2(41);
  const bool written = tools::WriteBytes("data/thing/thing.mdl", tools::BuildMd2(source));
  source.version = 7;
  const bool writtenOld = tools::WriteBytes("data/old/old.mdl", tools::BuildMd2(source));
  Md2Model model, old, missing;
  const bool loaded = model.LoadMd2Model("thing");  // no skin image: sizes come from the header
  const bool loadedOld = old.LoadMd2Model("old");
  const bool loadedMissing = missing.LoadMd2Model("none");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written && writtenOld);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(model.vertices.size(), 41u * 5u);
  EXPECT_EQ(model.texCoords[1].s, 1.0f);
  EXPECT_FALSE(loadedOld);
  EXPECT_FALSE(loadedMissing);
  EXPECT_FALSE(model.LoadMd2Model(nullptr));

  model.FreeMd2Model();
  EXPECT_TRUE(model.vertices.empty());
}
