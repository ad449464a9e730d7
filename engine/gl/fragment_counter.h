#pragma once
// The pixel work of a run of frames, for benchmarks: the fragments the rasteriser shades (a
// pipeline-statistics query, where the driver has GL_ARB_pipeline_statistics_query) and the
// samples that pass the depth test (an occlusion query), each per pixel of the window and frame.
// On a software rasteriser the pixel is the cost, so these say what a frame asks of it.
#include <cstddef>

struct FragmentFigures {
  double rasterized = -1;  // per pixel and frame; negative where the driver cannot count them
  double passed = 0;       // per pixel and frame
};

// The queries live from Begin to End only, so a counter may outlive the GL context.
class FragmentCounter {
public:
  // Before the first frame's clear; nothing while counting already. Needs a current context.
  void Begin();
  bool counting() const { return counting_; }
  // After the last frame's swap: the figures of those frames, drawn in a window of
  // width x height pixels. Waits for the driver to finish them.
  FragmentFigures End(long frames, int width, int height);

private:
  unsigned queries_[2] = {0, 0};  // samples passed; fragment shader invocations
  bool statistics_ = false;
  bool counting_ = false;
};

// "R rasterized, P passed per pixel", R being "n/a" where the driver cannot count fragments.
void FormatFragmentFigures(const FragmentFigures& figures, char* text, size_t size);
