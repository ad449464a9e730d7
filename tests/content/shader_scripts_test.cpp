// The shader-script store: reading a folder, block and keyword lookups, their bounds, and the
// surface shaders built from blocks. Also the colour palette. No GL needed.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "content/content_test_util.h"
#include "engine/gl/colors.h"
#include "engine/level/shader_scripts.h"
#include "game/scene.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/shader_writer.h"

namespace {

// ASSERT_TRUE inside a void helper only returns from the helper, so a failed write is reported
// with its path while the calling test goes on.
void WriteText(const std::string& path, const std::string& text) {
  ASSERT_TRUE(WriteBytesToFile(path, std::vector<uint8_t>(text.begin(), text.end()))) << path;
}

// The global store is cleared before and after each test, so no test sees text read by another.
class ShaderScriptsTest : public ::testing::Test {
protected:
  void SetUp() override { gShaderScripts.ClearShaderText(); }
  void TearDown() override { gShaderScripts.ClearShaderText(); }
  // Every call writes the same file, only.shader, so in a loop each Load replaces the previous
  // text instead of adding a second file.
  void Load(const std::string& text) {
    WriteText("base/shaders/only.shader", text);
    gShaderScripts.ClearShaderText();
    gShaderScripts.ReadShaderDirectory("base/shaders");
  }
  TempFolder folder_;
};

TEST_F(ShaderScriptsTest, FilesAreReadInNameOrderAndTheFirstMentionWins) {
  // Written in the opposite order on purpose: the folder's order must not matter.
  WriteText("base/shaders/b.shader", "walls/stone\n{\n\tmap textures/from_b\n}\n");
  // a.shader is written second but sorts first by name, so its text leads GetText.
  WriteText("base/shaders/a.shader", "other\n{\n\tmap walls/stone\n}\n");
  // A file without the .shader ending is left out: its text is absent from the expected GetText.
  WriteText("base/shaders/notes.txt", "walls/stone\n{\n\tmap textures/from_txt\n}\n");
  // The working folder is taken before the read so the test can check the read does not change it.
  const auto before = std::filesystem::current_path();
  gShaderScripts.ReadShaderDirectory("base/shaders");
  EXPECT_EQ(std::filesystem::current_path(), before) << "reading must not change the process's folder";
  // The files' texts are joined with nothing put between them, in name order.
  EXPECT_STREQ(gShaderScripts.GetText(), "other\n{\n\tmap walls/stone\n}\nwalls/stone\n{\n\tmap textures/from_b\n}\n");
  // a.shader mentions the name first, in a map line: that is no block of the name.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("walls/stone"), "{\n\tmap textures/from_b\n");
}

// Everything from the NUL on is dropped, so only "abc" of a.shader is kept and b.shader's text
// follows it directly.
TEST_F(ShaderScriptsTest, AFileCountsUpToItsFirstNul) {
  WriteText("base/shaders/a.shader", std::string("abc\0def", 7));
  WriteText("base/shaders/b.shader", "xyz");
  gShaderScripts.ReadShaderDirectory("base/shaders");
  EXPECT_STREQ(gShaderScripts.GetText(), "abcxyz");
}

// A folder that does not exist gives empty text, and lookups then answer the empty string, not
// null.
TEST_F(ShaderScriptsTest, MissingFolderLeavesTheTextEmpty) {
  gShaderScripts.ReadShaderDirectory("base/nothing_here");
  EXPECT_STREQ(gShaderScripts.GetText(), "");
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("x"), "");
}

TEST_F(ShaderScriptsTest, AWholeGamesScriptsAreReadAndIndexed) {
  // 60 files of 60 nested, multi-stage blocks (about 1.3 MB, as a game's folder), every fifth
  // file ending inside its last block; the first stage of each block maps the lightmap.
  ASSERT_TRUE(WriteGameShaderFolder("base/shaders", 60, 60, true));
  // The long name is all 'z', so it sorts after every generated file and its block is the last one
  // read.
  WriteText("base/shaders/" + std::string(130, 'z') + ".shader", "last/word\n{\n\tmap textures/long_name\n}\n");
  gShaderScripts.ReadShaderDirectory("base/shaders");
  EXPECT_GT(strlen(gShaderScripts.GetText()), 1000000u);
  // 60 times 60 generated blocks plus the one block of the long-named file.
  EXPECT_EQ(gShaderScripts.GetBlockCount(), 60u * 60u + 1u);
  // An empty read notice means no file reached the text limit.
  EXPECT_STREQ(gShaderScripts.GetReadNotice(), "");
  for (int f : {0, 31, 59}) {
    for (int b : {0, 3, 30, 59}) {
      char name[64], image[64];
      snprintf(name, sizeof name, "textures/set%03d/surface%04d", f, b);
      snprintf(image, sizeof image, "textures/set%03d/image%04d.tga", f, b);
      SCOPED_TRACE(name);
      const std::string block = gShaderScripts.FindShaderBlock(name);
      // A found block starts at its opening brace; the name line is not part of it.
      ASSERT_EQ(block.substr(0, 2), "{\n");
      // f % 5 == 4 with b == 59 is the last block of every fifth file, the one the generator
      // leaves open; such a block runs to its file's end, so its last character and brace count
      // differ.
      if (!(f % 5 == 4 && b == 59)) {
        EXPECT_EQ(block.back(), '\n') << "up to the matching brace: " << block;
        // Five opening braces: the block's own, one for each of three stages, and one inside a
        // comment.
        EXPECT_EQ(std::count(block.begin(), block.end(), '{'), 5) << "three stages and a comment";
      }
      EXPECT_STREQ(gShaderScripts.GetShaderKeyword(block.c_str(), "map"), image);
      // The generator puts a clampmap line only in blocks whose number b gives 3 modulo 7; every
      // other block answers empty.
      EXPECT_STREQ(gShaderScripts.GetShaderKeyword(block.c_str(), "clampmap"), b % 7 == 3 ? image : "");
      SurfaceShader shader;
      ASSERT_TRUE(shader.SetupSurfaceShader(name, 0));
      // The surface shader's texture path is "base/" followed by the block's map value.
      EXPECT_EQ(std::string(shader.texturePath), std::string("base/") + image);
      EXPECT_EQ(shader.detailOn, 0) << "a bare detail flag names no detail image";
      // A bare detail flag leaves the detail path as the "base/" prefix alone.
      EXPECT_STREQ(shader.detailPath, "base/");
      EXPECT_EQ(shader.kind, 0);
      EXPECT_EQ(shader.blendOn, 1) << "blendFunc GL_DST_COLOR GL_ZERO of the image stage";
    }
  }
  // A block left open runs to the end of its file, not into the next file.
  const std::string open = gShaderScripts.FindShaderBlock("textures/set004/surface0059");
  // The open block must hold its own text, including the $whiteimage line, but nothing of the next
  // file's heading or of set005.
  EXPECT_NE(open.find("$whiteimage"), std::string::npos) << open;
  EXPECT_EQ(open.find("scripts of"), std::string::npos) << open;
  EXPECT_EQ(open.find("set005"), std::string::npos) << open;
  EXPECT_STREQ(gShaderScripts.GetShaderKeyword(gShaderScripts.FindShaderBlock("last/word"), "map"),
               "textures/long_name")
      << "every file is read, whatever its name's length";
}

// b.shader is kMaxTextBytes long on its own, so adding it to a.shader's text passes the limit; b
// is refused, and reading stops there, so c.shader is skipped too although it is small.
TEST_F(ShaderScriptsTest, TextBeyondTheLimitIsRefusedWithANotice) {
  WriteText("base/shaders/a.shader", "first\n{\n\tmap textures/a\n}\n");
  WriteText("base/shaders/b.shader", std::string(ShaderScripts::kMaxTextBytes, 'x'));
  WriteText("base/shaders/c.shader", "after\n{\n\tmap textures/c\n}\n");
  gShaderScripts.ReadShaderDirectory("base/shaders");
  // Only the text read before the refused file stays.
  EXPECT_STREQ(gShaderScripts.GetText(), "first\n{\n\tmap textures/a\n}\n");
  EXPECT_NE(std::string(gShaderScripts.GetReadNotice()).find("b.shader and the files after it are not read"),
            std::string::npos)
      << gShaderScripts.GetReadNotice();
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("after"), "");
  EXPECT_STRNE(gShaderScripts.FindShaderBlock("first"), "");
}

// 602 files of one byte each; a text length of 602 shows that every file was read and none was
// dropped by a file count.
TEST_F(ShaderScriptsTest, ManyFilesAreAllRead) {
  for (int i = 0; i < 602; ++i) {
    char name[64];
    snprintf(name, sizeof name, "base/shaders/f%03d.shader", i);
    WriteText(name, "x");
  }
  gShaderScripts.ReadShaderDirectory("base/shaders");
  EXPECT_EQ(strlen(gShaderScripts.GetText()), 602u);
}

TEST_F(ShaderScriptsTest, BlockLookups) {
  Load(
      "sky/red\n{\n\tmap env/red\n}\nsky/redder // the same, brighter\n{\n\tmap env/redder\n}\n"
      "{\n\tmap nameless\n}\nstray }\n/* a { comment */ stages\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n"
      "\t\tmap textures/inner\n\t}\n}\nopen/end\n{\n\tmap x\n");
  // A block runs from its opening brace up to, but not including, the matching closing brace, so
  // the newline before that brace is kept.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("sky/red"), "{\n\tmap env/red\n");
  // The comment after the name on its line is skipped, and names match in any letter case.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("Sky/Redder"), "{\n\tmap env/redder\n");  // case ignored
  // "redder" is only the tail of "sky/redder"; a name must match as a whole.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("redder"), "") << "names, not substrings";
  // "stray" is followed by a closing brace, not an opening one, so it names no block.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("stray"), "");
  // The brace inside the comment before "stages" is not counted, and the nested stages stay whole
  // inside the block.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("stages"),
               "{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/inner\n\t}\n");
  // The first stage's $lightmap value is passed over, so the inner stage's image answers.
  EXPECT_STREQ(gShaderScripts.GetShaderKeyword(gShaderScripts.FindShaderBlock("stages"), "map"), "textures/inner");
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("nothing"), "");
  // Both an empty name and a null name answer the empty string.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock(""), "");
  EXPECT_STREQ(gShaderScripts.FindShaderBlock(nullptr), "");
  // The last block has no closing brace and ends with the text.
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("open/end"), "{\n\tmap x\n") << "an open block runs to the file's end";
  // "Not found" is one empty string, never null and never the result buffer.
  const char* none = gShaderScripts.FindShaderBlock("nothing");
  EXPECT_EQ(none, gShaderScripts.GetShaderKeyword("{ map x", "nokeyword"));
  EXPECT_NE(none, gShaderScripts.FindShaderBlock("sky/red"));
}

TEST_F(ShaderScriptsTest, MalformedScriptsStayInBounds) {
  // Text that ends anywhere: inside a comment, a name, a block, a stage or a value. Each is
  // indexed and answered without reading past the text; "a" is the block when one begins.
  struct Case {
    const char* text;
    const char* block;  // of "a"
    const char* map;    // of that block
  };
  // Each row holds the text, the expected block of "a" and the expected map of that block. In
  // "}}}} a { map b } {{{{" the stray closing braces before the name are ignored and the block
  // ends at its matching brace, so the trailing open braces do not join it; "a { map b } } a { map
  // c }" keeps the first block of "a"; a comment that is never closed hides everything after it;
  // animMap with only its frame rate gives no image.
  const Case cases[] = {
      {"a", "", ""},
      {"a {", "{", ""},
      {"a\n{\n\t{\n\t\tmap", "{\n\t{\n\t\tmap", ""},
      {"a\n{\n\tmap $lightmap", "{\n\tmap $lightmap", ""},
      {"a { map b /* never closed", "{ map b /* never closed", "b"},
      {"/* never closed a { map b }", "", ""},
      {"// only a comment { a { map b }", "", ""},
      {"}}}} a { map b } {{{{", "{ map b ", "b"},
      {"a { map b } } a { map c }", "{ map b ", "b"},
      {"a{map b}", "{map b", "b"},
      {"a // a name\n/* and a note */ { { map b } }", "{ { map b } ", "b"},
      {"a { { animMap", "{ { animMap", ""},
      {"a { { animMap 10", "{ { animMap 10", ""},
      {"a { { animMap 10 b", "{ { animMap 10 b", "b"},
      {"a { { tcGen", "{ { tcGen", ""},
      {"a { { map b tcGen", "{ { map b tcGen", "b"},
      {"a { { map b\ntcGen environment } { map", "{ { map b\ntcGen environment } { map", "b"},
      {"a { { tcGen environment } } } } { map b }", "{ { tcGen environment } ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.text);
    const std::string block = gShaderScripts.FindShaderBlock("a");
    EXPECT_EQ(block, c.block);
    EXPECT_STREQ(gShaderScripts.GetShaderKeyword(block.c_str(), "map"), c.map);
    // "b" never names a block in any case: it only ever appears as a map value.
    EXPECT_STREQ(gShaderScripts.FindShaderBlock("b"), "");
  }
  // Keyword lines cut anywhere: after the keyword, between "tcMod" and "rotate", in a comment.
  struct Ending {
    const char* text;
    int32_t kind;
    uint8_t rotateOn;
  };
  // Each row gives text cut inside a keyword line and the kind and rotate flag expected. "tcMod
  // rotate" with no number still turns rotation on, at speed 0; "surfaceparm Water /" still reads
  // Water, giving kind 1, and the fog value before an unclosed comment gives kind 2, while a
  // keyword followed only by a comment, or by nothing, changes nothing.
  const Ending endings[] = {
      {"a { detail", 0, 0},
      {"a { detail /* never closed", 0, 0},
      {"a { tcMod", 0, 0},
      {"a { tcMod rotate", 0, 1},
      {"a { tcMod rotate -", 0, 1},
      {"a { surfaceparm", 0, 0},
      {"a { surfaceparm Water /", 1, 0},
      {"a { blendfunc //", 0, 0},
      {"a { surfaceparm fog /* w", 2, 0},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.text);
    Load(e.text);
    SurfaceShader shader;
    ASSERT_TRUE(shader.SetupSurfaceShader("a", 0));
    EXPECT_EQ(shader.kind, e.kind);
    EXPECT_EQ(shader.rotateOn, e.rotateOn);
    // In every row the speed stays 0 and detail and blending stay off.
    EXPECT_EQ(shader.rotateSpeed, 0.0f);
    EXPECT_EQ(shader.detailOn, 0);
    EXPECT_EQ(shader.blendOn, 0);
  }
  // Costly blocks, handed to the lookup whole (longer than any block the store gives out): each
  // is read in one pass.
  struct Costly {
    const char* what;
    std::string block;
    const char* map;
  };
  // 100,000 stages, each a reflection overlay; with one plain stage added at the end that stage's
  // image answers, and without it the overlays' own image does.
  std::string overlays = "{";
  for (int i = 0; i < 100000; ++i) overlays += "{ map t/env tcGen environment }";
  std::string stages = "{";
  for (int i = 0; i < 100000; ++i) stages += "{ map $lightmap }";
  std::string frames = "{ { animMap 10";
  for (int i = 0; i < 100000; ++i) frames += " t/f";
  std::string braces = "{" + std::string(100000, '{') + " map t/deep " + std::string(100000, '}');
  const Costly costly[] = {
      {"100000 overlays, then a picture", overlays + "{ map t/last }", "t/last"},
      {"100000 overlays", overlays, "t/env"},
      {"100000 stages without an image", stages, ""},
      {"an animation of 100000 frames", frames, "t/f"},
      {"100000 braces deep", braces, "t/deep"},
  };
  for (const Costly& c : costly) {
    SCOPED_TRACE(c.what);
    // These strings are far longer than the result buffer and are handed straight to the lookup,
    // which answers from them directly.
    EXPECT_STREQ(gShaderScripts.GetShaderKeyword(c.block.c_str(), "map"), c.map);
    // None of these blocks holds surfaceparm, so each answers empty.
    EXPECT_STREQ(gShaderScripts.GetShaderKeyword(c.block.c_str(), "surfaceparm"), "");
  }
  // Deep nesting without an end: one block to the end of the file, cut to the result.
  Load("a\n" + std::string(100000, '{'));
  EXPECT_EQ(strlen(gShaderScripts.FindShaderBlock("a")), static_cast<size_t>(ShaderScripts::kResultSize - 1));
}

// Of blocks with the same name the first read wins: a.shader is read before b.shader, and although
// WALLS/STONE matches in any case it comes later.
TEST_F(ShaderScriptsTest, TheFirstBlockOfANameWins) {
  WriteText("base/shaders/a.shader", "walls/stone\n{\n\tmap textures/from_a\n}\n");
  WriteText("base/shaders/b.shader", "WALLS/STONE\n{\n\tmap textures/from_b\n}\nwalls/stone\n{\n}\n");
  gShaderScripts.ReadShaderDirectory("base/shaders");
  EXPECT_STREQ(gShaderScripts.FindShaderBlock("walls/stone"), "{\n\tmap textures/from_a\n");
}

// 3,000 'p' characters make the block longer than the result buffer, so it is cut to kResultSize -
// 1 characters.
TEST_F(ShaderScriptsTest, LongBlockIsCutToTheResultBuffer) {
  Load("big\n{\n\tmap " + std::string(3000, 'p') + "\n}\n");
  const char* block = gShaderScripts.FindShaderBlock("big");
  EXPECT_EQ(strlen(block), static_cast<size_t>(ShaderScripts::kResultSize - 1));
  // The map value is what remains after the seven characters "{", newline, tab, "map" and a space:
  // kResultSize - 1 - 7.
  EXPECT_EQ(strlen(gShaderScripts.GetShaderKeyword(block, "map")),
            static_cast<size_t>(ShaderScripts::kResultSize - 1 - 7));
}

// One row of the parameterised keyword test; label becomes the test's name through the lambda in
// the instantiation.
struct KeywordCase {
  const char* label;
  const char* block;
  const char* keyword;
  const char* expected;
};

class KeywordLookup : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordLookup, AnswersTheFirstWord) {
  const KeywordCase c = GetParam();
  EXPECT_STREQ(gShaderScripts.GetShaderKeyword(c.block, c.keyword), c.expected);
}

// In these rows "map" also answers clampMap, passes over any value starting with "$", and matches
// only whole words in any case; "tcMod rotate" answers a whole number, cutting 12.7 to 12, and "0"
// when the value is missing or not a number, but nothing when split over two lines; a value must
// stand on the keyword's own line; animMap answers its first image after the frame rate; a tcGen
// environment overlay gives way to a later stage's picture and answers only when no picture
// follows.
INSTANTIATE_TEST_SUITE_P(
    Content, KeywordLookup,
    ::testing::Values(
        KeywordCase{"map", "{\n\tmap textures/a/b\n\tblendfunc add\n", "map", "textures/a/b"},
        KeywordCase{"clampmap_answers_map", "{\n\tclampmap textures/c\n", "map", "textures/c"},
        KeywordCase{"clampmap", "{\n\tclampmap textures/c\n", "clampmap", "textures/c"},
        KeywordCase{"no_clampmap", "{\n\tmap textures/c\n", "clampmap", ""},
        KeywordCase{"blendfunc_first_word", "{\n\tblendfunc GL_ONE GL_ONE\n", "blendfunc", "GL_ONE"},
        KeywordCase{"surfaceparm", "{\n\tsurfaceparm WATERFOG\n", "surfaceparm", "WATERFOG"},
        KeywordCase{"detail", "{\n\tdetail textures/d\n", "detail", "textures/d"},
        KeywordCase{"rotate_truncates", "{\n\ttcMod rotate 12.7\n", "tcMod rotate", "12"},
        KeywordCase{"rotate_not_a_number", "{\n\ttcMod rotate fast\n", "tcMod rotate", "0"},
        KeywordCase{"rotate_negative", "{\n\ttcMod rotate -30\n", "tcMod rotate", "-30"},
        KeywordCase{"keyword_without_value", "{\n\tmap", "map", ""},
        KeywordCase{"unknown_keyword", "{\n\tsort 3\n", "sort", ""},
        KeywordCase{"absent_keyword", "{\n\tmap a\n", "detail", ""}, KeywordCase{"empty_block", "", "map", ""},
        KeywordCase{"lightmap_stage_skipped", "{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/a.tga\n", "map",
                    "textures/a.tga"},
        KeywordCase{"every_dollar_value_skipped", "{\n\tclampmap $whiteimage\n\tmap $other\n\tclampMap textures/c\n",
                    "map", "textures/c"},
        KeywordCase{"only_dollar_values", "{\n\tmap $lightmap\n", "map", ""},
        KeywordCase{"map_inside_words_is_no_keyword", "{\n\tsurfaceparm nolightmap\n\t{\n\t\tvideoMap video/a.roq\n",
                    "map", ""},
        KeywordCase{"value_on_the_keywords_line", "{\n\tmap\n\tmap textures/d\n", "map", "textures/d"},
        KeywordCase{"clampmap_skips_map", "{\n\tmap textures/a\n\tclampmap textures/b\n", "clampmap", "textures/b"},
        // Real-world blocks: whole words in any letter case, values on the keyword's own line.
        KeywordCase{"detail_flag_has_no_value",
                    "{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/a\n\t\tdetail\n\t\ttcMod scale 9 9\n",
                    "detail", ""},
        KeywordCase{"detail_any_case", "{\n\tDetail textures/d\n", "detail", "textures/d"},
        KeywordCase{"detail_none", "{\n\tmap textures/a\n\tdetail none\n", "detail", "none"},
        KeywordCase{"detail_value_after_a_flag", "{\n\t{\n\t\tdetail\n\t}\n\tdetail textures/d\n", "detail",
                    "textures/d"},
        KeywordCase{"detail_inside_words_is_no_keyword", "{\n\tqer_detailimage textures/d\n\tdetails x\n", "detail",
                    ""},
        KeywordCase{"blendfunc_any_case", "{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tblendFunc GL_DST_COLOR GL_ZERO\n",
                    "blendfunc", "GL_DST_COLOR"},
        KeywordCase{"blendfunc_value_on_its_line", "{\n\tblendfunc\n\tmap textures/a\n", "blendfunc", ""},
        KeywordCase{"surfaceparm_first_value", "{\n\tsurfaceparm nolightmap\n\tsurfaceparm water\n", "surfaceparm",
                    "nolightmap"},
        KeywordCase{"rotate_any_case", "{\n\t{\n\t\ttcmod ROTATE 30\n", "tcMod rotate", "30"},
        KeywordCase{"rotate_after_other_tcmods", "{\n\ttcMod scale 2 2\n\ttcMod rotate 15\n", "tcMod rotate", "15"},
        KeywordCase{"rotate_without_value", "{\n\ttcMod rotate\n\tmap 5\n", "tcMod rotate", "0"},
        KeywordCase{"rotate_split_over_lines", "{\n\ttcMod\n\trotate 5\n", "tcMod rotate", ""},
        KeywordCase{"comments_are_not_read", "{\n\t// detail textures/old\n\t/* detail textures/older */\n", "detail",
                    ""},
        KeywordCase{"comment_after_the_keyword", "{\n\tblendfunc // add\n", "blendfunc", ""},
        // The picture of a block of stages: animations show their first image, reflection
        // overlays give way to the picture of a later stage.
        KeywordCase{"animmap_first_image", "{\n\t{\n\t\tanimMap 10 textures/a.tga textures/b.tga\n", "map",
                    "textures/a.tga"},
        KeywordCase{"animmap_after_the_lightmap", "{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tANIMMAP 0.5 t/a t/b\n",
                    "map", "t/a"},
        KeywordCase{"animmap_without_images", "{\n\t{\n\t\tanimMap 10\n\t}\n\t{\n\t\tmap t/c\n", "map", "t/c"},
        KeywordCase{"animmap_of_renderer_images", "{\n\t{\n\t\tanimMap 2 $whiteimage t/a\n\t}\n", "map", ""},
        KeywordCase{"overlay_then_picture", "{\n\t{\n\t\tmap t/env\n\t\ttcGen environment\n\t}\n\t{\n\t\tmap t/pic\n",
                    "map", "t/pic"},
        KeywordCase{"overlay_flag_before_its_image",
                    "{\n\t{\n\t\ttcgen Environment\n\t\tmap t/env\n\t}\n\t{\n\t\tclampMap t/pic\n", "map", "t/pic"},
        KeywordCase{"overlay_alone", "{\n\t{\n\t\tmap t/env\n\t\ttcGen environment\n\t}\n\t{\n\t\tmap $lightmap\n",
                    "map", "t/env"},
        KeywordCase{"picture_before_an_overlay",
                    "{\n\t{\n\t\tmap t/pic\n\t}\n\t{\n\t\tmap t/env\n\t\ttcGen environment\n", "map", "t/pic"},
        KeywordCase{"tcgen_vector_is_no_overlay",
                    "{\n\t{\n\t\tmap t/a\n\t\ttcGen vector ( 1 0 0 ) ( 0 1 0 )\n\t}\n\t{\n\t\tmap t/b\n", "map", "t/a"},
        KeywordCase{"crlf_and_capitals", "{\r\n\t{\r\n\t\tMap $lightmap\r\n\t}\r\n\t{\r\n\t\tMAP t/a.TGA\r\n\t}\r\n",
                    "map", "t/a.TGA"},
        KeywordCase{"fog_settings_alone", "{\n\tsurfaceparm fog\n\tfogparms ( .5 .5 .5 ) 512\n", "map", ""},
        KeywordCase{"sky_settings_alone", "{\n\tsurfaceparm sky\n\tskyparms env/x 512 -\n\tq3map_sun 1 1 1 100 0 90\n",
                    "map", ""},
        KeywordCase{"editor_images_are_no_picture", "{\n\tqer_editorimage t/ed.tga\n\tq3map_lightimage t/li.tga\n",
                    "map", ""},
        KeywordCase{"commented_stage", "{\n\t// { map t/old }\n\t/* {\n\t\tmap t/older\n\t} */\n\t{\n\t\tmap t/new\n",
                    "map", "t/new"}),

    [](const auto& testCase) { return std::string(testCase.param.label); });

// block points into the store's result buffer, which GetShaderKeyword also answers in; the
// expected whole value shows that sharing the buffer does not cut the word short.
TEST_F(ShaderScriptsTest, KeywordOfTheBlockInTheResultBuffer) {
  // The block and the answer share one buffer: the lookup must still read the whole word.
  Load("water\n{\n\tsurfaceparm WATER\n\tmap textures/liquids/water_deep\n}\n");
  const char* block = gShaderScripts.FindShaderBlock("water");
  EXPECT_STREQ(gShaderScripts.GetShaderKeyword(block, "map"), "textures/liquids/water_deep");
}

struct BlendCase {
  const char* label;
  const char* value;
  GLenum src;
  GLenum dst;
};

// The fixture is inherited so each blend case starts from cleared text and can use Load.
class SurfaceBlend : public ShaderScriptsTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SurfaceBlend, FactorsFromTheBlendName) {
  const BlendCase c = GetParam();
  // Only the first word after blendfunc decides the factors; the GL_ONE that follows is never
  // read.
  Load(std::string("glass\n{\n\tmap textures/glass\n\tblendfunc ") + c.value + " GL_ONE\n}\n");
  SurfaceShader shader;
  ASSERT_TRUE(shader.SetupSurfaceShader("glass", 7));
  EXPECT_EQ(shader.blendOn, 1);
  EXPECT_EQ(shader.blendSrc, c.src);
  EXPECT_EQ(shader.blendDst, c.dst);
  // 7 is passed in, yet the field reads 0 after a found block, while a missed name keeps the id it
  // was given, as SurfaceShaderFields shows with 42.
  EXPECT_EQ(shader.textureId, 0u) << "a found block leaves the texture to the caller";
}

// add and GL_ONE give GL_ONE, GL_ONE; filter and GL_ZERO give GL_ZERO, GL_SRC_COLOR; blend and
// GL_SRC_ALPHA give GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA; any other value still turns blending on
// but leaves both factors at 0, which is GL_ZERO.
INSTANTIATE_TEST_SUITE_P(
    Content, SurfaceBlend,
    ::testing::Values(BlendCase{"add", "add", GL_ONE, GL_ONE}, BlendCase{"gl_one", "GL_ONE", GL_ONE, GL_ONE},
                      BlendCase{"filter", "filter", GL_ZERO, GL_SRC_COLOR},
                      BlendCase{"gl_zero", "GL_ZERO", GL_ZERO, GL_SRC_COLOR},
                      BlendCase{"blend", "blend", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                      BlendCase{"gl_src_alpha", "GL_SRC_ALPHA", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                      BlendCase{"unknown_keeps_factors", "GL_DST_COLOR", GL_ZERO, GL_ZERO}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(ShaderScriptsTest, SurfaceShaderFields) {
  Load(
      "pool\n{\n\tsurfaceparm WATER_FOG\n\tmap textures/pool\n\tdetail textures/detail\n\ttcMod rotate 45\n}\n"
      "plain\n{\n\tmap textures/plain\n}\n"
      "mirror\n{\n\tsurfaceparm MIRROR\n}\n");
  SurfaceShader pool;
  ASSERT_TRUE(pool.SetupSurfaceShader("pool", 0));
  EXPECT_STREQ(pool.texturePath, "base/textures/pool");
  EXPECT_STREQ(pool.detailPath, "base/textures/detail");
  EXPECT_EQ(pool.detailOn, 1);
  EXPECT_EQ(pool.rotateOn, 1);
  EXPECT_EQ(pool.rotateSpeed, 45.0f);
  // The single value WATER_FOG holds both words, and fog, tested after water, gives kind 2.
  EXPECT_EQ(pool.kind, 2) << "WATER and FOG: the later test wins";
  EXPECT_EQ(pool.blendOn, 0);

  SurfaceShader plain;
  // The free function taking the shader as its first argument sets the same fields as the member.
  ASSERT_TRUE(SetupSurfaceShader(plain, "plain", 0));
  EXPECT_STREQ(plain.detailPath, "base/");
  EXPECT_EQ(plain.detailOn, 0);
  EXPECT_EQ(plain.rotateOn, 0);
  EXPECT_EQ(plain.kind, 0);

  SurfaceShader mirror;
  ASSERT_TRUE(mirror.SetupSurfaceShader("mirror", 0));
  // A block without a map line leaves the texture path as the bare prefix.
  EXPECT_STREQ(mirror.texturePath, "base/") << "no map line";
  EXPECT_EQ(mirror.kind, 3);

  SurfaceShader none;
  // A name without a block gives false, and the texture id passed in stays in the shader.
  EXPECT_FALSE(none.SetupSurfaceShader("nowhere", 42));
  EXPECT_EQ(none.textureId, 42u);
}

struct SurfaceCase {
  const char* label;
  const char* lines;  // the block's body
  int32_t kind;
  uint8_t detailOn;
  const char* detailPath;
};

class SurfaceFromBlock : public ShaderScriptsTest, public ::testing::WithParamInterface<SurfaceCase> {};

// Each case wraps its lines in a block named "surface" and checks the kind and detail fields the
// setup derives from them.
TEST_P(SurfaceFromBlock, KindAndDetail) {
  const SurfaceCase c = GetParam();
  Load(std::string("surface\n{\n") + c.lines + "}\n");
  SurfaceShader shader;
  ASSERT_TRUE(shader.SetupSurfaceShader("surface", 0));
  EXPECT_EQ(shader.kind, c.kind);
  EXPECT_EQ(shader.detailOn, c.detailOn);
  EXPECT_STREQ(shader.detailPath, c.detailPath);
}

// Every surfaceparm line is read: water gives 1, fog 2 and mirror 3, with mirror over fog over
// water whatever their order; the value must stand on the keyword's line. Detail turns on only
// with a value, even "none", which becomes "base/none", while a bare detail flag in a stage leaves
// it off.
INSTANTIATE_TEST_SUITE_P(
    Content, SurfaceFromBlock,
    ::testing::Values(
        SurfaceCase{"water", "\tsurfaceparm WATER\n", 1, 0, "base/"},
        SurfaceCase{"water_and_fog_in_one_value", "\tsurfaceparm WATER_FOG\n", 2, 0, "base/"},
        SurfaceCase{"mirror", "\tsurfaceparm MIRROR\n", 3, 0, "base/"},
        SurfaceCase{"every_line_counts", "\tsurfaceparm nolightmap\n\tsurfaceparm trans\n\tsurfaceparm water\n", 1, 0,
                    "base/"},
        SurfaceCase{"fog_after_nolightmap", "\tsurfaceparm nolightmap\n\tSurfaceParm Fog\n", 2, 0, "base/"},
        SurfaceCase{"fog_wins_over_water_in_any_order", "\tsurfaceparm fog\n\tsurfaceparm water\n", 2, 0, "base/"},
        SurfaceCase{"mirror_wins", "\tsurfaceparm Mirror\n\tsurfaceparm FOG\n", 3, 0, "base/"},
        SurfaceCase{"no_kind", "\tsurfaceparm nolightmap\n\tsurfaceparm trans\n", 0, 0, "base/"},
        SurfaceCase{"commented_out", "\t// surfaceparm water\n", 0, 0, "base/"},
        SurfaceCase{"value_on_the_next_line", "\tsurfaceparm\n\tfog\n", 0, 0, "base/"},
        SurfaceCase{"detail_image", "\tmap textures/a\n\tdetail textures/d\n", 0, 1, "base/textures/d"},
        SurfaceCase{"detail_none", "\tmap textures/a\n\tdetail none\n", 0, 1, "base/none"},
        SurfaceCase{"detail_stage_flag",
                    "\tsurfaceparm nolightmap\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/d\n"
                    "\t\tblendFunc GL_DST_COLOR GL_SRC_COLOR\n\t\tdetail\n\t\ttcMod scale 9 9\n\t}\n",
                    0, 0, "base/"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// The sky flag is 1 only for "surfaceparm sky" as a whole word on one line, in any case and with
// CRLF line ends; skyparms alone, a commented line, a value on the next line, skybox or nosky
// leave it 0.
TEST_F(ShaderScriptsTest, SkyShadersAreKnownByTheirBlock) {
  struct Case {
    const char* lines;
    uint8_t sky;
  };
  const Case cases[] = {
      {"\tsurfaceparm sky\n", 1},
      {"\tqer_editorimage t/ed.tga\r\n\tSurfaceParm SKY\r\n\tq3map_sun 1 1 1 100 0 90\r\n", 1},
      {"\tsurfaceparm noimpact\n\tsurfaceparm nolightmap\n\tsurfaceparm sky\n\tskyparms env/x 512 -\n", 1},
      {"\tskyparms env/x 512 -\n", 0},
      {"\t// surfaceparm sky\n", 0},
      {"\tsurfaceparm\n\tsky\n", 0},
      {"\tsurfaceparm skybox\n", 0},
      {"\tsurfaceparm nosky\n\tmap t/a\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Load(std::string("textures/x/tropical\n{\n") + c.lines + "}\n");
    SurfaceShader shader;
    ASSERT_TRUE(shader.SetupSurfaceShader("textures/x/tropical", 0));
    EXPECT_EQ(shader.sky, c.sky);
  }
}

// The image stage after the lightmap stage gives the texture path; its blendFunc turns blending
// on, the rotate line is read in any case, and the water surfaceparm gives kind 1.
TEST_F(ShaderScriptsTest, RealWorldBlockAnswersItsImageStage) {
  Load(
      "textures/base/floor\n{\n\tqer_editorimage textures/base/floor.tga\n\tsurfaceparm nolightmap\n"
      "\tsurfaceparm water\n\t{\n\t\tmap $lightmap\n\t\trgbGen identity\n\t}\n"
      "\t{\n\t\tmap textures/base/floor.tga\n\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t\ttcMod Rotate 20\n\t}\n}\n");
  SurfaceShader shader;
  ASSERT_TRUE(shader.SetupSurfaceShader("textures/base/floor", 0));
  EXPECT_STREQ(shader.texturePath, "base/textures/base/floor.tga");
  EXPECT_EQ(shader.blendOn, 1);
  EXPECT_EQ(shader.blendSrc, 0u) << "GL_DST_COLOR is none of the blend names: the factors stay";
  EXPECT_EQ(shader.blendDst, 0u);
  EXPECT_EQ(shader.rotateOn, 1);
  EXPECT_EQ(shader.rotateSpeed, 20.0f);
  EXPECT_EQ(shader.kind, 1);
  EXPECT_EQ(shader.detailOn, 0);
}

TEST_F(ShaderScriptsTest, OverlongValuesStayInsideThePaths) {
  Load("long\n{\n\tmap " + std::string(900, 'm') + "\n}\nlong2\n{\n\tdetail " + std::string(900, 'd') + "\n}\n");
  SurfaceShader shader;
  ASSERT_TRUE(shader.SetupSurfaceShader("long", 0));
  // A 900-character map value is cut to the texture path array, less one byte for the terminating
  // NUL.
  EXPECT_EQ(strlen(shader.texturePath), sizeof shader.texturePath - 1);
  SurfaceShader shader2;
  ASSERT_TRUE(shader2.SetupSurfaceShader("long2", 0));
  // The detail path is cut the same way, to its own array's size less one.
  EXPECT_EQ(strlen(shader2.detailPath), sizeof shader2.detailPath - 1);
}

// ---- colours ------------------------------------------------------------------------------

static_assert(ColorRed.x == 232.0f / 256.0f, "colours are constant expressions");

// Each row gives a colour and the byte values its components stand for; every component equals its
// byte divided by 256 exactly, so a full byte is 255/256, not 1.
TEST(Colours, EveryComponentIsAMultipleOf1Over256) {
  struct {
    Vec3 colour;
    int r, g, b;
  } table[] = {{ColorRed, 232, 0, 6},           {ColorGreen, 3, 255, 38},     {ColorBlue, 0, 143, 254},
               {ColorBlack, 0, 0, 0},           {ColorYellow, 255, 255, 60},  {ColorCyan, 0, 219, 254},
               {ColorPurple, 156, 0, 156},      {ColorNavy, 0, 0, 127},       {ColorMaroon, 127, 0, 0},
               {ColorOrange, 252, 127, 0},      {ColorTeal, 0, 147, 147},     {ColorGrey, 127, 127, 127},
               {ColorLightGrey, 210, 210, 210}, {ColorSeaGreen, 0, 131, 126}, {ColorPink, 255, 124, 230},
               {ColorBrown, 122, 74, 28},       {ColorBlack2, 0, 0, 0}};
  for (const auto& row : table) {
    EXPECT_EQ(row.colour.x, row.r / 256.0f);
    EXPECT_EQ(row.colour.y, row.g / 256.0f);
    EXPECT_EQ(row.colour.z, row.b / 256.0f);
  }
  EXPECT_EQ(ColorYellow.x, 0.99609375f) << "a full channel is 255/256";
  // White is the one colour checked at exactly 1.0 in each component rather than a multiple of
  // 1/256.
  EXPECT_EQ(ColorWhite.x, 1.0f);
  EXPECT_EQ(ColorWhite.y, 1.0f);
  EXPECT_EQ(ColorWhite.z, 1.0f);
}

// Each of the six extent vectors is checked against exact values for all three components.
TEST(Colours, TheGameHeaderAddsSixExtents) {
  struct {
    Vec3 extent;
    float x, y, z;
  } table[] = {{GameExtent1, 0, 25, 0}, {GameExtent2, 2, 2, 2},  {GameExtent3, 0, 10, 0},
               {GameExtent4, 5, 25, 5}, {GameExtent5, 4, 28, 4}, {GameExtent6, 5, 25, 5}};
  for (const auto& row : table) {
    EXPECT_EQ(row.extent.x, row.x);
    EXPECT_EQ(row.extent.y, row.y);
    EXPECT_EQ(row.extent.z, row.z);
  }
}

}  // namespace
