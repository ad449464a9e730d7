// The benchmarks' count of pixel work under a real context: figures for frames whose pixels
// are known, and "n/a" for a figure whose query could not run because a query of its kind was
// running already, that query going on untouched.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/gl/fragment_counter.h"
#include "engine/gl/gl_caps.h"
#include "tests/support/gl_suite_test.h"

namespace {

constexpr int kSize = 128;
constexpr long kFrames = 3;
constexpr int kLayers = 2;  // full-window quads a frame

class FragmentCounterGl : public GlSuiteTest<kSize, kSize> {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_->ok()) << gl_->error();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_CULL_FACE, GL_FOG, GL_LIGHTING}) glDisable(cap);
    while (glGetError() != GL_NO_ERROR) {}
  }

  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  // Counts kFrames frames, each covering every pixel kLayers times; the formatted figures.
  static std::string CountFrames() {
    FragmentCounter counter;
    counter.Begin();
    EXPECT_TRUE(counter.counting());
    for (long frame = 0; frame < kFrames; ++frame) {
      glClear(GL_COLOR_BUFFER_BIT);
      for (int layer = 0; layer < kLayers; ++layer) {
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(kSize, 0);
        glVertex2f(kSize, kSize);
        glVertex2f(0, kSize);
        glEnd();
      }
    }
    char text[96];
    FormatFragmentFigures(counter.End(kFrames, kSize, kSize), text, sizeof text);
    return text;
  }
};

TEST_F(FragmentCounterGl, AFigureWhoseQueryCouldNotRunSaysNotAvailable) {
  const bool statistics = HasGlExtension("GL_ARB_pipeline_statistics_query");
  const std::string counted = statistics ? "[0-9]+\\.[0-9][0-9]" : "n/a";
  const struct {
    const char* name;
    GLenum ownTarget;     // a query of the test's own running meanwhile; 0 for none
    const char* figures;  // what the counter says (a pattern)
  } kCases[] = {
      {"nothing else running", 0, "R rasterized, 2\\.00 passed per pixel"},
      {"the test's samples-passed query", GL_SAMPLES_PASSED, "R rasterized, n/a passed per pixel"},
      // Another target of the same kind: GL refuses the counter's begin without it showing in
      // the counter's own target.
      {"the test's any-samples-passed query", GL_ANY_SAMPLES_PASSED, "R rasterized, n/a passed per pixel"},
      {"the test's fragment-shader query", GL_FRAGMENT_SHADER_INVOCATIONS_ARB,
       "n/a rasterized, 2\\.00 passed per pixel"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.ownTarget == GL_FRAGMENT_SHADER_INVOCATIONS_ARB && !statistics) continue;
    GLuint own = 0;
    if (c.ownTarget != 0) {
      glGenQueries(1, &own);
      glBeginQuery(c.ownTarget, own);
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    const std::string figures = CountFrames();
    std::string pattern = c.figures;
    if (pattern[0] == 'R') pattern.replace(0, 1, counted);
    EXPECT_TRUE(std::regex_match(figures, std::regex(pattern))) << figures << " is not " << pattern;
    if (c.ownTarget == 0) continue;
    // The test's own query ran on through the counter's frames and counted them all.
    GLint current = 0;
    glGetQueryiv(c.ownTarget, GL_CURRENT_QUERY, &current);
    EXPECT_EQ(static_cast<GLuint>(current), own);
    glEndQuery(c.ownTarget);
    GLuint64 result = 0;
    glGetQueryObjectui64v(own, GL_QUERY_RESULT, &result);
    glDeleteQueries(1, &own);
    if (c.ownTarget == GL_SAMPLES_PASSED) {
      EXPECT_EQ(result, static_cast<GLuint64>(kFrames) * kLayers * kSize * kSize);
    } else if (c.ownTarget == GL_ANY_SAMPLES_PASSED) {
      EXPECT_EQ(result, 1u);
    } else {
      EXPECT_GT(result, 0u);
    }
  }
}

}  // namespace
