#pragma once
// A coarse depth buffer kept on the CPU for one frame of the opaque pass. The pass offers it
// the faces nearest first: a face whose every window cell is already covered by nearer faces
// is left out (the depth test would reject each of its pixels, so the picture is the same and
// the rasteriser never sees it), and each face that is drawn is added as an occluder. Both
// answers are conservative: a cell counts as covered only when one triangle covers it wholly,
// with the farthest depth that triangle has over it, and a face counts as hidden only when its
// nearest depth lies behind every cell of its window rectangle.
#include <cstdint>
#include <vector>

#include "engine/level/level_data.h"

class OcclusionBuffer {
public:
  static constexpr int kColumns = 128;
  static constexpr int kRows = 96;

  // Starts a frame for the current GL state; false (and every face visible) when that state
  // would let a hidden face change the picture: no depth test or depth writes, a depth test
  // other than less or less-or-equal, alpha or stencil tests, polygons not filled, both windings
  // culled, or an empty viewport.
  bool Begin();
  bool active() const { return active_; }
  // Whether a drawn face covers the cell wholly (nothing behind it can show there).
  bool IsCovered(int column, int row) const {
    return active_ && depth_[static_cast<size_t>(row) * kColumns + column] < 1.0f;
  }
  // Every face visible until the next Begin.
  void Stop() { active_ = false; }

  // A block of cells, corners included; empty when column0 > column1 or row0 > row1.
  struct CellRect {
    int column0 = 0, row0 = 0, column1 = -1, row1 = -1;
    int Cells() const { return column0 > column1 || row0 > row1 ? 0 : (column1 - column0 + 1) * (row1 - row0 + 1); }
  };
  // Whether the face (its triangles given as indices into vertices) is certainly hidden by the
  // faces added so far, or lies wholly outside the viewport. When it is not and open is given,
  // *open is set to a block holding every cell of the face's window rectangle that the faces
  // added so far do not hide it in (the whole grid when it could not be projected), and
  // *extent to that rectangle's cells: outside *open the face shows no pixel.
  bool IsHidden(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount,
                CellRect* open = nullptr, CellRect* extent = nullptr);
  // The window pixels (x0, y0, x1, y1; x1 and y1 excluded) that hold every pixel centre of
  // the cells, a pixel more each way against rounding.
  void CellPixels(const CellRect& cells, int (&box)[4]) const;
  // Adds the triangles that the rasteriser will draw (not culled) as occluders.
  void Add(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount);

private:
  struct WindowPoint {
    float x, y, z;  // window pixels; normalised depth, -1 near to 1 far
  };
  // Lowers the cells that the convex polygon ring (count corners running the winding way round)
  // covers wholly to the farthest depth there of triangles firstTriangle.. of the face.
  void CoverPolygon(const WindowPoint* ring, int count, int winding, int firstTriangle, int triangleCount);
  // False when a corner lies on or behind the eye plane.
  bool Project(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount);

  bool active_ = false;
  float clip_[16] = {};  // projection x modelview, column by column
  float originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
  float cellWidth_ = 1, cellHeight_ = 1;
  int culledWinding_ = 0;  // +1: counter-clockwise triangles (as seen in the window) are culled; -1 clockwise; 0 none
  std::vector<float> depth_;         // per cell: the farthest depth of a triangle covering it wholly; 1 when none does
  std::vector<WindowPoint> points_;  // the face being looked at, one per index
  std::vector<WindowPoint> ring_;    // its outline when it is a convex fan
};
