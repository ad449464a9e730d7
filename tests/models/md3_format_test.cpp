// The .md3, .skin, shader list and animation.cfg readers on files the writer makes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/image/image_name.h"
#include "engine/model/md3_format.h"
#include "engine/model/md3_loader.h"
#include "engine/model/skin_image.h"
#include "tests/models/model_fixtures.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/md3_writer.h"

using models_test::Messages;
using models_test::ModelFilesTest;

namespace {

// Field offsets inside the header and a surface header.
constexpr size_t kNumFrames = 76, kNumTags = 80, kNumSurfaces = 84;
// Offsets inside one surface header, counted from the surface's own start: the tests add them to
// the surface position. The block offsets from kSurfOfsTriangles on are relative to that start as
// well. kSurfOfsEnd holds the byte count to the next surface, so the first surface's start plus
// that value gives the second one.
constexpr size_t kSurfFrames = 72, kSurfShaders = 76, kSurfVerts = 80, kSurfTriangles = 84, kSurfOfsTriangles = 88,
                 kSurfOfsShaders = 92, kSurfOfsSt = 96, kSurfOfsXyz = 100, kSurfOfsEnd = 104;

// memcpy avoids an unaligned int32 load and reads in host byte order. Nothing here checks bounds,
// so the offset must leave four bytes inside the vector.
int32_t GetInt32(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v;
  memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// The axes rows come back as the part's rotation rows: row 0 (0, 1, 0) gives rotation[0][1] == 1
// and row 1 (-1, 0, 0) gives rotation[1][0] == -1. The tests check exactly those two entries.
tools::Md3WriteTag Tag(const char* name, float x, float y, float z) {
  tools::Md3WriteTag tag;
  tag.name = name;
  tag.origin = {x, y, z};
  tag.axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  return tag;
}

// Two frames, two tags, two surfaces.
tools::Md3WriteModel SmallModel() {
  // The body surface has four vertices and two triangles, and the cap has three vertices and one
  // triangle. Both carry two frames to match numFrames, because a surface whose frame count
  // differs from the header's is refused.
  tools::Md3WriteModel model;
  model.name = "fixture";
  model.numFrames = 2;
  // The outer list is per frame and the inner list is per tag. Records are stored frame-major, so
  // record 3 is frame 1, tag 1 (tag_head at 10, 11, 12).
  model.tags = {{Tag("tag_torso", 1, 2, 3), Tag("tag_head", 4, 5, 6)},
                {Tag("tag_torso", 7, 8, 9), Tag("tag_head", 10, 11, 12)}};
  tools::Md3WriteSurface body;
  body.name = "s_body";
  body.shaders = {"models/body"};
  // The first triangle uses vertices 1..3, which lie in the z = 0 plane in frame 0, and the second
  // brings in vertex 0 at z = 0.5. The normal tests depend on this split.
  body.triangles = {{1, 2, 3}, {0, 1, 2}};
  body.st = {{0.25f, 0.75f}, {0, 0}, {1, 0}, {0, 1}};
  // Vertex 0 of frame 0 at (1, -2, 0.5) is stored as (64, -128, 32) in 1/64 units. In frame 1 it
  // moves to x = 2, so its stored x is 128.
  body.frames = {{{1, -2, 0.5f}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, -2, 0.5f}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}};
  tools::Md3WriteSurface cap;
  cap.name = "s_cap";
  cap.shaders = {"models/cap", "models/cap2"};
  cap.triangles = {{0, 1, 2}};
  cap.st = {{0, 0}, {1, 0}, {0, 1}};
  cap.frames = {{{0, 0, 5}, {0, 1, 5}, {1, 0, 5}}, {{0, 0, 6}, {0, 1, 6}, {1, 0, 6}}};
  cap.frames[1][2] = {1, 0, 6};
  model.surfaces = {body, cap};
  return model;
}

// Checks what a refused import must leave: no meshes, tags or links, and all three counts back at
// zero.
void ExpectEmpty(const Md3Part& part) {
  EXPECT_TRUE(part.meshes.empty());
  EXPECT_TRUE(part.tags.empty());
  EXPECT_TRUE(part.links.empty());
  EXPECT_EQ(part.objectCount, 0);
  EXPECT_EQ(part.tagCount, 0);
  EXPECT_EQ(part.frameCount, 0);
}

}  // namespace

class Md3ReaderTest : public ModelFilesTest {
protected:
  // EXPECT rather than ASSERT, so a failed write is reported and the caller still gets the path.
  // The read that follows then fails visibly.
  std::string Write(const std::vector<uint8_t>& bytes, const char* name = "model.md3") {
    const std::string path = folder_.File(name);
    EXPECT_TRUE(tools::WriteBytes(path, bytes));
    return path;
  }
};

// The records as the file stores them, before any model is made of them: every frame and
// shader record (a part keeps neither), texture coordinates unflipped, vertices in 1/64 units.
TEST_F(Md3ReaderTest, RecordsReadBackWhatTheWriterWrote) {
  const tools::Md3WriteModel model = SmallModel();
  std::vector<uint8_t> bytes = tools::BuildMd3(model);
  Md3File file;
  // ReadMd3File only fills the raw records; converting them into a part is ImportMd3's job.
  const Md3ReadResult read = ReadMd3File(Write(bytes).c_str(), file);
  // On failure, reason carries the reader's text into the test output.
  ASSERT_EQ(read.status, Md3ReadStatus::kRead) << read.reason;
  EXPECT_EQ(std::string(file.header.name), "fixture");
  EXPECT_EQ(file.header.numSurfaces, 2);

  ASSERT_EQ(file.frames.size(), 2u);
  const Md3FrameRecord& second = file.frames[1];
  // Frame names come from the writer, which numbers them frame0, frame1 and so on.
  EXPECT_EQ(second.name, "frame1");
  EXPECT_EQ(second.mins[1], -2.0f);
  EXPECT_EQ(second.maxs[0], 2.0f);
  // The frame bounds span both surfaces. x = 2 comes from the body's frame 1 and z = 6 from the
  // cap's frame 1.
  EXPECT_EQ(second.maxs[2], 6.0f);
  EXPECT_EQ(second.radius, 6.0f);

  ASSERT_EQ(file.tags.size(), 4u);
  EXPECT_EQ(file.tags[3].name, "tag_head");  // frame-major: frame 1, tag 1
  EXPECT_EQ(file.tags[3].origin[0], 10.0f);
  EXPECT_EQ(file.tags[3].axes[1][0], -1.0f);

  ASSERT_EQ(file.surfaces.size(), 2u);
  const Md3SurfaceRecord& body = file.surfaces[0];
  EXPECT_EQ(body.name, "s_body");
  EXPECT_EQ(body.header.numVerts, 4);
  ASSERT_EQ(body.triangles.size(), 2u);
  EXPECT_EQ(body.triangles[0].vertices[0], 1);
  EXPECT_EQ(body.triangles[1].vertices[2], 2);
  ASSERT_EQ(body.texCoords.size(), 4u);
  EXPECT_EQ(body.texCoords[0].s, 0.25f);
  EXPECT_EQ(body.texCoords[0].t, 0.75f);
  ASSERT_EQ(body.vertices.size(), 8u);
  // The raw record keeps the int16 values: 1 * 64 = 64, -2 * 64 = -128, 0.5 * 64 = 32.
  EXPECT_EQ(body.vertices[0].xyz[0], 64);
  EXPECT_EQ(body.vertices[0].xyz[1], -128);
  EXPECT_EQ(body.vertices[0].xyz[2], 32);
  // Vertices are frame-major with four per frame here, so index 4 is frame 1, vertex 0, whose x of
  // 2 is stored as 128.
  EXPECT_EQ(body.vertices[4].xyz[0], 128);  // frame 1, vertex 0
  EXPECT_EQ(body.vertices[4].normal, 0);
  const Md3SurfaceRecord& cap = file.surfaces[1];
  ASSERT_EQ(cap.shaders.size(), 2u);
  EXPECT_EQ(cap.shaders[0].name, "models/cap");
  EXPECT_EQ(cap.shaders[1].name, "models/cap2");
  EXPECT_EQ(cap.shaders[1].index, 1);

  // Shader records whose offset leaves the surface are read right after its header.
  const size_t capAt =
      static_cast<size_t>(tools::Md3FirstSurfaceOffset(model)) +
      static_cast<size_t>(GetInt32(bytes, static_cast<size_t>(tools::Md3FirstSurfaceOffset(model)) + kSurfOfsEnd));
  // capAt is the body's start plus its end offset, which is where the cap begins. The cap's shader
  // offset is then sent far past the file.
  tools::PutInt32(bytes, capAt + kSurfOfsShaders, 0x7fffff00);
  // ReadMd3 parses bytes already in memory, without going through a file. The same Md3File is
  // refilled here.
  ASSERT_EQ(ReadMd3(bytes, file).status, Md3ReadStatus::kRead);
  ASSERT_EQ(file.surfaces[1].shaders.size(), 2u);
  EXPECT_EQ(file.surfaces[1].shaders[1].name, "models/cap2");

  // A file refused part way leaves no records behind, whatever was read before the fault.
  bytes.resize(bytes.size() - 1);
  // Dropping the last byte makes a file the reader refuses. The earlier successful read filled
  // `file`, so the empty checks below prove the refusal clears it.
  const Md3ReadResult damaged = ReadMd3(bytes, file);
  EXPECT_EQ(damaged.status, Md3ReadStatus::kDamaged);
  EXPECT_NE(damaged.reason, nullptr);
  EXPECT_TRUE(file.frames.empty());
  EXPECT_TRUE(file.tags.empty());
  EXPECT_TRUE(file.surfaces.empty());
}

TEST_F(Md3ReaderTest, DecodesFramesTagsAndSurfaces) {
  const std::string path = Write(tools::BuildMd3(SmallModel()));
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str()));
  // Messages() collects what the loader logged, so an empty list means the import raised no
  // warning.
  EXPECT_TRUE(Messages().empty());

  EXPECT_EQ(part.frameCount, 2);
  EXPECT_EQ(part.tagCount, 2);
  ASSERT_EQ(part.tags.size(), 4u);
  ASSERT_EQ(part.links.size(), 2u);
  // One link slot per tag. A fresh import leaves each slot null until another part is attached.
  EXPECT_EQ(part.links[0], nullptr);
  EXPECT_STREQ(part.tags[0].name, "tag_torso");
  EXPECT_STREQ(part.tags[3].name, "tag_head");
  EXPECT_EQ(part.tags[3].origin.x, 10.0f);  // frame-major: frame 1, tag 1
  EXPECT_EQ(part.tags[2].origin.z, 9.0f);
  // rotation[0] is the first axis row of the tag, here (0, 1, 0).
  EXPECT_EQ(part.tags[0].rotation[0][1], 1.0f);
  EXPECT_EQ(part.tags[0].rotation[1][0], -1.0f);

  ASSERT_EQ(part.objectCount, 2);
  ASSERT_EQ(part.meshes.size(), 2u);
  const Md3Mesh& body = part.meshes[0];
  EXPECT_EQ(body.name, "s_body");
  EXPECT_EQ(body.vertexCount, 4);
  EXPECT_EQ(body.texVertexCount, 4);
  EXPECT_EQ(body.faceCount, 2);
  // No skin or shader list has been loaded yet, so no mesh has a material.
  EXPECT_FALSE(body.hasTexture);
  ASSERT_EQ(body.vertices.size(), 8u);
  // Stored as (64, -128, 32) in 1/64 units.
  EXPECT_EQ(body.vertices[0].x, 1.0f);
  EXPECT_EQ(body.vertices[0].y, -2.0f);
  EXPECT_EQ(body.vertices[0].z, 0.5f);
  EXPECT_EQ(body.vertices[4].x, 2.0f);  // frame 1, vertex 0
  EXPECT_EQ(body.texCoords[0].u, 0.25f);
  // The import flips the texture coordinate's t: a stored 0.75 becomes v = -0.75.
  EXPECT_EQ(body.texCoords[0].v, -0.75f);
  // Face 0 is triangle {1, 2, 3}. Each face uses the same index for its vertex and its texture
  // coordinate.
  EXPECT_EQ(body.faces[0].vertIndex[0], 1);
  EXPECT_EQ(body.faces[0].vertIndex[2], 3);
  EXPECT_EQ(body.faces[0].coordIndex[2], 3);
  EXPECT_EQ(part.meshes[1].name, "s_cap");
  // The cap has three vertices per frame, so index 3 is frame 1, vertex 0, with z = 6.
  EXPECT_EQ(part.meshes[1].vertices[3].z, 6.0f);
}

TEST_F(Md3ReaderTest, NormalsComeFromFrameZeroFaces) {
  std::vector<uint8_t> bytes = tools::BuildMd3(SmallModel());
  const std::string path = Write(bytes);
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str()));
  const Md3Mesh& body = part.meshes[0];
  // There is one normal per vertex of a frame (four), not one per stored frame vertex (eight).
  ASSERT_EQ(body.normals.size(), 4u);
  // Vertices 1..3 lie on faces in the z = 0 plane wound so that the stored normal is +z;
  // vertex 0 (z = 0.5) tilts the second face.
  for (int i = 1; i < 4; ++i) {
    const Vec3 n = body.normals[i];
    // Only vertices 1..3 are tested for unit length; vertex 0 is skipped.
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
  }
  // Vertex 3 sits only on face {1, 2, 3}: (0,0,0), (1,0,0), (0,1,0). The cross product of (1,0,0)
  // and (0,1,0) is exactly +z.
  EXPECT_NEAR(body.normals[3].z, 1.0f, 1e-6f);  // only on face {1, 2, 3}

  // A vertex that no face uses gets a fixed normal instead of 0 / 0.
  tools::Md3WriteModel model = SmallModel();
  // The cap gains a fourth vertex with a texture coordinate and a position in both frames. No
  // triangle names it, so no face adds to its normal.
  model.surfaces[1].st.push_back({0, 0});
  model.surfaces[1].frames[0].push_back({3, 3, 3});
  model.surfaces[1].frames[1].push_back({3, 3, 3});
  const std::string unusedPath = Write(tools::BuildMd3(model), "unused.md3");
  Md3Part withUnused;
  ASSERT_TRUE(loader.ImportMd3(withUnused, unusedPath.c_str()));
  // Index 3 is that unused vertex. The import gives it (0, 0, -1) rather than normalising a zero
  // sum.
  const Vec3 fixed = withUnused.meshes[1].normals[3];
  EXPECT_EQ(fixed.x, 0.0f);
  EXPECT_EQ(fixed.y, 0.0f);
  EXPECT_EQ(fixed.z, -1.0f);
}

TEST_F(Md3ReaderTest, DemoBoxNormalsReachGlPointingOutward) {
  const std::string path = Write(tools::BuildMd3(tools::MakeCharacterHead()));
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str()));
  const Md3Mesh& head = part.meshes[0];
  ASSERT_EQ(head.vertexCount, 8);
  for (int i = 0; i < 8; ++i) {
    const Vec3 v = head.vertices[i];
    // The test negates each stored normal to get the one it treats as drawn.
    const Vec3 drawn(-head.normals[i].x, -head.normals[i].y, -head.normals[i].z);
    // The dot product with the vector from (0, 0, 5) to the corner must be positive, meaning the
    // drawn normal points away from that point.
    const float outward = drawn.x * v.x + drawn.y * v.y + drawn.z * (v.z - 5.0f);
    EXPECT_GT(outward, 0.0f) << "corner " << i;
  }
}

TEST_F(Md3ReaderTest, OffsetsAreHonoured) {
  const tools::Md3WriteModel model = SmallModel();
  std::vector<uint8_t> bytes = tools::BuildMd3(model);
  const size_t surface = static_cast<size_t>(tools::Md3FirstSurfaceOffset(model));
  // Garbage shader offset: the records are read after the header anyway.
  tools::PutInt32(bytes, surface + kSurfOfsShaders, 0x7fffff00);
  // Sixteen foreign bytes before the vertex block: vertices and the next surface move.
  const int32_t xyz = GetInt32(bytes, surface + kSurfOfsXyz);
  // Sixteen 0xEE bytes are inserted where the first surface's vertex block starts. Both the vertex
  // offset and the end offset move by 16, so the block and the cap surface are still found.
  bytes.insert(bytes.begin() + surface + xyz, 16, 0xEE);
  tools::PutInt32(bytes, surface + kSurfOfsXyz, xyz + 16);
  tools::PutInt32(bytes, surface + kSurfOfsEnd, GetInt32(bytes, surface + kSurfOfsEnd) + 16);
  // Triangles and texture coordinates swap places.
  const int32_t tri = GetInt32(bytes, surface + kSurfOfsTriangles);
  const int32_t st = GetInt32(bytes, surface + kSurfOfsSt);
  // The triangle block is 2 triangles × 12 bytes = 24. The texture block is 4 coordinates × 8
  // bytes = 32.
  std::vector<uint8_t> triangles(bytes.begin() + surface + tri, bytes.begin() + surface + tri + 24);
  std::vector<uint8_t> coords(bytes.begin() + surface + st, bytes.begin() + surface + st + 32);
  // Writing the 32 coordinate bytes at tri and the 24 triangle bytes at tri + 32 covers the same
  // 56 bytes only if the writer puts the texture block right after the triangles.
  std::copy(coords.begin(), coords.end(), bytes.begin() + surface + tri);
  std::copy(triangles.begin(), triangles.end(), bytes.begin() + surface + tri + 32);
  tools::PutInt32(bytes, surface + kSurfOfsSt, tri);
  tools::PutInt32(bytes, surface + kSurfOfsTriangles, tri + 32);

  const std::string path = Write(bytes);
  Md3Loader loader;
  Md3Part part;
  // OnlyErrorText shows the logged error if the swapped layout is refused.
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str())) << OnlyErrorText();
  ASSERT_EQ(part.meshes.size(), 2u);
  EXPECT_EQ(part.meshes[0].vertices[0].y, -2.0f);
  EXPECT_EQ(part.meshes[0].texCoords[0].u, 0.25f);
  // Face 1 is triangle {0, 1, 2}, so this reads from the moved triangle block, not from the bytes
  // at the old place.
  EXPECT_EQ(part.meshes[0].faces[1].vertIndex[2], 2);
  EXPECT_EQ(part.meshes[1].name, "s_cap");
  EXPECT_EQ(part.meshes[1].vertices[0].z, 5.0f);
}

TEST_F(Md3ReaderTest, WrongIdentOrVersionIsRefusedWithItsText) {
  const std::vector<uint8_t> good = tools::BuildMd3(SmallModel());
  struct Case {
    const char* ident;
    int32_t version;
  };
  // A wrong version (16, 14) and a wrong ident (IDP2, lowercase idp3) each produce the same
  // "Version not 15" message.
  for (const Case& c : {Case{"IDP3", 16}, Case{"IDP3", 14}, Case{"IDP2", 15}, Case{"idp3", 15}}) {
    std::vector<uint8_t> bytes = good;
    memcpy(bytes.data(), c.ident, 4);
    tools::PutInt32(bytes, 4, c.version);
    const std::string path = Write(bytes);
    Messages().clear();
    Md3Loader loader;
    Md3Part part;
    EXPECT_FALSE(loader.ImportMd3(part, path.c_str()));
    EXPECT_EQ(OnlyErrorText(), "Invalid file format (Version not 15): " + path + "!");
    ExpectEmpty(part);
  }
  // Too short to hold an ident and a version.
  const std::string shortPath = Write({'I', 'D', 'P'});
  Messages().clear();
  Md3Loader loader;
  Md3Part part;
  EXPECT_FALSE(loader.ImportMd3(part, shortPath.c_str()));
  EXPECT_EQ(OnlyErrorText(), "Invalid file format (Version not 15): " + shortPath + "!");

  Messages().clear();
  const std::string missing = folder_.File("missing.md3");
  // A missing file is reported differently from a bad format.
  EXPECT_FALSE(loader.ImportMd3(part, missing.c_str()));
  EXPECT_EQ(OnlyErrorText(), "Unable to find the file: " + missing + "!");
}

// The fallback image of a mesh is its first shader record where the surface's offset says it
// is; an offset outside the surface leaves the record right after the header.
TEST_F(Md3ReaderTest, TheSurfaceShaderIsReadAtItsOffset) {
  const tools::Md3WriteModel model = SmallModel();
  std::vector<uint8_t> bytes = tools::BuildMd3(model);
  const size_t body = static_cast<size_t>(tools::Md3FirstSurfaceOffset(model));
  const size_t cap = body + static_cast<size_t>(GetInt32(bytes, body + kSurfOfsEnd));
  // The body's shader offset points far past the file, so its first record is read right after the
  // header.
  tools::PutInt32(bytes, body + kSurfOfsShaders, 0x7fffff00);
  // Adding 68 moves the cap's offset past its first shader record onto the second one. The writer
  // places these records 68 bytes apart.
  tools::PutInt32(bytes, cap + kSurfOfsShaders, GetInt32(bytes, cap + kSurfOfsShaders) + 68);  // the second record

  const std::string path = Write(bytes);
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str())) << OnlyErrorText();
  ASSERT_EQ(part.meshes.size(), 2u);
  EXPECT_EQ(part.meshes[0].shaderName, "models/body");
  EXPECT_EQ(part.meshes[1].shaderName, "models/cap2");
}

TEST_F(Md3ReaderTest, DamagedFilesAreRefusedWhole) {
  const tools::Md3WriteModel model = SmallModel();
  const std::vector<uint8_t> good = tools::BuildMd3(model);
  const size_t s = static_cast<size_t>(tools::Md3FirstSurfaceOffset(model));
  // The offset of the first triangle record, counted from the surface start. The index cases below
  // write to it.
  const int32_t firstTriangle = GetInt32(good, s + kSurfOfsTriangles);
  struct Case {
    const char* what;
    size_t offset;  // SIZE_MAX: truncate to `value` bytes instead
    int32_t value;
  };
  const Case cases[] = {
      {"negative frames", kNumFrames, -1},
      {"no frames", kNumFrames, 0},
      {"huge frames", kNumFrames, INT32_MAX},
      {"negative tags", kNumTags, -2},
      {"huge tags", kNumTags, INT32_MAX},
      {"negative surfaces", kNumSurfaces, -1},
      {"more surfaces than stored", kNumSurfaces, 3},
      {"huge surfaces", kNumSurfaces, INT32_MAX},
      {"surface frames differ", s + kSurfFrames, 1},
      {"negative surface frames", s + kSurfFrames, -2},
      {"negative shaders", s + kSurfShaders, -1},
      {"huge shaders", s + kSurfShaders, INT32_MAX},
      {"negative vertices", s + kSurfVerts, -1},
      {"huge vertices", s + kSurfVerts, INT32_MAX},
      {"negative triangles", s + kSurfTriangles, -1},
      {"huge triangles", s + kSurfTriangles, 0x10000000},
      {"triangles before the file", s + kSurfOfsTriangles, -static_cast<int32_t>(s) - 4},
      {"triangles far past the end", s + kSurfOfsTriangles, INT32_MAX},
      {"texture coordinates past the end", s + kSurfOfsSt, static_cast<int32_t>(good.size())},
      {"texture coordinates before the surface start", s + kSurfOfsSt, INT32_MIN},
      {"vertices past the end", s + kSurfOfsXyz, static_cast<int32_t>(good.size() - s - 8)},
      // Blocks inside the file but outside their surface: surfaces could then share one block
      // and a small file make us allocate without bound.
      {"vertices in the next surface", s + kSurfOfsXyz, GetInt32(good, s + kSurfOfsEnd)},
      {"texture coordinates before the surface", s + kSurfOfsSt, -32},
      {"surface end inside its header", s + kSurfOfsEnd, 100},
      {"zero surface end", s + kSurfOfsEnd, 0},
      {"negative surface end", s + kSurfOfsEnd, -108},
      {"surface end past the file", s + kSurfOfsEnd, static_cast<int32_t>(good.size())},
      {"triangle index at the vertex count", s + firstTriangle, 4},
      {"negative triangle index", s + firstTriangle + 8, -1},
      {"huge triangle index", s + firstTriangle + 4, INT32_MAX},
      {"truncated header", SIZE_MAX, 60},
      {"truncated after header", SIZE_MAX, 108},
      {"truncated in tags", SIZE_MAX, 108 + 2 * 56 + 100},
      {"truncated in first surface header", SIZE_MAX, static_cast<int32_t>(s + 50)},
      {"truncated by one byte", SIZE_MAX, static_cast<int32_t>(good.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    if (c.offset == SIZE_MAX) bytes.resize(static_cast<size_t>(c.value));
    else tools::PutInt32(bytes, c.offset, c.value);
    const std::string path = Write(bytes);
    Messages().clear();
    Md3Loader loader;
    Md3Part part;
    // A non-zero count before the import shows that refusal resets what the part held, and not
    // only what this read added.
    part.objectCount = 5;  // whatever the part held is gone afterwards
    EXPECT_FALSE(loader.ImportMd3(part, path.c_str()));
    ExpectEmpty(part);
    const std::string text = OnlyErrorText();
    // rfind with position 0 is true only when the text begins with this prefix.
    EXPECT_EQ(text.rfind("Damaged model file (", 0), 0u) << text;
    // The message must name the path, followed directly by "!".
    EXPECT_NE(text.find(path + "!"), std::string::npos) << text;
  }
}

TEST_F(Md3ReaderTest, NamesWithoutTerminatorAreBounded) {
  const tools::Md3WriteModel model = SmallModel();
  std::vector<uint8_t> bytes = tools::BuildMd3(model);
  // Tags start after the 108-byte header and the two 56-byte frame records.
  const size_t firstTag = 108 + 2 * 56;
  const size_t surface = static_cast<size_t>(tools::Md3FirstSurfaceOffset(model));
  // All 64 bytes of the first tag's name are filled with no terminator. The tag keeps 63 of them,
  // which leaves room for its own terminator.
  std::fill(bytes.begin() + firstTag, bytes.begin() + firstTag + 64, 'T');
  // A surface's 64-byte name starts 4 bytes into its header. The mesh's std::string name keeps all
  // 64 characters.
  std::fill(bytes.begin() + surface + 4, bytes.begin() + surface + 68, 'S');
  const std::string path = Write(bytes);
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(loader.ImportMd3(part, path.c_str()));
  EXPECT_EQ(std::string(part.tags[0].name), std::string(63, 'T'));
  EXPECT_EQ(part.meshes[0].name, std::string(64, 'S'));
  // The tag's origin still reads 1, so the unterminated name did not spill into the next field.
  EXPECT_EQ(part.tags[0].origin.x, 1.0f);
}

class SkinTest : public ModelFilesTest {
protected:
  // A part with the given mesh names (no geometry needed for skins).
  static Md3Part PartWithMeshes(std::initializer_list<const char*> names) {
    Md3Part part;
    for (const char* name : names) {
      Md3Mesh mesh;
      mesh.name = name;
      part.meshes.push_back(mesh);
    }
    return part;
  }
  std::string WriteText(const std::string& text, const char* name = "part.skin") {
    const std::string path = folder_.File(name);
    EXPECT_TRUE(tools::WriteText(path, text));
    return path;
  }
};

TEST_F(SkinTest, LinesNameTheTexturesOfTheMeshesTheyContain) {
  // The mesh named "unnamed" appears on no line and must end up without a texture.
  Md3Part part = PartWithMeshes({"u_torso", "u_arms", "h_head", "unnamed"});
  const std::string path = WriteText(
      "tag_head,\r\n"
      "u_torso,models/players/gork/upper.tga \t\r\n"
      "U_ARMS,models/other.tga\n"                 // letter case differs: no match
      "u_arms,models\\players\\gork\\arms.tga\n"  // backslashes separate folders too
      "h_head,head.tga\n"                         // no '/': the whole line
      "u_arms,models/second.tga\n"                // a second line for a mesh: the last one wins
      "/h_head.tga\n"                             // a '/' at position 0 does not count
      "u_torso h_head,models/both.tga\n");        // two meshes on one line
  Md3Loader loader;
  ASSERT_TRUE(loader.LoadSkin(&part, path.c_str()));
  EXPECT_TRUE(Messages().empty());

  std::vector<std::string> files;
  for (const Md3Material& m : part.materials) files.push_back(m.file);
  // Each line adds one material for every mesh it names, in mesh order. That gives seven,
  // including both.tga twice: once for u_torso and once for h_head.
  const std::vector<std::string> expected = {"upper.tga",   "arms.tga", "h_head,head.tga", "second.tga",
                                             "/h_head.tga", "both.tga", "both.tga"};
  EXPECT_EQ(files, expected);
  EXPECT_EQ(part.materialCount, 7);
  // Each material gets a uTile of 1.
  for (const Md3Material& m : part.materials) EXPECT_EQ(m.uTile, 1.0f);
  EXPECT_TRUE(part.meshes[0].hasTexture);
  // A mesh keeps the id of the last material added for it. u_torso is 5 (the first both.tga),
  // u_arms is 3 (second.tga) and h_head is 6.
  EXPECT_EQ(part.meshes[0].materialId, 5);
  EXPECT_EQ(part.meshes[1].materialId, 3);
  EXPECT_EQ(part.meshes[2].materialId, 6);
  EXPECT_FALSE(part.meshes[3].hasTexture);
}

TEST_F(SkinTest, MissingSkinAndShaderList) {
  Md3Part part = PartWithMeshes({"a"});
  Md3Loader loader;
  // A missing file logs one line and returns false.
  EXPECT_FALSE(loader.LoadSkin(&part, folder_.File("none.skin").c_str()));
  EXPECT_EQ(OnlyErrorText(), "Unable to load skin!");
  Messages().clear();
  EXPECT_FALSE(loader.LoadShaderList(&part, folder_.File("none.txt").c_str()));
  EXPECT_EQ(OnlyErrorText(), "Unable to load shader!");
  Messages().clear();
  // Null arguments return false without logging anything.
  EXPECT_FALSE(loader.LoadSkin(nullptr, "x"));
  EXPECT_FALSE(loader.LoadShaderList(&part, nullptr));
  EXPECT_TRUE(Messages().empty());
  // None of the failed calls added a material to the part.
  EXPECT_TRUE(part.materials.empty());
}

TEST_F(SkinTest, ShaderListGivesLineKToMeshK) {
  Md3Part part = PartWithMeshes({"a", "b"});
  // The first line ends in CRLF. The material name below must not keep the carriage return.
  const std::string path = WriteText("textures/one.tga\r\ntextures/two.tga\ntextures/extra.tga\n", "list.txt");
  Md3Loader loader;
  ASSERT_TRUE(loader.LoadShaderList(&part, path.c_str()));
  // Line k goes to mesh k. A third line with only two meshes adds nothing.
  ASSERT_EQ(part.materials.size(), 2u);  // the line beyond the meshes is ignored
  EXPECT_EQ(part.materials[0].file, "textures/one.tga");
  EXPECT_EQ(part.materials[1].file, "textures/two.tga");
  EXPECT_EQ(part.meshes[1].materialId, 1);
  EXPECT_TRUE(part.meshes[1].hasTexture);
}

// Skins as real characters come: "mesh,image" with spaces, CRLF, tag lines without an image,
// blank lines, comments, trailing commas, names in another letter case, and damaged lines.
TEST_F(SkinTest, RealAndDamagedLinesAsATable) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<const char*> meshes;
    // nullptr means only that some texture must be set, and the image is not compared. "" means
    // the mesh must stay untextured.
    std::vector<const char*> images;  // per mesh: the image of its material, "" for none
  };
  // The length 24 keeps the embedded NUL; a plain C-string literal would stop at it.
  const std::string nul("u_torso,models/a\0b.tga\n", 24);
  const Case cases[] = {
      {"plain", "u_torso,models/players/x/upper.tga\n", {"u_torso"}, {"models/players/x/upper.tga"}},
      {"spaces, CRLF and trailing commas",
       "  u_torso ,  models/players/x/upper.tga , ,\r\n",
       {"u_torso"},
       {"models/players/x/upper.tga"}},
      {"tag lines and a mesh without an image", "tag_torso,\r\ntag_head,\r\nu_torso,\r\n", {"u_torso"}, {""}},
      {"blank lines and comments",
       "\r\n\n   \n// u_torso,models/comment.tga\n  //u_torso\nu_torso,models/a.tga\n\n",
       {"u_torso"},
       {"models/a.tga"}},
      {"letter case differs",
       "body,models/players/x/body.tga\r\nHEAD,models/players/x/head.tga\r\n",
       {"Body", "head"},
       {"models/players/x/body.tga", "models/players/x/head.tga"}},
      {"the exact name first",
       "body,models/lower.tga\nBody,models/exact.tga\nBODY,models/upper.tga\n",
       {"Body"},
       {"models/exact.tga"}},
      {"the last of several case-free lines", "U_TORSO,x/one.tga\nu_Torso,x/two.tga\n", {"u_torso"}, {"x/two.tga"}},
      {"backslashes", "u_torso,models\\players\\x\\upper.tga\n", {"u_torso"}, {"models/players/x/upper.tga"}},
      {"only commas", ",,,,\n,\n", {"u_torso", ""}, {"", ""}},
      {"no line end at the end", "u_torso,a/b.tga", {"u_torso"}, {"a/b.tga"}},
      {"a NUL inside a line", nul, {"u_torso"}, {nullptr}},
      {"binary noise", std::string("\xff\xfe\x01,\x80\x81\r\r\n\x7f", 10), {"u_torso"}, {""}},
      {"a very long line", "u_torso," + std::string(100000, 'a') + ".tga\n", {"u_torso"}, {nullptr}},
      {"a mesh name longer than the line", "u\n", {"u_torso_and_more"}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Md3Part part;
    for (const char* name : c.meshes) {
      Md3Mesh mesh;
      mesh.name = name;
      part.meshes.push_back(mesh);
    }
    Md3Loader loader;
    ASSERT_TRUE(loader.LoadSkin(&part, WriteText(c.text).c_str()));
    EXPECT_TRUE(Messages().empty());
    // materialCount must always match the vector, even when damaged text added nothing.
    EXPECT_EQ(part.materialCount, static_cast<int32_t>(part.materials.size()));
    for (size_t k = 0; k < part.meshes.size(); ++k) {
      const Md3Mesh& mesh = part.meshes[k];
      if (c.images[k] == nullptr) {
        EXPECT_TRUE(mesh.hasTexture) << mesh.name;
        continue;
      }
      const std::string expected = c.images[k];
      EXPECT_EQ(mesh.hasTexture, !expected.empty()) << mesh.name;
      if (!mesh.hasTexture) continue;
      ASSERT_LT(static_cast<size_t>(mesh.materialId), part.materials.size());
      // image is compared here, which holds the path with backslashes turned into '/'.
      EXPECT_EQ(part.materials[mesh.materialId].image, expected) << mesh.name;
    }
  }
}

TEST_F(SkinTest, AMeshNoSkinNamesShowsItsSurfaceShader) {
  tools::Md3WriteModel model = SmallModel();
  model.surfaces[0].shaders = {"models\\players\\x\\body.tga"};
  // With no shader record, the cap's shaderName stays empty.
  model.surfaces[1].shaders = {};  // no record: stays without a texture
  tools::Md3WriteSurface named = model.surfaces[0];
  named.name = "s_named";
  named.shaders = {"models/players/x/unused"};
  tools::Md3WriteSurface blank = model.surfaces[0];
  blank.name = "s_blank";
  blank.shaders = {"   "};
  model.surfaces.push_back(named);
  model.surfaces.push_back(blank);
  Md3Loader loader;
  Md3Part part;
  ASSERT_TRUE(tools::WriteBytes(folder_.File("model.md3"), tools::BuildMd3(model)));
  ASSERT_TRUE(loader.ImportMd3(part, folder_.File("model.md3").c_str()));
  // shaderName keeps the record exactly as stored, backslashes included.
  EXPECT_EQ(part.meshes[0].shaderName, "models\\players\\x\\body.tga");
  EXPECT_EQ(part.meshes[1].shaderName, "");
  ASSERT_TRUE(loader.LoadSkin(&part, WriteText("s_named,models/players/x/named.tga\n").c_str()));
  // UseSurfaceShaders gives a material from its own shaderName to each mesh the skin left
  // untextured.
  UseSurfaceShaders(part);

  ASSERT_TRUE(part.meshes[0].hasTexture);
  EXPECT_EQ(part.materials[part.meshes[0].materialId].image, "models/players/x/body.tga");
  // image is the path with '/' separators, and file is the part after the last one.
  EXPECT_EQ(part.materials[part.meshes[0].materialId].file, "body.tga");
  EXPECT_FALSE(part.meshes[1].hasTexture);
  // s_named has its own shader record, but the skin line for it was loaded first and is kept.
  EXPECT_EQ(part.materials[part.meshes[2].materialId].image, "models/players/x/named.tga");  // the skin wins
  // A shader name of only spaces gives no material.
  EXPECT_FALSE(part.meshes[3].hasTexture);
  // Two materials: the skin's line for s_named and body.tga from the first surface.
  EXPECT_EQ(part.materials.size(), 2u);
}

TEST_F(SkinTest, ImagesThatWouldLeaveBaseAreRefusedWithALogLine) {
  TempFolder work(true, {"base"});
  // The log file is opened so that refusals can be checked in its text afterwards.
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  struct Case {
    const char* image;
    bool refused;
  };
  const Case cases[] = {
      {"../secret.tga", true},
      {"models/../../secret.tga", true},
      {"models/x/../../../etc/passwd", true},
      {"/etc/passwd", true},
      {"\\\\server\\share\\x.tga", true},
      {"C:/games/base/x.tga", true},
      {"..", true},
      {"models/a/../b/skin.tga", false},
      {"./models/x/skin.tga", false},
      {"skin.tga", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    // The cases test relative climbing past the root, absolute, UNC and drive paths. A '..' that
    // stays inside its folder is accepted.
    EXPECT_EQ(StaysInsideBase(c.image), !c.refused);
    const std::string found = FindSkinImage(c.image, "base/models/hero");
    if (c.refused) EXPECT_EQ(found, "");
    else EXPECT_EQ(found.compare(0, 17, "base/models/hero/"), 0) << found;
  }
  gEngineLog.CloseEngineLog();
  const std::string log = ReadText("base/engine.log");
  EXPECT_NE(log.find("Skin image outside base/ refused: ../secret.tga"), std::string::npos) << log;
  EXPECT_NE(log.find("refused: /etc/passwd"), std::string::npos) << log;
  // Accepted paths must not write a refusal line.
  EXPECT_EQ(log.find("refused: models/a/../b/skin.tga"), std::string::npos) << log;
}

class AnimationConfigTest : public SkinTest {
protected:
  bool Load(const std::string& text) {
    // Both parts are reset, because Load is called several times within one test.
    upper = Md3Part();
    lower = Md3Part();
    return LoadAnimationConfig(upper, lower, WriteText(text, "animation.cfg").c_str());
  }
  static std::vector<std::string> Names(const Md3Part& part) {
    std::vector<std::string> names;
    for (const Md3Animation& a : part.animations) names.push_back(a.name);
    return names;
  }
  Md3Part upper, lower;
};

TEST_F(AnimationConfigTest, RoutesRecordsAndShiftsTheLegs) {
  ASSERT_TRUE(Load(tools::CharacterAnimationConfig()));
  // BOTH records go to both parts, TORSO records to upper only and LEGS records to lower only.
  EXPECT_EQ(upper.animationCount, 13);  // 6 BOTH + 7 TORSO
  EXPECT_EQ(lower.animationCount, 18);  // 6 BOTH + 12 LEGS
  EXPECT_EQ(upper.animations[0].name, "BOTH_DEATH1");
  EXPECT_EQ(lower.animations[0].name, "BOTH_DEATH1");
  EXPECT_EQ(upper.animations[6].name, "TORSO_GESTURE");
  EXPECT_EQ(upper.animations[6].startFrame, 12);
  EXPECT_EQ(upper.animations[6].endFrame, 18);
  // LEGS_WALKCR is 34..40 in the file; the legs offset is 34 - 12 = 22.
  EXPECT_EQ(lower.animations[6].name, "LEGS_WALKCR");
  EXPECT_EQ(lower.animations[6].startFrame, 12);
  // endFrame is startFrame plus the frame count: 12 + 6 = 18.
  EXPECT_EQ(lower.animations[6].endFrame, 18);
  EXPECT_EQ(lower.animations[6].loopingFrames, 6);
  EXPECT_EQ(lower.animations[6].framesPerSecond, 15);
  EXPECT_EQ(lower.animations.back().name, "LEGS_TURN");
  // The last leg animation ends exactly at the writer's lower-body frame count.
  EXPECT_EQ(lower.animations.back().endFrame, tools::kCharacterLowerFrames);

  // Keyword and comment lines do not change the table; neither do CRLF line ends.
  std::string bare, crlf;
  for (const std::string& line : {std::string(tools::CharacterAnimationConfig())}) (void)line;
  const std::string full = tools::CharacterAnimationConfig();
  size_t start = 0;
  while (start < full.size()) {
    const size_t end = full.find('\n', start);
    const std::string line = full.substr(start, end - start);
    // bare keeps only the lines that start with a digit, the records. crlf keeps every line with
    // CRLF endings.
    if (!line.empty() && isdigit(static_cast<unsigned char>(line[0]))) bare += line + "\n";
    crlf += line + "\r\n";
    start = end + 1;
  }
  const std::vector<std::string> upperNames = Names(upper), lowerNames = Names(lower);
  // The legs offset is derived from the records, so an unchanged start here shows that dropping
  // non-record lines leaves it as it was.
  const int32_t walkStart = lower.animations[7].startFrame;
  for (const std::string& text : {bare, crlf}) {
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Names(upper), upperNames);
    EXPECT_EQ(Names(lower), lowerNames);
    EXPECT_EQ(lower.animations[7].startFrame, walkStart);
  }
}

TEST_F(AnimationConfigTest, NumbersInCommentsAreNeverRecords) {
  // The demo character's table, then the same file as tools write it: comments that carry
  // numbers after each record and on lines of their own, and a comment mark without a blank.
  ASSERT_TRUE(Load(tools::CharacterAnimationConfig()));
  const std::vector<std::string> upperNames = Names(upper), lowerNames = Names(lower);
  std::vector<int32_t> lowerStarts;
  for (const Md3Animation& a : lower.animations) lowerStarts.push_back(a.startFrame);
  ASSERT_EQ(lowerNames.size(), 18u);

  const std::string full = tools::CharacterAnimationConfig();
  std::string commented;
  size_t start = 0;
  int records = 0;
  while (start < full.size()) {
    const size_t end = full.find('\n', start);
    std::string line = full.substr(start, end - start);
    start = end == std::string::npos ? full.size() : end + 1;
    if (!line.empty() && isdigit(static_cast<unsigned char>(line[0]))) {
      // Odd-numbered records get trailing numbers in an unmarked comment. In even ones, the blank
      // after "//" is removed.
      if (++records % 2) {
        line += "  96 103 (frames)";
      } else {
        const size_t mark = line.find("// ");
        if (mark != std::string::npos) line.erase(mark + 2, 1);  // "//LEGS_WALK"
      }
      // Each record also gets a line of its own before it, a comment holding four numbers. A
      // tab-marked comment full of numbers follows it.
      commented += "// LEGS_WALKCR 96 103\n" + line + "\t// 7 8 9 10\n";
    } else {
      commented += line + "\n";
    }
  }
  ASSERT_TRUE(Load(commented));
  EXPECT_EQ(Names(upper), upperNames);
  EXPECT_EQ(Names(lower), lowerNames);
  std::vector<int32_t> starts;
  for (const Md3Animation& a : lower.animations) starts.push_back(a.startFrame);
  // If any number in a comment were taken as a record, the legs offset and every leg start would
  // change.
  EXPECT_EQ(starts, lowerStarts) << "the legs offset comes from the same records";
}

TEST_F(AnimationConfigTest, SubstringRules) {
  ASSERT_TRUE(
      Load("0 5 0 10 // TORSO_BOTH_X\n"  // BOTH anywhere wins
           "5 5 0 10 // LEGS_TORSO\n"    // TORSO before LEGS
           "10 5 0 10 // both_lower\n"   // letter case matters: goes nowhere
           "15 5 0 10 // NOTHING\n"));
  // TORSO_BOTH_X has BOTH, so it goes to both parts. LEGS_TORSO is checked for TORSO first, so it
  // goes to upper only.
  EXPECT_EQ(Names(upper), (std::vector<std::string>{"TORSO_BOTH_X", "LEGS_TORSO"}));
  // The lowercase "both_lower" and NOTHING reach neither part.
  EXPECT_EQ(Names(lower), (std::vector<std::string>{"TORSO_BOTH_X"}));
}

TEST_F(AnimationConfigTest, LegsBeforeRecordThirteenAndLongTables) {
  // Seven TORSO records (record 6 starts at 20), then LEGS at record 7: record 13 is still zero,
  // so the offset is 0 - 20 and the legs move up by 20.
  std::string text;
  // Record r starts at r * 2 + 8, so record 6, the last TORSO, starts at 20.
  for (int r = 0; r < 7; ++r) text += std::to_string(r * 2 + 8) + " 2 0 10 // TORSO_" + std::to_string(r) + "\n";
  text += "30 4 4 15 // LEGS_EARLY\n";
  ASSERT_TRUE(Load(text));
  ASSERT_EQ(lower.animations.size(), 1u);
  // The offset is record 13's start minus record 6's, here 0 - 20 = -20. The legs start moves from
  // 30 to 30 + 20 = 50.
  EXPECT_EQ(lower.animations[0].startFrame, 50);
  // The end is the new start plus the frame count: 50 + 4 = 54.
  EXPECT_EQ(lower.animations[0].endFrame, 54);

  // More than 25 records: the table grows and every record is routed.
  text.clear();
  for (int r = 0; r < 40; ++r) text += std::to_string(r) + " 1 0 10 // TORSO_" + std::to_string(r) + "\n";
  ASSERT_TRUE(Load(text));
  // All 40 records reach the upper part, so the table is not capped at 25.
  EXPECT_EQ(upper.animationCount, 40);
  EXPECT_EQ(upper.animations[39].name, "TORSO_39");
  EXPECT_EQ(upper.animations[39].startFrame, 39);
}

TEST_F(AnimationConfigTest, OddValuesAndEndings) {
  // Extreme numbers saturate instead of overflowing; a record cut short ends the table.
  ASSERT_TRUE(
      Load("2147483647 10 0 10 // TORSO_BIG\n"
           "5 0 0 0 // TORSO_EMPTY\n"
           "7 3 0"));
  ASSERT_EQ(upper.animations.size(), 2u);
  // 2147483647 + 10 would overflow, so the end is held at INT32_MAX instead.
  EXPECT_EQ(upper.animations[0].endFrame, INT32_MAX);
  // Zero frames give an end equal to the start (5), and a rate of 0 is kept as it is.
  EXPECT_EQ(upper.animations[1].endFrame, 5);
  EXPECT_EQ(upper.animations[1].framesPerSecond, 0);
  // "7 3 0" has only three numbers, so it adds no record. A missing file returns false without
  // logging.
  EXPECT_FALSE(LoadAnimationConfig(upper, lower, folder_.File("missing.cfg").c_str()));
  EXPECT_TRUE(Messages().empty());  // the caller shows the message
}
