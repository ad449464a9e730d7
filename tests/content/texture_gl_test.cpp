// Textures on a real GL context: which file the lookup chain picks, and what GL holds after
// the upload (pixels, brightness, wrap and filter modes, a non-power-of-two image).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "content/content_test_util.h"
#include "content/image_bombs.h"
#include "engine/archive/pk3.h"
#include "engine/core/engine_log.h"
#include "engine/core/settings.h"
#include "engine/draw/gl_utils.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_quad.h"
#include "engine/image/texture.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/shader_scripts.h"
#include "support/gl_test_context.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/pk3_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Colour = std::array<int, 3>;

// What a GL texture holds at level 0 after the upload: the size GL reports and the pixels read
// back as tightly packed RGBA, width * height * 4 bytes.
struct Level0 {
  int width = 0;
  int height = 0;
  Bytes rgba;
};

// Binds the name to GL_TEXTURE_2D and leaves it bound, then asks GL for level 0's size and pixels.
// A name GL has no image for reports 0 by 0, which gives an empty buffer and skips the read.
Level0 ReadLevel0(GLuint name) {
  Level0 level;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level.height);
  // Multiplied in size_t so a large width times height does not overflow int. For example, 8 by 8
  // gives 256 bytes.
  level.rgba.resize(static_cast<size_t>(level.width) * level.height * 4);
  // Pack alignment 1 keeps GL from padding rows, so pixel i of row-major order lies at rgba[i *
  // 4].
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // glGetTexImage converts whatever internal format was uploaded into RGBA bytes, so RGB uploads
  // come back with alpha 255.
  if (!level.rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
  return level;
}

// Binds the name before the query and leaves it bound. FilterAndWrapModes reads the anisotropy
// from that binding without binding again.
GLint TexParameter(GLuint name, GLenum parameter) {
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

::testing::AssertionResult ColourNear(const uint8_t* rgb, Colour expected, int tolerance) {
  // Only the three colour channels are compared; alpha is checked separately where it matters. A
  // difference equal to the tolerance still passes, so a tolerance of 0 demands exact bytes.
  for (int c = 0; c < 3; ++c) {
    if (std::abs(rgb[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << int(rgb[0]) << ", " << int(rgb[1]) << ", " << int(rgb[2]) << "), expected (" << expected[0]
             << ", " << expected[1] << ", " << expected[2] << ")";
  }
  // The failure message built above prints both colours, so a failing EXPECT_TRUE shows what GL
  // held.
  return ::testing::AssertionSuccess();
}

// A size by size RGB image of one colour. The int channels are cut to uint8_t, so they must lie in
// 0..255.
Bytes Solid(Colour c, int size = 8) { return SolidImage(size, size, {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])}); }

// Picks the writer from the last four characters of the path. Any other extension leaves written
// false and fails. The ASSERT only returns from this helper, so callers that must stop check
// HasFatalFailure.
void WriteSolid(const std::string& path, Colour c) {
  const Bytes pixels = Solid(c);
  const std::string ext = path.substr(path.size() - 4);
  bool written = false;
  // An uncompressed 3-channel TGA. The last argument turns on RLE, which the rle.tga case below
  // uses.
  if (ext == ".tga") written = WriteTga(path, 8, 8, 3, pixels.data(), false);
  if (ext == ".bmp") written = WriteBmp(path, 8, 8, pixels.data());
  // JPEG at quality 100, so a solid colour decodes within the small tolerances used in the checks.
  if (ext == ".jpg") written = WriteJpeg(path, 8, 8, pixels.data(), 100);
  ASSERT_TRUE(written) << path;
}

// Shared setup for every GL test here: one context from Gl(), a fresh TempFolder, default
// settings, no shader scripts, and the state owner resynced with the context.
class TextureGl : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a context.
    ASSERT_TRUE(gl_.ok()) << gl_.error();
    // A 1024 by 768 viewport. NonPowerOfTwoImageDrawsTextured turns its top-down row into a GL row
    // with 768 - y.
    glViewport(0, 0, 1024, 768);
    // Restores settings such as gGamma that a test may have changed, even when that test left
    // early on a failed assertion.
    ResetSettings();
    gShaderScripts.ClearShaderText();
    ResyncGlState();  // a new context, or GL set up round the state owner
  }
  // Closing the archive and clearing the scripts keeps one test's pk3 and shader blocks out of the
  // lookups of the next.
  void TearDown() override {
    ClosePk3();
    gShaderScripts.ClearShaderText();
  }
  // Members are built in declaration order, so the context exists before the temporary folder.
  GlTestContext& gl_ = Gl();
  TempFolder folder_;
};

// ---- the lookup chain ----------------------------------------------------------------------

constexpr Colour kNotFound = {255, 0, 255};
// A near-black colour given to files that the lookup chain must pass over. If one of them is
// picked, ColourNear fails against the expected colour.
constexpr Colour kWrong = {1, 1, 1};

// One expectation for a single LoadTexture call. The cases below fill the fields by position:
// label, name, result, colour, noTexture, missing, clamp, env, archived.
struct LookupCase {
  const char* label;
  const char* name;
  // What LoadTexture must return. Fallbacks to the not-found texture can still return true when
  // the name gave an extension.
  bool result;
  Colour colour;           // of level 0; kNotFound: the fallback's GL name
  bool noTexture = false;  // no GL texture at all (glName stays 0)
  // The texture's missing flag. It is 1 only where no file and no shader block were found at all.
  uint8_t missing = 0;
  uint8_t clamp = 0;
  uint8_t env = 0;
  const char* archived = nullptr;  // the archive member it comes from (read in memory, never to disk)
};

// Builds one world for every case: loose files on disk, a shader script, and an archive holding
// members that have no disk copy.
class LookupChain : public TextureGl, public ::testing::WithParamInterface<LookupCase> {
protected:
  void SetUp() override {
    TextureGl::SetUp();
    // A fatal failure in the base SetUp only returns from that call, so it is checked here before
    // any file is written.
    if (HasFatalFailure()) return;
    // The fallback image is written and loaded as gNotFoundTexture before any case runs. Every
    // fallback case then compares GL names against it.
    WriteSolid("base/textures/notfound.tga", kNotFound);
    WriteSolid("base/t/a.tga", {10, 20, 30});
    // b exists as both JPEG and TGA, and only the JPEG has the expected colour. This is how
    // jpg_before_tga sees the search order.
    WriteSolid("base/t/b.jpg", {0, 200, 0});
    WriteSolid("base/t/b.tga", kWrong);
    // c exists as TGA and BMP, so tga_before_bmp holds only if TGA is tried first.
    WriteSolid("base/t/c.tga", {30, 60, 90});
    WriteSolid("base/t/c.bmp", kWrong);
    WriteSolid("base/t/d.bmp", {90, 60, 30});
    WriteSolid("base/t/e.tga", {70, 80, 90});
    WriteSolid("base/env/h.tga", {5, 50, 150});
    // A hundred identical bytes that are no JPEG. The reader refuses them and the case expects the
    // not-found texture.
    ASSERT_TRUE(WriteBytesToFile("base/t/bad.jpg", Bytes(100, 0x42)));
    // The - 1 drops the string literal's terminating NUL, so the script file holds only the text.
    ASSERT_TRUE(WriteBytesToFile("base/shaders/test.shader", Bytes(std::begin(kShaders), std::end(kShaders) - 1)));
    Pk3Writer pk3;
    ASSERT_TRUE(pk3.Open("base/textures.pk3"));
    ASSERT_TRUE(pk3.AddMember("textures/p/f.jpg", EncodeJpeg(8, 8, Solid({200, 100, 0}).data(), 100)));
    ASSERT_TRUE(pk3.AddMember("textures/p/k.jpg", EncodeJpeg(8, 8, Solid({100, 0, 150}).data(), 100)));
    // Mixed case, RLE-compressed TGA. The lowercase names in archive_any_case and staged_archived
    // must still reach it.
    ASSERT_TRUE(pk3.AddMember("Textures/Q/G.TGA", EncodeTga(8, 8, 3, Solid({0, 100, 200}).data(), true)));
    ASSERT_TRUE(pk3.Close());

    // The archive and the scripts are installed before the fallback is loaded. The cases then go
    // through the global archive and gShaderScripts.
    OpenPk3("base/textures.pk3");
    ASSERT_NE(gPk3Archive, nullptr);
    gShaderScripts.ReadShaderDirectory("base/shaders");
    // Assigning a default Texture first, so the fallback is loaded into a fresh texture.
    gNotFoundTexture = Texture();
    LoadTexture(gNotFoundTexture, "base/textures/notfound");
    ASSERT_NE(gNotFoundTexture.glName, 0u);
    ResyncGlState();  // a new context, or GL set up round the state owner
  }

  // The blocks each test one lookup rule. t/none does not exist, so emptyblock falls back with its
  // block found. $lightmap and the environment stage are passed over for a picture. t/e.jpg and
  // textures/q/g.jpg resolve to TGA files. animMap takes its first image. The textures/p blocks
  // have no usable picture, so their archive members are used.
  static constexpr char kShaders[] =
      "t/shaded\n{\n\tmap t/e\n}\n"
      "t/clamped\n{\n\tclampmap t/e\n}\n"
      "t/archived\n{\n\tmap textures/p/f\n}\n"
      "t/emptyblock\n{\n\tmap t/none\n}\n"
      "t/staged\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap t/e.jpg\n\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t}\n}\n"
      "t/staged_archived\n{\n\t{\n\t\tclampMap textures/q/g.jpg\n\t}\n}\n"
      "t/animated\n{\n\t{\n\t\tanimMap 8 t/a.tga t/e.tga\n\t}\n}\n"
      "t/reflecting\n{\n\t{\n\t\tmap t/c.tga\n\t\ttcGen environment\n\t}\n\t{\n\t\tmap t/e.tga\n\t}\n}\n"
      "textures/p/f\n{\n\tsurfaceparm fog\n\tfogparms ( .5 .5 .5 ) 512\n}\n"
      "textures/p/k\n{\n\t{\n\t\tmap t/nowhere.tga\n\t}\n}\n";
};

TEST_P(LookupChain, PicksTheRightImage) {
  const LookupCase c = GetParam();
  Texture texture;
  // The flags are checked before the GL name, so a case that expects no texture still has them
  // compared.
  EXPECT_EQ(LoadTexture(texture, c.name), c.result);
  EXPECT_EQ(texture.missing, c.missing);
  EXPECT_EQ(texture.clamp, c.clamp);
  EXPECT_EQ(texture.env, c.env);
  if (c.noTexture) {
    EXPECT_EQ(texture.glName, 0u);
    return;
  }
  ASSERT_NE(texture.glName, 0u);
  // A fallback shares the not-found texture's GL name instead of uploading a copy. Its wrap modes
  // belong to that texture, so they are not checked below.
  if (c.colour == kNotFound) {
    EXPECT_EQ(texture.glName, gNotFoundTexture.glName);
  } else {
    EXPECT_NE(texture.glName, gNotFoundTexture.glName);
    const Level0 level = ReadLevel0(texture.glName);
    ASSERT_EQ(level.width, 8);
    // Tolerance 3 allows for quality-100 JPEG decoding of the solid colours.
    EXPECT_TRUE(ColourNear(level.rgba.data(), c.colour, 3));
  }
  if (c.archived) {
    // Archive members are read into memory. A base/temp folder would mean a member had been
    // written out to disk.
    EXPECT_FALSE(std::filesystem::exists("base/temp")) << c.archived << ": nothing is extracted to disk";
  }
  if (c.colour != kNotFound) {
    // env takes precedence over clamp. For example, env_clamps_to_edge expects GL_CLAMP_TO_EDGE,
    // shader_clampmap expects GL_CLAMP, and every other case expects GL_REPEAT.
    const GLint wrap = c.env ? GL_CLAMP_TO_EDGE : (c.clamp ? GL_CLAMP : GL_REPEAT);
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_WRAP_S), wrap);
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_WRAP_T), wrap);
  }
}

// Each case's label becomes its test name. In fallback_no_block, missing is 1 because nothing
// matched. In fallback_with_block it stays 0 because t/emptyblock exists. The empty name and the
// three-letter "bas" are both shorter than the "base" prefix.
INSTANTIATE_TEST_SUITE_P(
    Content, LookupChain,
    ::testing::Values(
        LookupCase{"extension_given", "base/t/a.tga", true, {10, 20, 30}},
        LookupCase{"extension_given_missing_file", "base/t/missing.tga", true, kNotFound},
        LookupCase{"extension_given_bad_jpeg", "base/t/bad.jpg", true, kNotFound},
        LookupCase{"extension_given_missing_jpeg", "base/t/missing.jpg", true, kNotFound},
        LookupCase{"jpg_before_tga", "base/t/b", true, {0, 200, 0}},
        LookupCase{"tga_before_bmp", "base/t/c", true, {30, 60, 90}},
        LookupCase{"bmp_alone", "base/t/d", true, {90, 60, 30}},
        LookupCase{"shader_map", "t/shaded", true, {70, 80, 90}},
        LookupCase{"shader_clampmap", "t/clamped", true, {70, 80, 90}, false, 0, 1},
        LookupCase{"shader_map_in_archive", "t/archived", true, {200, 100, 0}, false, 0, 0, 0, "textures/p/f.jpg"},
        LookupCase{"archive_any_case", "base/textures/q/g", true, {0, 100, 200}, false, 0, 0, 0, "textures/q/g.tga"},
        LookupCase{
            "archive_without_base_prefix", "textures/q/g", true, {0, 100, 200}, false, 0, 0, 0, "textures/q/g.tga"},
        LookupCase{"fallback_no_block", "base/t/nothing", false, kNotFound, false, 1},
        LookupCase{"fallback_with_block", "t/emptyblock", false, kNotFound, false, 0},
        LookupCase{"shader_stages_with_extension", "T/Staged", true, {70, 80, 90}},
        LookupCase{"shader_stage_in_archive_other_extension",
                   "t/staged_archived",
                   true,
                   {0, 100, 200},
                   false,
                   0,
                   1,
                   0,
                   "textures/q/g.tga"},
        LookupCase{"shader_animmap_first_image", "t/animated", true, {10, 20, 30}},
        LookupCase{"shader_picture_under_a_reflection", "t/reflecting", true, {70, 80, 90}},
        LookupCase{"block_without_image_leaves_the_archive",
                   "textures/p/f",
                   true,
                   {200, 100, 0},
                   false,
                   0,
                   0,
                   0,
                   "textures/p/f.jpg"},
        LookupCase{"block_image_nowhere_leaves_the_archive",
                   "textures/p/k",
                   true,
                   {100, 0, 150},
                   false,
                   0,
                   0,
                   0,
                   "textures/p/k.jpg"},
        LookupCase{"env_clamps_to_edge", "base/env/h", true, {5, 50, 150}, false, 0, 0, 1},
        LookupCase{"empty_name", "", false, kNotFound, false, 1},
        LookupCase{"shorter_than_base", "bas", false, kNotFound, false, 1}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The lookup is asked through the scripts it is handed, not through the ones installed: a name
// that only the handed lookup knows resolves to its picture, and without a lookup to nothing.
TEST_F(TextureGl, TheScriptLookupHandedInAnswers) {
  // The handed block names t/e.tga. The lookup reports the file it resolves to, with the base/
  // prefix, so that file must exist.
  WriteSolid("base/t/e.tga", {70, 80, 90});
  // The handed lookup returns a default ScriptImage, with no block, for every name except
  // t/handed.
  const ScriptImageLookup handed = [](const char* name) {
    ScriptImage image;
    if (strcmp(name, "t/handed") != 0) return image;
    image.hasBlock = true;
    image.picture = "t/e.tga";
    image.clamp = true;
    return image;
  };
  const TextureSource found = FindTextureSource("t/handed", handed);
  EXPECT_EQ(found.kind, TextureSourceKind::kScript);
  EXPECT_EQ(found.where, "base/t/e.tga");
  EXPECT_TRUE(found.hasBlock);
  EXPECT_TRUE(found.clamp);
  // SetUp cleared the installed scripts, so a null lookup and the default argument must both miss
  // t/handed.
  for (const TextureSource& unknown : {FindTextureSource("t/handed", nullptr), FindTextureSource("t/handed")}) {
    EXPECT_EQ(unknown.kind, TextureSourceKind::kNotFound);
    EXPECT_FALSE(unknown.hasBlock);
  }
}

// ---- refused images ------------------------------------------------------------------------

// An image a reader refuses leaves the texture on the not-found one, as a missing file does,
// whether the name gives the extension or the chain finds it; the log names the file.
class RefusedImage : public TextureGl, public ::testing::WithParamInterface<image_bombs::ImageBomb> {};

// Each bomb is written once with its format's extension. It is then loaded by that file name and
// by the bare name the chain completes.
TEST_P(RefusedImage, FallsBackToTheNotFoundTexture) {
  const image_bombs::ImageBomb& bomb = GetParam();
  ASSERT_FALSE(bomb.bytes.empty());
  WriteSolid("base/textures/notfound.tga", kNotFound);
  gNotFoundTexture = Texture();
  LoadTexture(gNotFoundTexture, "base/textures/notfound");
  ASSERT_NE(gNotFoundTexture.glName, 0u);
  const std::string file = std::string("base/t/bomb") + image_bombs::ExtensionOf(bomb.format);
  ASSERT_TRUE(WriteBytesToFile(file.c_str(), bomb.bytes));
  // The chain finds the file from the bare name, and the log is still expected to name the full
  // file with its extension.
  for (const std::string& name : {file, std::string("base/t/bomb")}) {
    SCOPED_TRACE(name);
    // The log is opened just before the load and closed before it is read back, so base/engine.log
    // holds that load's messages.
    ASSERT_TRUE(gEngineLog.OpenEngineLog());
    Texture texture;
    LoadTexture(texture, name.c_str());
    gEngineLog.CloseEngineLog();
    EXPECT_EQ(texture.glName, gNotFoundTexture.glName);
    // A refused image leaves no decoded pixels behind on the texture.
    EXPECT_EQ(texture.pixels, nullptr);
    std::ifstream in("base/engine.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(file + " refused"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find(bomb.reason), std::string::npos) << log.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Content, RefusedImage, ::testing::ValuesIn(image_bombs::ImageBombs()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// ---- archive bombs -------------------------------------------------------------------------

// A raw deflate stream of head followed by zeros up to total bytes, made a megabyte at a time
// (a gigabyte of zeros takes about a megabyte), with the CRC-32 of all of it.
struct Deflated {
  // The compressed stream and the CRC-32 of everything fed in. A zip member directory entry needs
  // both.
  std::vector<unsigned char> bytes;
  unsigned long crc = 0;
};

// Returns empty bytes if deflateInit2 fails, which the bomb test asserts against. Window bits of
// -15 make raw deflate with no zlib header or trailer, the form stored in zip members.
Deflated DeflateHeadAndZeros(const Bytes& head, size_t total) {
  Deflated out;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  // One megabyte of zeros is reused for every feed after the first, so memory stays at a chunk
  // plus a 64 KiB output buffer.
  std::vector<unsigned char> chunk(1 << 20, 0);
  std::vector<unsigned char> buffer(1 << 16);
  out.crc = crc32(0, nullptr, 0);
  size_t fed = 0;
  bool finished = false;
  while (!finished) {
    Bytes input;
    const unsigned char* data = chunk.data();
    // Example: head of 100 bytes, total 1 GiB. The first feed is head plus zeros up to 1 MiB,
    // followed by 1023 whole chunks. A total smaller than the head truncates the head to total.
    size_t size = std::min(chunk.size(), total - fed);
    if (fed == 0) {
      input = head;
      input.resize(std::min(total, std::max(head.size(), size)), 0);
      data = input.data();
      size = input.size();
    }
    // The CRC covers exactly the bytes fed, so it describes the whole inflated member.
    out.crc = crc32(out.crc, data, static_cast<uInt>(size));
    fed += size;
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // Z_FINISH only goes with the last feed. Earlier feeds use Z_NO_FLUSH so deflate can keep
    // matching runs of zeros across chunks.
    const int flush = fed >= total ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      const int status = deflate(&stream, flush);
      out.bytes.insert(out.bytes.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
      if (status == Z_STREAM_END) finished = true;
    } while (stream.avail_out == 0 || (flush == Z_FINISH && !finished));
  }
  deflateEnd(&stream);
  return out;
}

// A "Vm..." figure of this process in KB (VmHWM: the peak since the last ResetPeakMemory).
long StatusKb(const char* key) {
  // Lines of /proc/self/status look like "VmRSS:    1234 kB". stol skips the spaces and stops at "
  // kB". Returns -1 when the key is absent.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(strlen(key)));
  return -1;
}
// Writing 5 to clear_refs resets the process's peak resident size to its current one, so VmHWM
// then measures only what follows.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One archive member to load, and the text its logged refusal must contain.
struct MemberBomb {
  const char* label;
  const char* name;    // the texture name; its member lies in textures/bomb/
  const char* reason;  // a part of the logged refusal
};

// Members that inflate to far more than their image: a gigabyte said so in the directory, a
// gigabyte behind a directory entry that claims the image's own size, and megabytes of zeros
// after a small image of each format. Each is refused from what its reader can use, with
// little memory, and nothing is left on disk.
class ArchiveBomb : public TextureGl, public ::testing::WithParamInterface<MemberBomb> {
protected:
  // The gigabyte stream is made once for the whole suite because building it takes long. Both
  // gigabyte members reuse the same bytes.
  static void SetUpTestSuite() {
    const Bytes tga = image_bombs::SmallImage(image_bombs::Format::Tga);
    gigabyte_ = new Deflated(DeflateHeadAndZeros(tga, size_t{1} << 30));
  }
  static void TearDownTestSuite() {
    delete gigabyte_;
    gigabyte_ = nullptr;
  }
  static Deflated* gigabyte_;
};
Deflated* ArchiveBomb::gigabyte_ = nullptr;

TEST_P(ArchiveBomb, IsRefusedWithLittleMemory) {
  const MemberBomb& bomb = GetParam();
  ASSERT_NE(gigabyte_, nullptr);
  ASSERT_FALSE(gigabyte_->bytes.empty());
  WriteSolid("base/textures/notfound.tga", kNotFound);
  gNotFoundTexture = Texture();
  LoadTexture(gNotFoundTexture, "base/textures/notfound");
  ASSERT_NE(gNotFoundTexture.glName, 0u);
  {
    using image_bombs::Format;
    // The size of the small TGA alone. The lying member's directory entry claims this size while
    // its data inflates to a gigabyte.
    const size_t small = image_bombs::SmallImage(Format::Tga).size();
    Pk3Writer pk3;
    ASSERT_TRUE(pk3.Open("base/textures.pk3"));
    // The directory states the true 1 GiB. A reader that checks the stated size can refuse before
    // inflating anything.
    ASSERT_TRUE(pk3.AddRawMember("textures/bomb/gigabyte.tga", gigabyte_->bytes, 1ul << 30, gigabyte_->crc));
    // The stored CRC is that of the whole gigabyte and does not describe the claimed small size.
    // The expected refusal therefore names the checksum.
    ASSERT_TRUE(pk3.AddRawMember("textures/bomb/lying.tga", gigabyte_->bytes, small, gigabyte_->crc));
    // The + 1 skips the extension's dot. For example, ".tga" gives "textures/bomb/padded_tga.tga",
    // a small image followed by zeros up to 16 MiB.
    for (Format format : {Format::Tga, Format::Bmp, Format::Jpeg})
      ASSERT_TRUE(pk3.AddMember(std::string("textures/bomb/padded_") + (image_bombs::ExtensionOf(format) + 1) +
                                    image_bombs::ExtensionOf(format),
                                image_bombs::PaddedTo(image_bombs::SmallImage(format), 16 << 20)));
    ASSERT_TRUE(pk3.Close());
  }
  OpenPk3("base/textures.pk3");
  ASSERT_NE(gPk3Archive, nullptr);
  ASSERT_TRUE(gEngineLog.OpenEngineLog());

  const long before = StatusKb("VmRSS:");
  // The peak is reset right before the load, so VmHWM minus the earlier RSS is the growth caused
  // by this LoadTexture alone.
  ResetPeakMemory();
  Texture texture;
  EXPECT_FALSE(LoadTexture(texture, bomb.name));
  const long grownKb = StatusKb("VmHWM:") - before;
  gEngineLog.CloseEngineLog();
  printf("archive bomb %s: peak memory grew by %ld KB\n", bomb.label, grownKb);

  EXPECT_EQ(texture.glName, gNotFoundTexture.glName);
  EXPECT_EQ(texture.pixels, nullptr);
  // The limit is 64 MiB, far below the gigabyte that a full inflation would need.
  EXPECT_LT(grownKb, 64 * 1024) << "peak memory grew by " << grownKb << " KB";
  EXPECT_FALSE(std::filesystem::exists("base/temp")) << "nothing is extracted to disk";
  std::ifstream in("base/engine.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("refused"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find(bomb.reason), std::string::npos) << log.str();
}

// The names carry the base/ prefix while the members lie under textures/bomb/, so each load goes
// through the archive lookup.
INSTANTIATE_TEST_SUITE_P(
    Content, ArchiveBomb,
    ::testing::Values(MemberBomb{"gigabyte", "base/textures/bomb/gigabyte", "longer than its reader takes"},
                      MemberBomb{"gigabyte_claiming_its_image_size", "base/textures/bomb/lying", "checksum"},
                      MemberBomb{"tga_64_square_in_16_mib", "base/textures/bomb/padded_tga", "longer than its header"},
                      MemberBomb{"bmp_64_square_in_16_mib", "base/textures/bomb/padded_bmp", "longer than its header"},
                      MemberBomb{"jpeg_64_square_in_16_mib", "base/textures/bomb/padded_jpg",
                                 "longer than its header"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(TextureGl, OverlongNameFallsBack) {
  WriteSolid("base/textures/notfound.tga", kNotFound);
  LoadTexture(gNotFoundTexture, "base/textures/notfound");
  // A 405-character name. It must not load and falls back to the not-found texture.
  const std::string name = "base/" + std::string(400, 'x');
  Texture texture;
  EXPECT_FALSE(LoadTexture(texture, name.c_str()));
  EXPECT_EQ(texture.glName, gNotFoundTexture.glName);
}

// ---- the upload ---------------------------------------------------------------------------

TEST_F(TextureGl, PixelsArriveInOrderForEveryFormat) {
  // 4 by 2 pattern images, one RGB and one RGBA, written as raw TGA, RLE TGA and BMP. Each must
  // come back byte for byte.
  const Bytes rgb = PatternImage(4, 2, 3);
  const Bytes rgba = PatternImage(4, 2, 4);
  ASSERT_TRUE(WriteTga("raw.tga", 4, 2, 3, rgb.data(), false));
  ASSERT_TRUE(WriteTga("rle.tga", 4, 2, 4, rgba.data(), true));
  ASSERT_TRUE(WriteBmp("plain.bmp", 4, 2, rgb.data()));
  for (const char* path : {"raw.tga", "rle.tga", "plain.bmp"}) {
    Texture texture;
    ASSERT_TRUE(LoadTexture(texture, path));
    EXPECT_EQ(texture.pixels, nullptr) << "pixels are released after the upload";
    EXPECT_EQ(texture.hasData, 1);
    const Level0 level = ReadLevel0(texture.glName);
    ASSERT_EQ(level.width, 4) << path;
    ASSERT_EQ(level.height, 2) << path;
    const bool alpha = std::string(path) == "rle.tga";
    // Pixel i of the source buffer must be pixel i of level 0. The readers keep the buffer's row
    // order all the way to GL, exactly.
    for (int i = 0; i < 8; ++i) {
      const uint8_t* source = alpha ? &rgba[i * 4] : &rgb[i * 3];
      EXPECT_TRUE(ColourNear(&level.rgba[i * 4], {source[0], source[1], source[2]}, 0)) << path << " pixel " << i;
      // The 3-channel sources gain an opaque alpha. Only rle.tga carries its own.
      EXPECT_EQ(level.rgba[i * 4 + 3], alpha ? source[3] : 255) << path << " pixel " << i;
    }
  }
}

TEST_F(TextureGl, JpegRowsArriveBottomFirst) {
  // The first eight rows of the buffer handed to WriteJpeg are red. Level 0 must start with red
  // and end with blue at row 15, offset 15 * 16 * 4.
  Bytes pixels;  // bottom rows red, top rows blue
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), {uint8_t(y < 8 ? 240 : 0), 0, uint8_t(y < 8 ? 0 : 240)});
  ASSERT_TRUE(WriteJpeg("rows.jpg", 16, 16, pixels.data(), 100));
  Texture texture;
  LoadTexture(texture, "rows.jpg");
  EXPECT_EQ(texture.width, 16);
  EXPECT_EQ(texture.height, 16);
  const Level0 level = ReadLevel0(texture.glName);
  ASSERT_EQ(level.width, 16);
  EXPECT_TRUE(ColourNear(&level.rgba[0], {240, 0, 0}, 8));
  EXPECT_TRUE(ColourNear(&level.rgba[15 * 16 * 4], {0, 0, 240}, 8));
}

TEST_F(TextureGl, BrightnessFromGammaButNeverOnAlphaImages) {
  // Gamma 2 doubles the colour channels. For example, (100, 50, 25) becomes (200, 100, 50).
  gGamma = 2.0f;
  const Bytes rgb = SolidImage(8, 8, {100, 50, 25});
  const Bytes bright = SolidImage(8, 8, {200, 100, 50});
  const Bytes rgba = SolidImage(8, 8, {100, 50, 25, 128});
  ASSERT_TRUE(WriteTga("rgb.tga", 8, 8, 3, rgb.data(), false));
  ASSERT_TRUE(WriteTga("saturate.tga", 8, 8, 3, bright.data(), false));
  ASSERT_TRUE(WriteTga("rgba.tga", 8, 8, 4, rgba.data(), false));
  ASSERT_TRUE(WriteBmp("rgb.bmp", 8, 8, rgb.data()));
  ASSERT_TRUE(WriteJpeg("rgb.jpg", 8, 8, rgb.data(), 100));
  struct {
    const char* path;
    Colour expected;
    int tolerance;
  } cases[] = {{"rgb.tga", {200, 100, 50}, 0},
               {"saturate.tga", {255, 127, 63}, 0},
               {"rgba.tga", {100, 50, 25}, 0},
               {"rgb.bmp", {200, 100, 50}, 0},
               {"rgb.jpg", {200, 100, 50}, 6}};
  for (const auto& c : cases) {
    Texture texture;
    LoadTexture(texture, c.path);
    const Level0 level = ReadLevel0(texture.glName);
    ASSERT_EQ(level.width, 8) << c.path;
    EXPECT_TRUE(ColourNear(level.rgba.data(), c.expected, c.tolerance)) << c.path;
  }
  // Restored here for later code in this test. SetUp restores it again if an assertion returns
  // early.
  ResetSettings();
}

TEST_F(TextureGl, FilterAndWrapModes) {
  const Bytes rgb = SolidImage(8, 8, {1, 2, 3});
  ASSERT_TRUE(WriteTga("base/env/sky.tga", 8, 8, 3, rgb.data(), false));
  ASSERT_TRUE(WriteJpeg("base/env/sky2.jpg", 8, 8, rgb.data(), 90));
  ASSERT_TRUE(WriteJpeg("plain.jpg", 8, 8, rgb.data(), 90));
  ASSERT_TRUE(WriteTga("plain.tga", 8, 8, 3, rgb.data(), false));
  struct {
    const char* path;
    uint8_t clamp;
    GLint wrap;
  } cases[] = {
      {"plain.tga", 0, GL_REPEAT},
      {"plain.tga", 1, GL_CLAMP},
      {"base/env/sky.tga", 1, GL_CLAMP_TO_EDGE},  // "/env/" wins over clamp
      {"plain.jpg", 1, GL_REPEAT},                // JPEG textures ignore clamp
      {"base/env/sky2.jpg", 0, GL_CLAMP_TO_EDGE},
  };
  // glGetString can return null, so the extension search runs only on a real string.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool anisotropic = extensions && strstr(extensions, "texture_filter_anisotropic");
  for (const auto& c : cases) {
    Texture texture;
    texture.clamp = c.clamp;
    LoadTexture(texture, c.path);
    ASSERT_NE(texture.glName, 0u) << c.path;
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_WRAP_S), c.wrap) << c.path;
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_WRAP_T), c.wrap) << c.path;
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST) << c.path;
    EXPECT_EQ(TexParameter(texture.glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR) << c.path;
    if (anisotropic) {
      GLfloat anisotropy = 0;
      // Reads from the texture left bound by the last TexParameter call, which is texture.glName.
      glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
      // The driver's maximum, except on a software rasterizer, where it costs too much.
      GLfloat driverMaximum = 0;
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &driverMaximum);
      const GLfloat wanted = IsSoftwareRenderer() ? 1.0f : driverMaximum;
      EXPECT_EQ(gMaxAnisotropy, wanted);
      EXPECT_EQ(anisotropy, wanted) << c.path;
    }
  }
}

// A 100 by 60 image is neither a power of two wide nor high, so this checks that such an upload
// yields a usable texture.
TEST_F(TextureGl, NonPowerOfTwoImageDrawsTextured) {
  const Bytes pixels = SolidImage(100, 60, {200, 30, 30});
  ASSERT_TRUE(WriteTga("npot.tga", 100, 60, 3, pixels.data(), false));
  Texture texture;
  ASSERT_TRUE(LoadTexture(texture, "npot.tga"));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  // Minified: the mipmap levels below level 0 are sampled too.
  DrawScreenQuad(100, 100, 50, 30, texture.glName);
  glDisable(GL_TEXTURE_2D);
  unsigned char rgb[3];
  // The quad's centre is (125, 115) counted from the top. GL reads rows from the bottom, hence 768
  // - 115 with the viewport from SetUp.
  gl_.ReadPixel(125, 768 - 115, rgb);
  EXPECT_TRUE(ColourNear(rgb, {200, 30, 30}, 2)) << "an incomplete mipmap chain draws untextured (white)";
}

// Loading into the same Texture again uploads under a new name and leaves the old one alive in GL.
// A copy shares the GL name but carries no pixels, since they were released after the upload.
TEST_F(TextureGl, LoadingAgainMakesANewNameAndCopiesShareIt) {
  const Bytes rgb = SolidImage(8, 8, {1, 2, 3});
  ASSERT_TRUE(WriteTga("a.tga", 8, 8, 3, rgb.data(), false));
  Texture texture;
  LoadTexture(texture, "a.tga");
  const GLuint first = texture.glName;
  LoadTexture(texture, "a.tga");
  EXPECT_NE(texture.glName, first);
  EXPECT_TRUE(glIsTexture(first)) << "the earlier name stays";
  Texture copy = texture;
  EXPECT_EQ(copy.glName, texture.glName);
  EXPECT_EQ(copy.pixels, nullptr);
}

}  // namespace
