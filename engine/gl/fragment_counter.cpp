// The benchmarks' count of pixel work: two GL queries over a run of frames.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl/fragment_counter.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "engine/gl/gl_caps.h"

void FragmentCounter::Begin() {
  if (counting_) return;
  glGenQueries(2, queries_);
  statistics_ = HasGlExtension("GL_ARB_pipeline_statistics_query");
  glBeginQuery(GL_SAMPLES_PASSED, queries_[0]);
  if (statistics_) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries_[1]);
  counting_ = true;
}

FragmentFigures FragmentCounter::End(long frames, int width, int height) {
  FragmentFigures figures;
  if (!counting_) return figures;
  counting_ = false;
  if (statistics_) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 passed = 0, shaded = 0;
  glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &passed);
  if (statistics_) glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &shaded);
  glDeleteQueries(2, queries_);
  const double pixels = static_cast<double>(width) * height * static_cast<double>(frames);
  if (pixels <= 0) return figures;
  figures.passed = static_cast<double>(passed) / pixels;
  if (statistics_) figures.rasterized = static_cast<double>(shaded) / pixels;
  return figures;
}

void FormatFragmentFigures(const FragmentFigures& figures, char* text, size_t size) {
  char rasterized[32] = "n/a";
  if (figures.rasterized >= 0) snprintf(rasterized, sizeof rasterized, "%.2f", figures.rasterized);
  snprintf(text, size, "%s rasterized, %.2f passed per pixel", rasterized, figures.passed);
}
