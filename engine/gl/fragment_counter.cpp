// The benchmarks' count of pixel work: two GL queries over a run of frames.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl/fragment_counter.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "engine/gl/gl_caps.h"

namespace {

constexpr GLenum kTargets[] = {GL_SAMPLES_PASSED, GL_FRAGMENT_SHADER_INVOCATIONS_ARB};

GLuint CurrentQuery(GLenum target) {
  GLint current = 0;
  glGetQueryiv(target, GL_CURRENT_QUERY, &current);
  return static_cast<GLuint>(current);
}

// Starts query on target unless a query of that kind runs already; true when it runs. A begin
// the driver refused anyway (another occlusion target's query, say) is found by asking again,
// and its error is taken off so that nobody else reads it as theirs.
bool StartQuery(GLenum target, GLuint query) {
  if (CurrentQuery(target) != 0) return false;
  glBeginQuery(target, query);
  if (CurrentQuery(target) == query) return true;
  glGetError();
  return false;
}

// The query's count, waiting for it; false when it never ran to a result.
bool QueryCount(GLuint query, double& count) {
  GLuint64 value = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
  GLuint available = GL_FALSE;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
  if (available != GL_TRUE) return false;
  count = static_cast<double>(value);
  return true;
}

}  // namespace

void FragmentCounter::Begin() {
  if (counting_) return;
  glGenQueries(kQueries, queries_);
  const bool statistics = HasGlExtension("GL_ARB_pipeline_statistics_query");
  for (int i = 0; i < kQueries; ++i) {
    running_[i] = (i == 0 || statistics) && StartQuery(kTargets[i], queries_[i]);
  }
  counting_ = true;
}

FragmentFigures FragmentCounter::End(long frames, int width, int height) {
  FragmentFigures figures;
  if (!counting_) return figures;
  counting_ = false;
  for (int i = kQueries - 1; i >= 0; --i) {
    if (running_[i]) glEndQuery(kTargets[i]);
  }
  double counts[kQueries] = {-1, -1};
  for (int i = 0; i < kQueries; ++i) {
    if (running_[i] && !QueryCount(queries_[i], counts[i])) counts[i] = -1;
    running_[i] = false;
  }
  glDeleteQueries(kQueries, queries_);
  const double pixels = static_cast<double>(width) * height * static_cast<double>(frames);
  if (pixels <= 0) return figures;
  if (counts[0] >= 0) figures.passed = counts[0] / pixels;
  if (counts[1] >= 0) figures.rasterized = counts[1] / pixels;
  return figures;
}

void FormatFragmentFigures(const FragmentFigures& figures, char* text, size_t size) {
  char rasterized[32] = "n/a", passed[32] = "n/a";
  if (figures.rasterized >= 0) snprintf(rasterized, sizeof rasterized, "%.2f", figures.rasterized);
  if (figures.passed >= 0) snprintf(passed, sizeof passed, "%.2f", figures.passed);
  snprintf(text, size, "%s rasterized, %s passed per pixel", rasterized, passed);
}
