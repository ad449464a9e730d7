#include "engine/level/occlusion_buffer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// How far behind the covering faces (in normalised depth) a face must lie to be left out: well
// above the rounding of both this code and the depth buffer (24 bits), so that no pixel the
// depth test would have let through is lost.
constexpr float kDepthMargin = 1e-5f;
// Corners nearer the eye plane than this (clip w) are not projected: such faces are drawn.
constexpr float kNearestW = 1e-3f;
// Pixels added round a cell before asking whether a triangle covers it, and round a face's
// rectangle, against the rasteriser's snapping of corners and its rules for pixels on edges.
constexpr float kEdgeSlack = 1.0f;

}  // namespace

bool OcclusionBuffer::Begin() {
  active_ = false;
  GLint polygonMode[2] = {GL_FILL, GL_FILL}, depthFunc = GL_LESS, cullMode = GL_BACK, frontFace = GL_CCW;
  GLint viewport[4] = {0, 0, 0, 0};
  GLboolean depthWrites = GL_FALSE;
  GLfloat depthRange[2] = {0, 1};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  glGetFloatv(GL_DEPTH_RANGE, depthRange);
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (!glIsEnabled(GL_DEPTH_TEST) || !depthWrites || (depthFunc != GL_LESS && depthFunc != GL_LEQUAL) ||
      glIsEnabled(GL_ALPHA_TEST) || glIsEnabled(GL_STENCIL_TEST) || polygonMode[0] != GL_FILL ||
      polygonMode[1] != GL_FILL || !(depthRange[0] < depthRange[1]) || viewport[2] <= 0 || viewport[3] <= 0)
    return false;
  culledWinding_ = 0;
  if (glIsEnabled(GL_CULL_FACE)) {
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    if (cullMode == GL_FRONT_AND_BACK) return false;
    const int front = frontFace == GL_CW ? -1 : 1;
    culledWinding_ = cullMode == GL_FRONT ? front : -front;
  }
  GLfloat model[16], projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * model[c * 4 + k];
      clip_[c * 4 + r] = sum;
    }
  originX_ = static_cast<float>(viewport[0]);
  originY_ = static_cast<float>(viewport[1]);
  width_ = static_cast<float>(viewport[2]);
  height_ = static_cast<float>(viewport[3]);
  cellWidth_ = width_ / kColumns;
  cellHeight_ = height_ / kRows;
  depth_.assign(static_cast<size_t>(kColumns) * kRows, 1.0f);
  active_ = true;
  return true;
}

bool OcclusionBuffer::Project(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount) {
  points_.resize(static_cast<size_t>(std::max(indexCount, 0)));
  const float* m = clip_;
  for (int i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertices.size()) return false;
    const Vec3& p = vertices[indices[i]].position;
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (!(w > kNearestW)) return false;
    const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
    const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
    const float z = (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w;
    points_[i] = WindowPoint{originX_ + (x + 1) * 0.5f * width_, originY_ + (y + 1) * 0.5f * height_, z};
  }
  return true;
}

bool OcclusionBuffer::IsHidden(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount,
                               CellRect* open, CellRect* extent) {
  const CellRect grid{0, 0, kColumns - 1, kRows - 1};
  if (open) *open = grid;
  if (extent) *extent = grid;
  if (!active_ || indexCount < 3 || !Project(vertices, indices, indexCount)) return false;
  float minX = points_[0].x, maxX = minX, minY = points_[0].y, maxY = minY, nearest = points_[0].z;
  for (int i = 1; i < indexCount; ++i) {
    minX = std::min(minX, points_[i].x);
    maxX = std::max(maxX, points_[i].x);
    minY = std::min(minY, points_[i].y);
    maxY = std::max(maxY, points_[i].y);
    nearest = std::min(nearest, points_[i].z);
  }
  minX -= originX_ + kEdgeSlack;
  maxX -= originX_ - kEdgeSlack;
  minY -= originY_ + kEdgeSlack;
  maxY -= originY_ - kEdgeSlack;
  if (maxX < 0 || maxY < 0 || minX > width_ || minY > height_) return true;  // outside the viewport
  if (nearest > 1.0f) return true;                                           // beyond the far plane
  const int c0 = std::max(0, static_cast<int>(minX / cellWidth_));
  const int c1 = std::min(kColumns - 1, static_cast<int>(maxX / cellWidth_));
  const int r0 = std::max(0, static_cast<int>(minY / cellHeight_));
  const int r1 = std::min(kRows - 1, static_cast<int>(maxY / cellHeight_));
  const float limit = nearest - kDepthMargin;
  // A cell lets the face show unless a nearer face covers it wholly.
  const auto shows = [&](int column, int row) { return depth_[static_cast<size_t>(row) * kColumns + column] >= limit; };
  const auto rowShows = [&](int row, int from, int to) {
    for (int c = from; c <= to; ++c)
      if (shows(c, row)) return true;
    return false;
  };
  const auto columnShows = [&](int column, int from, int to) {
    for (int r = from; r <= to; ++r)
      if (shows(column, r)) return true;
    return false;
  };
  // The block of the cells it shows in, from its sides inwards: a face seen whole stops each
  // side at its first cell.
  int bottom = r0;
  while (bottom <= r1 && !rowShows(bottom, c0, c1)) ++bottom;
  if (bottom > r1) return true;
  if (extent) *extent = CellRect{c0, r0, c1, r1};
  if (!open) return false;
  int top = r1;
  while (top > bottom && !rowShows(top, c0, c1)) --top;
  int left = c0;
  while (left < c1 && !columnShows(left, bottom, top)) ++left;
  int right = c1;
  while (right > left && !columnShows(right, bottom, top)) --right;
  *open = CellRect{left, bottom, right, top};
  return false;
}

void OcclusionBuffer::CellPixels(const CellRect& cells, int (&box)[4]) const {
  box[0] = static_cast<int>(std::floor(originX_ + cells.column0 * cellWidth_)) - 1;
  box[1] = static_cast<int>(std::floor(originY_ + cells.row0 * cellHeight_)) - 1;
  box[2] = static_cast<int>(std::ceil(originX_ + (cells.column1 + 1) * cellWidth_)) + 1;
  box[3] = static_cast<int>(std::ceil(originY_ + (cells.row1 + 1) * cellHeight_)) + 1;
}

namespace {

// The depth across the window of one triangle: depth = z + dzdx (x - x0) + dzdy (y - y0).
struct DepthPlane {
  float x0, y0, z, dzdx, dzdy;
};

}  // namespace

void OcclusionBuffer::Add(const std::vector<MapVertex>& vertices, const uint32_t* indices, int indexCount) {
  if (!active_ || indexCount < 3 || !Project(vertices, indices, indexCount)) return;
  const int triangles = indexCount / 3;
  // A convex face is usually stored as a fan from its first corner: then its outline, not each
  // triangle, bounds the cells it covers (the cells along the inner edges are covered too).
  bool fan = triangles > 1;
  for (int t = 1; t < triangles && fan; ++t)
    fan = indices[3 * t] == indices[0] && indices[3 * t + 1] == indices[3 * t - 1];
  if (fan) {
    ring_.clear();
    ring_.push_back(points_[0]);
    ring_.push_back(points_[1]);
    for (int t = 0; t < triangles; ++t) ring_.push_back(points_[3 * t + 2]);
    int winding = 0;
    for (size_t i = 0; i < ring_.size() && fan; ++i) {
      const WindowPoint& p = ring_[i];
      const WindowPoint& q = ring_[(i + 1) % ring_.size()];
      const WindowPoint& r = ring_[(i + 2) % ring_.size()];
      const float turn = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
      if (std::fabs(turn) < 1e-3f) continue;  // corners on one line
      const int sign = turn > 0 ? 1 : -1;
      if (winding == 0) winding = sign;
      fan = sign == winding;
    }
    if (fan && winding != 0) {
      if (winding != culledWinding_) CoverPolygon(ring_.data(), static_cast<int>(ring_.size()), winding, 0, triangles);
      return;
    }
  }
  for (int t = 0; t < triangles; ++t) {
    const WindowPoint& a = points_[3 * t];
    const WindowPoint& b = points_[3 * t + 1];
    const WindowPoint& c = points_[3 * t + 2];
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1.0f) continue;  // too small to cover a cell
    const int winding = area > 0 ? 1 : -1;
    if (winding == culledWinding_) continue;  // culled: leaves no depth
    CoverPolygon(&points_[3 * t], 3, winding, t, 1);
  }
}

void OcclusionBuffer::CoverPolygon(const WindowPoint* ring, int count, int winding, int firstTriangle,
                                   int triangleCount) {
  // The depth planes of the triangles: over a cell the farthest of them all bounds the depth
  // of the polygon (each point lies in one of the triangles).
  DepthPlane planes[16];
  int planeCount = 0;
  for (int t = firstTriangle; t < firstTriangle + triangleCount; ++t) {
    const WindowPoint& a = points_[3 * t];
    const WindowPoint& b = points_[3 * t + 1];
    const WindowPoint& c = points_[3 * t + 2];
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-6f) continue;  // no plane: its neighbours bound its points
    if (planeCount == 16) return;           // more than a face's outline needs here: left as no occluder
    planes[planeCount++] = DepthPlane{a.x, a.y, a.z, ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area,
                                      ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / area};
  }
  if (planeCount == 0) return;
  float minX = ring[0].x, maxX = minX, minY = ring[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, ring[i].x);
    maxX = std::max(maxX, ring[i].x);
    minY = std::min(minY, ring[i].y);
    maxY = std::max(maxY, ring[i].y);
  }
  const int c0 = std::max(0, static_cast<int>(std::floor((minX - originX_) / cellWidth_)));
  const int c1 = std::min(kColumns - 1, static_cast<int>(std::floor((maxX - originX_) / cellWidth_)));
  const int r0 = std::max(0, static_cast<int>(std::floor((minY - originY_) / cellHeight_)));
  const int r1 = std::min(kRows - 1, static_cast<int>(std::floor((maxY - originY_) / cellHeight_)));
  const float halfW = cellWidth_ / 2 + kEdgeSlack, halfH = cellHeight_ / 2 + kEdgeSlack;
  for (int r = r0; r <= r1; ++r) {
    const float y = originY_ + (r + 0.5f) * cellHeight_;
    for (int col = c0; col <= c1; ++col) {
      const float x = originX_ + (col + 0.5f) * cellWidth_;
      // Wholly inside when, along each edge, the corner of the cell farthest out is inside:
      // winding x ((q - p) x (corner - p)) >= 0.
      bool inside = true;
      for (int e = 0; e < count && inside; ++e) {
        const WindowPoint& p = ring[e];
        const WindowPoint& q = ring[(e + 1) % count];
        const float ex = -(q.y - p.y) * winding, ey = (q.x - p.x) * winding;
        inside = ex * (x - p.x) + ey * (y - p.y) - std::fabs(ex) * halfW - std::fabs(ey) * halfH >= 0;
      }
      if (!inside) continue;
      float farthest = -1e30f;
      for (int k = 0; k < planeCount; ++k) {
        const DepthPlane& d = planes[k];
        farthest = std::max(farthest, d.z + d.dzdx * (x - d.x0) + d.dzdy * (y - d.y0) + std::fabs(d.dzdx) * halfW +
                                          std::fabs(d.dzdy) * halfH);
      }
      float& cell = depth_[static_cast<size_t>(r) * kColumns + col];
      cell = std::min(cell, farthest);
    }
  }
}
