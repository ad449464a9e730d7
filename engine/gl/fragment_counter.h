#pragma once
// The pixel work of a run of frames, for benchmarks: the fragments the rasteriser shades (a
// pipeline-statistics query, where the driver has GL_ARB_pipeline_statistics_query) and the
// samples that pass the depth test (an occlusion query), each per pixel of the window and frame.
// On a software rasteriser the pixel is the cost, so these say what a frame asks of it.
#include <cstddef>

// Negative for a figure that was not counted: the driver cannot count it, or another query of
// its kind was running already (GL runs one at a time), so that its own could not start.
struct FragmentFigures {
  double rasterized = -1;  // per pixel and frame
  double passed = -1;      // per pixel and frame
};

// The queries live from Begin to End only, so a counter may outlive the GL context. A query of
// someone else's that runs when Begin is called goes on untouched.
class FragmentCounter {
public:
  // Before the first frame's clear; nothing while counting already. Needs a current context.
  void Begin();
  bool counting() const { return counting_; }
  // After the last frame's swap: the figures of those frames, drawn in a window of
  // width x height pixels. Waits for the driver to finish them.
  FragmentFigures End(long frames, int width, int height);

private:
  static constexpr int kQueries = 2;  // samples passed; fragment shader invocations
  unsigned queries_[kQueries] = {0, 0};
  bool running_[kQueries] = {false, false};
  bool counting_ = false;
};

// "R rasterized, P passed per pixel", a figure that was not counted being "n/a".
void FormatFragmentFigures(const FragmentFigures& figures, char* text, size_t size);
