// The level draw: three passes over the BSP leaves that the camera's cluster can see and that
// lie in the view frustum (opaque faces: texture x lightmap x detail; fog surfaces; water), with
// the sky box drawn after the opaque faces, behind everything, where they left the screen empty
// within the window area of the visible sky faces (not at all when none is in view).
// The vertices sit in a GL buffer object built at load; the opaque faces of a frame, gathered
// nearest first, are drawn one batch per combination of textures, the batches nearest first;
// the fog and water passes walk only the fog and water faces that each visible leaf lists. The
// pass states its whole GL state through the engine's state owner, the cut-out (alpha) test
// only for the textures that can cut anything out.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/level/level_render.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/bench_frames.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_report.h"
#include "engine/level/frustum.h"
#include "engine/level/level_data.h"
#include "engine/level/level_draw_data.h"
#include "engine/level/level_queries.h"

LevelRenderShared LevelRenderer::shared;

namespace {

constexpr GLsizei kVertexStride = sizeof(MapVertex);
// Water is added over what lies behind it at this share of its texels' alpha.
constexpr float kWaterAlpha = 0.85f;

// Whether the game's cut-out test (alpha greater than kGlAlphaCut) could take away a pixel
// drawn with texels whose least alpha is minAlpha of 255, scaled by what it is modulated with:
// only then is the test worth what it costs a software rasteriser (which must shade a pixel
// before its depth test while the test is on). Where it cannot cut anything the picture is the
// same without it; a little is kept in hand for the rounding of filtered texels.
bool AlphaTestCanCut(float minAlpha) {
  return minAlpha < 255.0f * kGlAlphaCut + 8.0f || LevelRenderer::shared.cutOutEverywhere;
}

}  // namespace

void ResetLevelRender() { LevelRenderer::shared = LevelRenderShared{}; }

void FaceBitset::ResizeFaceBitset(int n) {
  const int count = (n < 0 ? 0 : n) / 32 + 1;
  std::vector<uint32_t>(static_cast<size_t>(count), 0u).swap(words);
  wordCount = count;
}

void FaceBitset::ClearFaceBitset() {
  if (!words.empty()) memset(words.data(), 0, words.size() * sizeof(uint32_t));
}

void FaceBitset::FreeFaceBitset() {
  std::vector<uint32_t>().swap(words);
  wordCount = 0;
}

void LevelRenderer::DrawSkyBox(float cx, float cy, float cz, float w, float h, float d) {
  const float x0 = cx - w / 2, y0 = cy - h / 2, z0 = cz - d / 2;
  const float x1 = x0 + w, y1 = y0 + h, z1 = z0 + d;
  struct Corner {
    float s, t, x, y, z;
  };
  const Corner quads[6][4] = {
      {{1, 0, x1, y0, z0}, {1, 1, x1, y1, z0}, {0, 1, x0, y1, z0}, {0, 0, x0, y0, z0}},  // back
      {{1, 0, x0, y0, z1}, {1, 1, x0, y1, z1}, {0, 1, x1, y1, z1}, {0, 0, x1, y0, z1}},  // front
      {{1, 0, x0, y0, z0}, {1, 1, x0, y0, z1}, {0, 1, x1, y0, z1}, {0, 0, x1, y0, z0}},  // bottom
      {{0, 1, x1, y1, z0}, {0, 0, x1, y1, z1}, {1, 0, x0, y1, z1}, {1, 1, x0, y1, z0}},  // top
      {{1, 1, x0, y1, z0}, {0, 1, x0, y1, z1}, {0, 0, x0, y0, z1}, {1, 0, x0, y0, z0}},  // left
      {{0, 0, x1, y0, z0}, {1, 0, x1, y0, z1}, {1, 1, x1, y1, z1}, {0, 1, x1, y1, z0}},  // right
  };
  for (int i = 0; i < kSkyTextureCount; ++i) {
    BindGlTexture(0, level_.skyTextures[i].glName);
    SetGlCap(GlCap::AlphaTest, AlphaTestCanCut(level_.skyTextures[i].minAlpha));
    CountGlDraw();
    glBegin(GL_QUADS);
    for (const Corner& c : quads[i]) {
      glTexCoord2f(c.s, c.t);
      glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
  }
}

namespace {

bool IsLeafInView(const LevelData& map, int cameraCluster, int l) {
  const MapLeaf& leaf = map.leaves[l];
  return IsClusterVisible(map, cameraCluster, leaf.cluster) &&
         gFrustum.IsBoxInFrustum(static_cast<float>(leaf.mins[0]), static_cast<float>(leaf.mins[1]),
                                 static_cast<float>(leaf.mins[2]), static_cast<float>(leaf.maxs[0]),
                                 static_cast<float>(leaf.maxs[1]), static_cast<float>(leaf.maxs[2]));
}

// The leaves the camera's cluster can see and whose box is in the frustum. Taken from the BSP
// tree nearest first (at each node the camera's side before the other, and nothing below a
// node whose box is out of view), so that the opaque pass can draw near faces before the far
// ones they hide; from the last leaf to the first when the tree does not reach every leaf once.
void CollectVisibleLeaves(const LevelData& map, LevelDrawData* data, Vec3 p, std::vector<int>& out) {
  out.clear();
  const int cameraLeaf = FindLeaf(map, p);
  const int cameraCluster = cameraLeaf >= 0 ? map.leaves[cameraLeaf].cluster : -1;
  if (!data || !data->treeWalkable) {
    for (int l = static_cast<int>(map.leaves.size()) - 1; l >= 0; --l)
      if (IsLeafInView(map, cameraCluster, l)) out.push_back(l);
    return;
  }
  std::vector<int32_t>& stack = data->nodeStack;
  stack.clear();
  stack.push_back(0);
  while (!stack.empty()) {
    const int32_t index = stack.back();
    stack.pop_back();
    if (index < 0) {
      const int l = -(index + 1);
      if (IsLeafInView(map, cameraCluster, l)) out.push_back(l);
      continue;
    }
    const float* box = &data->nodeBoxes[static_cast<size_t>(index) * 6];
    if (!gFrustum.IsBoxInFrustum(box[0], box[1], box[2], box[3], box[4], box[5])) continue;
    const MapNode& node = map.nodes[index];
    const MapPlane& plane = map.planes[node.plane];
    const float s = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z - plane.distance;
    stack.push_back(s >= 0 ? node.back : node.front);
    stack.push_back(s >= 0 ? node.front : node.back);
  }
}

// The fog and water passes count every face of every visible leaf, whatever its surface.
int CountLeafFaces(const LevelData& map, const std::vector<int>& leaves) {
  int count = 0;
  for (int l : leaves) count += map.leaves[l].leafFaceCount;
  return count;
}

// The face's own texture: its effect texture when it has one with an image, else its shader's
// texture. Null for a sky shader with an effect: that face keeps whatever unit 0 has bound.
const Texture* FindBaseTexture(const LevelData& map, const MapFace& face) {
  if (face.effectIndex == -1) return &map.shaderTextures[face.shaderIndex];
  if (map.skyFlags[face.shaderIndex]) return nullptr;
  return map.FaceShowsEffectTexture(face) ? &map.effectTextures[face.effectIndex]
                                          : &map.shaderTextures[face.shaderIndex];
}

// A face without a lightmap binds no texture on the lightmap unit, which then passes the
// base texture through unchanged (full brightness).
GLuint LightmapName(const LevelData& map, const MapFace& face) {
  if (face.lightmapIndex < 0 || face.lightmapIndex >= kMaxLevelLightmaps) return 0;
  return map.lightmapTextures[face.lightmapIndex].glName;
}

// Where a field of the vertex records is for the arrays: an offset into the level's buffer
// object, or an address in its vertex array when there is no buffer.
const void* VertexField(const LevelData& map, const LevelDrawData& data, size_t offset) {
  if (data.vertexBuffer != 0) return reinterpret_cast<const void*>(offset);
  return reinterpret_cast<const uint8_t*>(map.vertices.data()) + offset;
}

// Points the vertex array and the texture coordinate arrays of the first textureUnits units at
// the level's vertices (unit 1 at the lightmap uv, the others at the texture uv: the detail
// texture repeats over the base texture's coordinates) and switches the other arrays off: an
// array left on would be read with another draw's pointer.
void PointArraysAtLevel(const LevelData& map, const LevelDrawData& data, int textureUnits) {
  glBindBuffer(GL_ARRAY_BUFFER, data.vertexBuffer);
  SetGlVertexArray(true);
  glVertexPointer(3, GL_FLOAT, kVertexStride, VertexField(map, data, offsetof(MapVertex, position)));
  for (int unit = kGlTextureUnits - 1; unit >= 0; --unit) {
    const bool on = unit < textureUnits;
    SetGlTexCoordArray(unit, on);
    if (!on) continue;
    const size_t field = unit == 1 ? offsetof(MapVertex, lightmapU) : offsetof(MapVertex, textureU);
    glTexCoordPointer(2, GL_FLOAT, kVertexStride, VertexField(map, data, field));
  }
}

// Other draws give client memory to their arrays: the level's buffer must not stay bound.
void UnbindLevelBuffer() { glBindBuffer(GL_ARRAY_BUFFER, 0); }

void DrawIndices(const uint32_t* indices, size_t count) {
  if (count == 0) return;
  CountGlDraw();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

void DrawFaceIndices(const LevelDrawData& data, const MapFace& face, int faceIndex) {
  DrawIndices(&data.indices[data.firstIndex[faceIndex]], static_cast<size_t>(face.meshIndexCount));
}

// Appends face's indices at cursor when they fit; false when they do not.
bool AppendFaceIndices(LevelDrawData& data, const MapFace& face, int faceIndex, size_t& cursor) {
  const size_t count = static_cast<size_t>(face.meshIndexCount);
  if (count > data.batchIndices.size() - cursor) return false;
  std::copy_n(&data.indices[data.firstIndex[faceIndex]], count, &data.batchIndices[cursor]);
  cursor += count;
  return true;
}

// The textures the opaque pass draws a face with; under gWireframe none (texture 0).
OpaqueFaceEntry MakeOpaqueEntry(const LevelData& map, int faceIndex) {
  const MapFace& face = map.faces[faceIndex];
  const int shader = face.shaderIndex;
  OpaqueFaceEntry entry{0, 0, kNoDetail, faceIndex, 0, 0};
  if (map.detailFlags[shader] == 1) entry.detailTexture = gWireframe ? 0 : map.detailTextures[shader].glName;
  if (gWireframe) return entry;
  // Sky faces never reach the opaque pass, so the face has a texture of its own.
  const Texture* base = FindBaseTexture(map, face);
  entry.baseTexture = base->glName;
  entry.lightmapTexture = LightmapName(map, face);
  // The detail unit multiplies the alpha by its own; lightmaps have none.
  float minAlpha = base->minAlpha;
  if (entry.detailTexture != kNoDetail) minAlpha *= map.detailTextures[shader].minAlpha / 255.0f;
  entry.alphaTest = AlphaTestCanCut(minAlpha) ? 1 : 0;
  return entry;
}

bool SameTextures(const OpaqueFaceEntry& a, const OpaqueFaceEntry& b) {
  return a.baseTexture == b.baseTexture && a.lightmapTexture == b.lightmapTexture && a.detailTexture == b.detailTexture;
}

// Faces with the same textures side by side, each run nearest first.
bool GroupsBefore(const OpaqueFaceEntry& a, const OpaqueFaceEntry& b) {
  if (a.baseTexture != b.baseTexture) return a.baseTexture < b.baseTexture;
  if (a.lightmapTexture != b.lightmapTexture) return a.lightmapTexture < b.lightmapTexture;
  if (a.detailTexture != b.detailTexture) return a.detailTexture < b.detailTexture;
  return a.order < b.order;
}

bool NearerBatch(const OpaqueBatch& a, const OpaqueBatch& b) { return a.order < b.order; }

// Unit 2 modulates by the detail texture, doubled (a texel of mid grey leaves the surface as
// it is), over the base texture's coordinates repeated 20 times. Leaves unit 2 active.
void SetUpDetailUnit() {
  SetGlTextureUnit(2, true);
  SetGlTexEnv(2, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(20, 20, 1);
  glMatrixMode(GL_MODELVIEW);
}

// Binds unit 0 to unit 2 for one batch of opaque faces, with the cut-out test where its
// textures can cut anything out.
void SetOpaqueTextures(const OpaqueFaceEntry& entry, bool& detailSetUp) {
  SetGlCap(GlCap::AlphaTest, entry.alphaTest != 0);
  SetGlTextureUnit(0, true);
  BindGlTexture(0, entry.baseTexture);
  SetGlTextureUnit(1, true);
  BindGlTexture(1, entry.lightmapTexture);
  if (entry.detailTexture == kNoDetail) {
    SetGlTextureUnit(2, false);
    return;
  }
  if (!detailSetUp) SetUpDetailUnit();
  detailSetUp = true;
  SetGlTextureUnit(2, true);
  BindGlTexture(2, entry.detailTexture);
}

// A rectangle of the window in pixels, x1 and y1 excluded; empty when x0 >= x1 or y0 >= y1.
struct WindowRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Cuts draws to rectangles of the window by the scissor test, always within the scissor box
// the caller may have set, and puts the caller's scissor state back when it goes.
class ScissorCut {
public:
  ScissorCut() {
    callerOn_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, callerBox_);
  }
  ~ScissorCut() { Uncut(); }
  ScissorCut(const ScissorCut&) = delete;
  ScissorCut& operator=(const ScissorCut&) = delete;

  // False, and the scissor left as it was, when nothing of area is within the caller's box.
  bool CutTo(const WindowRect& area) {
    WindowRect cut = area;
    if (callerOn_) {
      cut.x0 = std::max(cut.x0, static_cast<int>(callerBox_[0]));
      cut.y0 = std::max(cut.y0, static_cast<int>(callerBox_[1]));
      cut.x1 = std::min(cut.x1, static_cast<int>(callerBox_[0] + callerBox_[2]));
      cut.y1 = std::min(cut.y1, static_cast<int>(callerBox_[1] + callerBox_[3]));
    }
    if (cut.Empty()) return false;
    if (!changed_) glEnable(GL_SCISSOR_TEST);
    changed_ = true;
    glScissor(cut.x0, cut.y0, cut.x1 - cut.x0, cut.y1 - cut.y0);
    return true;
  }
  // The caller's scissor state again, for draws that are not cut.
  void Uncut() {
    if (!changed_) return;
    changed_ = false;
    glScissor(callerBox_[0], callerBox_[1], callerBox_[2], callerBox_[3]);
    if (!callerOn_) glDisable(GL_SCISSOR_TEST);
  }

private:
  bool callerOn_ = false;
  GLint callerBox_[4] = {0, 0, 0, 0};
  bool changed_ = false;
};

// A point in clip space.
struct ClipPoint {
  float x, y, z, w;
};

// Keeps the part of the polygon on the inner side of the plane a x + b y + c z + d w >= e.
int ClipPolygon(const ClipPoint* in, int count, const float (&plane)[5], ClipPoint* out) {
  int kept = 0;
  const auto side = [&](const ClipPoint& p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] * p.w - plane[4];
  };
  for (int i = 0; i < count; ++i) {
    const ClipPoint& a = in[i];
    const ClipPoint& b = in[(i + 1) % count];
    const float sa = side(a), sb = side(b);
    if (sa >= 0) out[kept++] = a;
    if ((sa >= 0) != (sb >= 0)) {
      const float t = sa / (sa - sb);
      out[kept++] =
          ClipPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
    }
  }
  return kept;
}

// The window in the sky's grid: rows, and columns that the rows' spans are rounded out to.
constexpr int kSkyGridRows = 96;
constexpr int kSkyGridColumns = 128;

// The window rows of the sky's grid and, per row, the span of window x that the sky faces'
// parts inside the view reach. Kept between frames.
struct SkyRows {
  std::vector<float> minX, maxX;
  float originX = 0, originY = 0, width = 0, height = 0, rowHeight = 1;

  void Start(const GLint (&viewport)[4]) {
    originX = static_cast<float>(viewport[0]);
    originY = static_cast<float>(viewport[1]);
    width = static_cast<float>(viewport[2]);
    height = static_cast<float>(viewport[3]);
    rowHeight = height / kSkyGridRows;
    minX.assign(kSkyGridRows, std::numeric_limits<float>::max());
    maxX.assign(kSkyGridRows, -std::numeric_limits<float>::max());
  }

  // A triangle given by its clip-space corners: its part inside the view (the four side planes
  // and a plane just in front of the eye) widens the rows it reaches, a pixel more each way.
  void AddTriangle(const ClipPoint (&corners)[3]) {
    static const float kPlanes[5][5] = {
        {1, 0, 0, 1, 0}, {-1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, 0, 0, 1, 1e-4f}};
    // Each plane adds at most one corner.
    ClipPoint a[8], b[8];
    int count = 3;
    std::copy_n(corners, 3, a);
    for (const auto& plane : kPlanes) {
      count = ClipPolygon(a, count, plane, b);
      std::copy_n(b, count, a);
      if (count == 0) return;
    }
    float x[8], y[8], lowY = height, highY = 0;
    for (int i = 0; i < count; ++i) {
      x[i] = (a[i].x / a[i].w + 1) * 0.5f * width;
      y[i] = (a[i].y / a[i].w + 1) * 0.5f * height;
      lowY = std::min(lowY, y[i]);
      highY = std::max(highY, y[i]);
    }
    const int firstRow = std::max(0, static_cast<int>(std::floor((lowY - 1) / rowHeight)));
    const int lastRow = std::min(kSkyGridRows - 1, static_cast<int>(std::floor((highY + 1) / rowHeight)));
    for (int r = firstRow; r <= lastRow; ++r) {
      // The polygon's x over the row's band, widened by a pixel: its corners within the band
      // and where its edges cross the band's bottom and top.
      const float bottom = r * rowHeight - 1, top = (r + 1) * rowHeight + 1;
      float low = std::numeric_limits<float>::max(), high = -low;
      for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        if (y[i] >= bottom && y[i] <= top) low = std::min(low, x[i]), high = std::max(high, x[i]);
        for (float edgeY : {bottom, top}) {
          if ((y[i] < edgeY) == (y[j] < edgeY)) continue;
          const float crossX = x[i] + (edgeY - y[i]) / (y[j] - y[i]) * (x[j] - x[i]);
          low = std::min(low, crossX);
          high = std::max(high, crossX);
        }
      }
      minX[r] = std::min(minX[r], low - 1);
      maxX[r] = std::max(maxX[r], high + 1);
    }
  }
};
// Rows of the sky's grid joined into one rectangle of the sky area.
constexpr int kSkyBandRows = 8;

// The part of the viewport where the sky may show, as a few rectangles: in a closed level the
// world leaves pixels empty only behind its sky faces, so the sky box need not be drawn
// anywhere else, nor at all when no sky face is in view.
void FindSkyAreas(const LevelData& map, LevelDrawData& data, const std::vector<int>& visible, SkyRows& rows,
                  std::vector<WindowRect>& areas) {
  areas.clear();
  const LeafFaceList& list = data.skyFaces;
  if (list.faces.empty()) return;
  if (++data.frame == 0) {  // the counter came round: no face may keep a stamp of this frame
    std::fill(data.skyFaceFrame.begin(), data.skyFaceFrame.end(), 0u);
    data.frame = 1;
  }
  GLfloat model[16], projection[16];
  GLint viewport[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] <= 0 || viewport[3] <= 0) return;
  float m[16];  // projection x model, column by column
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * model[c * 4 + k];
      m[c * 4 + r] = sum;
    }
  const auto toClip = [&m](const Vec3& p) {
    return ClipPoint{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
  };
  rows.Start(viewport);
  for (int l : visible) {
    for (int k = list.leafStart[l]; k < list.leafStart[l + 1]; ++k) {
      const int face = list.faces[k];
      if (data.skyFaceFrame[face] == data.frame) continue;
      data.skyFaceFrame[face] = data.frame;
      const uint32_t* indices = &data.indices[data.firstIndex[face]];
      for (int i = 0; i + 2 < map.faces[face].meshIndexCount; i += 3) {
        const ClipPoint corners[3] = {toClip(map.vertices[indices[i]].position),
                                      toClip(map.vertices[indices[i + 1]].position),
                                      toClip(map.vertices[indices[i + 2]].position)};
        rows.AddTriangle(corners);
      }
    }
  }
  // Each row's span in whole cells; then kSkyBandRows rows at a time, one rectangle around
  // their spans.
  const float cellWidth = rows.width / kSkyGridColumns;
  WindowRect band;
  for (int r = 0; r < kSkyGridRows; ++r) {
    if (rows.minX[r] <= rows.maxX[r]) {
      int c0 = std::max(0, static_cast<int>(std::floor(rows.minX[r] / cellWidth)));
      int c1 = std::min(kSkyGridColumns - 1, static_cast<int>(std::floor(rows.maxX[r] / cellWidth)));
      if (c0 <= c1) {
        const WindowRect span{viewport[0] + static_cast<int>(std::floor(c0 * cellWidth)),
                              viewport[1] + static_cast<int>(std::floor(r * rows.rowHeight)),
                              viewport[0] + static_cast<int>(std::ceil((c1 + 1) * cellWidth)),
                              viewport[1] + static_cast<int>(std::ceil((r + 1) * rows.rowHeight))};
        band = band.Empty() ? span
                            : WindowRect{std::min(band.x0, span.x0), std::min(band.y0, span.y0),
                                         std::max(band.x1, span.x1), std::max(band.y1, span.y1)};
      }
    }
    if ((r + 1) % kSkyBandRows == 0 || r + 1 == kSkyGridRows) {
      if (!band.Empty()) areas.push_back(band);
      band = WindowRect{};
    }
  }
}

// The sky box over each of the areas, cut to it by the scissor test.
void DrawSkyBoxIn(LevelRenderer& renderer, const std::vector<WindowRect>& areas) {
  ScissorCut scissor;
  for (const WindowRect& area : areas)
    if (scissor.CutTo(area)) renderer.DrawSkyBox(0, 0, 0, kSkyBoxSize, kSkyBoxSize, kSkyBoxSize);
}

// The sky box at the far plane (depth range 1, passing where the depth is still the cleared
// 1), so that only the pixels the world left empty are shaded; unfogged, culling the back
// faces, unit 0 alone.
void DrawSkyBehindWorld(LevelRenderer& renderer, uint8_t fog, const std::vector<WindowRect>& areas) {
  SetGlCap(GlCap::Fog, false);
  SetGlCullFace(GL_BACK);
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(1, false);
  SetGlTextureUnit(0, true);
  SetGlDepthFunc(GL_LEQUAL);
  glDepthRange(1, 1);
  DrawSkyBoxIn(renderer, areas);
  glDepthRange(0, 1);
  SetGlDepthFunc(GL_LESS);
  SetGlCap(GlCap::AlphaTest, false);
  if (fog) SetGlCap(GlCap::Fog, true);
  SetGlCullFace(GL_FRONT);
}

// Leaves the texture units as every other draw expects them: unit 2 back to plain modulate
// with an identity texture matrix, units 1 and 2 off, unit 0 on and active, no client array
// on and no buffer bound for them.
void RestoreUnitsForOtherDraws() {
  SelectGlTextureUnit(2);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  SetGlTexEnv(2, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(1, false);
  SetGlTextureUnit(0, true);
  glMatrixMode(GL_MODELVIEW);
  for (int unit = kGlTextureUnits - 1; unit >= 0; --unit) SetGlTexCoordArray(unit, false);
  SetGlVertexArray(false);
  UnbindLevelBuffer();
}

}  // namespace

// The leaves that RenderLevel's passes share (visibility and the frustum do not change between
// the passes of one frame, so the leaves are culled once), and the sky's rows and the window
// rectangles the sky box is drawn in. Kept between frames: a frame allocates nothing once the
// level has been drawn.
struct LevelRenderer::FrameWork {
  std::vector<int> visibleLeaves;
  SkyRows skyRows;
  std::vector<WindowRect> skyAreas;
};

LevelRenderer::LevelRenderer(const LevelData& level) : level_(level), frame_(std::make_unique<FrameWork>()) {}

LevelRenderer::~LevelRenderer() { FreeDrawData(); }

void LevelRenderer::BuildForLoadedLevel(bool withGl) {
  drawnFaces.ResizeFaceBitset(level_.faceCount);
  if (!withGl) return;
  if (!drawData) drawData = std::make_unique<LevelDrawData>();
  BuildLevelDrawData(level_, *drawData, true);
}

void LevelRenderer::FreeDrawData() {
  if (drawData) FreeLevelDrawData(*drawData);
}

LevelDrawData& LevelRenderer::PreparedDrawData() {
  if (!drawData) drawData = std::make_unique<LevelDrawData>();
  if (!drawData->built) BuildLevelDrawData(level_, *drawData, true);
  return *drawData;
}

const std::vector<int>& LevelRenderer::BeginPass(Vec3 position) {
  if (!insideRenderLevel_) {
    CollectVisibleLeaves(level_, &PreparedDrawData(), position, frame_->visibleLeaves);
  }
  return frame_->visibleLeaves;
}

void LevelRenderer::RenderLevel(Vec3 position, uint8_t fog) {
  if (level_.nodes.empty() || level_.leaves.empty()) return;  // nothing loaded

  LevelDrawData& data = PreparedDrawData();
  std::vector<int>& visible = frame_->visibleLeaves;
  std::vector<WindowRect>& skyAreas = frame_->skyAreas;
  CollectVisibleLeaves(level_, &data, position, visible);
  if (CountLevelPassForState()) NoteLevelPassState(DescribeGlState().c_str());
  // The pass states the whole of its GL state: nothing that the console, the HUD or the effects
  // of the frame before left on reaches the level. The draws after it still find the cut-out
  // test as the pass found it.
  const bool alphaTestFound = IsGlCapOn(GlCap::AlphaTest);
  ApplyGlState(kGlDepthTest | kGlDepthWrite | kGlCullFront | kGlTexture | (fog ? static_cast<uint32_t>(kGlFog) : 0u));
  SetGlDepthFunc(GL_LESS);
  SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
  SetGlTexEnv(1, GL_MODULATE);
  SetGlTexEnv(0, GL_MODULATE);

  insideRenderLevel_ = true;
  RenderOpaqueFaces(position);
  if (!gWireframe) {
    FindSkyAreas(level_, data, visible, frame_->skyRows, skyAreas);
    if (!skyAreas.empty()) DrawSkyBehindWorld(*this, fog, skyAreas);
  }
  RenderFogFaces(position);
  RenderWaterFaces(position);
  insideRenderLevel_ = false;

  RestoreUnitsForOtherDraws();
  SetGlCap(GlCap::AlphaTest, alphaTestFound);
}

void LevelRenderer::RenderOpaqueFaces(Vec3 position) {
  const std::vector<int>& visible = BeginPass(position);
  LevelDrawData& data = PreparedDrawData();
  drawnFaces.ClearFaceBitset();
  gDrawnFaceCount = 0;

  // Gather: each opaque face once, with the textures it is drawn with, nearest first.
  OpaqueFaceEntry* entries = data.opaqueFaces.data();
  size_t count = 0;
  for (int l : visible) {
    const MapLeaf& leaf = level_.leaves[l];
    for (int k = leaf.leafFaceCount - 1; k >= 0 && count < data.opaqueFaces.size(); --k) {
      const int face = level_.leafFaces[leaf.firstLeafFace + k];
      const int shader = level_.faces[face].shaderIndex;
      if (level_.skyFlags[shader] || level_.waterFlags[shader] || level_.fogFlags[shader] || level_.mirrorFlags[shader])
        continue;
      if (drawnFaces.IsFaceBitSet(face)) continue;
      drawnFaces.SetFaceBit(face);
      ++gDrawnFaceCount;
      entries[count] = MakeOpaqueEntry(level_, face);
      entries[count].order = static_cast<int32_t>(count);
      ++count;
    }
  }
  if (count == 0) return;

  // Group the faces by their textures, then draw the groups nearest first, one call each.
  std::sort(entries, entries + count, GroupsBefore);
  size_t batchCount = 0;
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && SameTextures(entries[end], entries[first])) ++end;
    data.batches[batchCount++] =
        OpaqueBatch{static_cast<int32_t>(first), static_cast<int32_t>(end), entries[first].order};
    first = end;
  }
  std::sort(data.batches.begin(), data.batches.begin() + static_cast<std::ptrdiff_t>(batchCount), NearerBatch);
  PointArraysAtLevel(level_, data, 3);
  bool detailSetUp = false;
  size_t cursor = 0;
  for (size_t b = 0; b < batchCount; ++b) {
    const OpaqueBatch& batch = data.batches[b];
    const size_t batchStart = cursor;
    for (int32_t i = batch.first; i < batch.end; ++i)
      AppendFaceIndices(data, level_.faces[entries[i].face], entries[i].face, cursor);
    SetOpaqueTextures(entries[batch.first], detailSetUp);
    DrawIndices(&data.batchIndices[batchStart], cursor - batchStart);
  }
  UnbindLevelBuffer();
}

void LevelRenderer::RenderFogFaces(Vec3 position) {
  const std::vector<int>& visible = BeginPass(position);
  LevelDrawData& data = PreparedDrawData();
  gDrawnFaceCount += CountLeafFaces(level_, visible);
  // Fog faces are drawn untextured in one colour: all of this frame's in one call, a face once
  // for every visible leaf that lists it.
  size_t cursor = 0;
  const LeafFaceList& list = data.fogFaces;
  for (int l : visible)
    for (int k = list.leafStart[l + 1] - 1; k >= list.leafStart[l]; --k)
      AppendFaceIndices(data, level_.faces[list.faces[k]], list.faces[k], cursor);
  if (cursor == 0) return;
  SetGlCap(GlCap::AlphaTest, false);  // drawn in the opaque colour: nothing to cut out
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(1, false);
  SetGlTextureUnit(0, false);
  PointArraysAtLevel(level_, data, 1);
  DrawIndices(data.batchIndices.data(), cursor);
  UnbindLevelBuffer();
  glMatrixMode(GL_MODELVIEW);
}

void LevelRenderer::RenderWaterFaces(Vec3 position) {
  const std::vector<int>& visible = BeginPass(position);
  LevelDrawData& data = PreparedDrawData();
  gDrawnFaceCount += CountLeafFaces(level_, visible);
  const LeafFaceList& list = data.waterFaces;
  bool drawn = false;
  for (int l : visible) {
    for (int k = list.leafStart[l + 1] - 1; k >= list.leafStart[l]; --k) {
      if (!drawn) {
        // Added over what is behind at 0.85 of its brightness.
        PointArraysAtLevel(level_, data, 1);
        SetGlCap(GlCap::Blend, true);
        SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1, 1, 1, kWaterAlpha);
        drawn = true;
      }
      DrawWaterFace(list.faces[k]);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
    }
  }
  if (!drawn) return;
  glColor4f(1, 1, 1, 1);
  SetGlCap(GlCap::Blend, false);
  UnbindLevelBuffer();
}

void LevelRenderer::RenderMirrorFaces(Vec3 position) {
  const std::vector<int>& visible = BeginPass(position);
  for (int l : visible) {
    const MapLeaf& leaf = level_.leaves[l];
    for (int k = leaf.leafFaceCount - 1; k >= 0; --k) {
      const int face = level_.leafFaces[leaf.firstLeafFace + k];
      ++gDrawnFaceCount;
      if (level_.mirrorFlags[level_.faces[face].shaderIndex] == 1) {
        DrawMirrorFace(face);
        glMatrixMode(GL_MODELVIEW);
      }
    }
  }
}

// The single-face draws: outside RenderLevel each leaves no buffer bound; inside it the pass
// has set the arrays.

void LevelRenderer::DrawFace(int faceIndex) {
  LevelDrawData& data = PreparedDrawData();
  bool detailSetUp = false;
  SetOpaqueTextures(MakeOpaqueEntry(level_, faceIndex), detailSetUp);
  PointArraysAtLevel(level_, data, 3);
  DrawFaceIndices(data, level_.faces[faceIndex], faceIndex);
  UnbindLevelBuffer();
}

void LevelRenderer::DrawFogFace(int faceIndex) {
  LevelDrawData& data = PreparedDrawData();
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(1, false);
  SetGlTextureUnit(0, false);
  PointArraysAtLevel(level_, data, 1);
  DrawFaceIndices(data, level_.faces[faceIndex], faceIndex);
  UnbindLevelBuffer();
}

void LevelRenderer::DrawMirrorFace(int faceIndex) {
  LevelDrawData& data = PreparedDrawData();
  const MapFace& face = level_.faces[faceIndex];
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(0, true);
  if (const Texture* base = FindBaseTexture(level_, face)) BindGlTexture(0, gWireframe ? 0 : base->glName);
  SetGlTextureUnit(1, true);
  BindGlTexture(1, gWireframe ? 0 : LightmapName(level_, face));
  PointArraysAtLevel(level_, data, 2);
  DrawFaceIndices(data, face, faceIndex);
  UnbindLevelBuffer();
}

void LevelRenderer::DrawWaterFace(int faceIndex) {
  const bool alone = !insideRenderLevel_;
  LevelDrawData& data = PreparedDrawData();
  const MapFace& face = level_.faces[faceIndex];
  SetGlTextureUnit(2, false);
  SetGlTextureUnit(1, false);
  SetGlTextureUnit(0, true);
  if (const Texture* base = FindBaseTexture(level_, face)) {
    BindGlTexture(0, base->glName);
    // Drawn at 0.85 of the texels' alpha.
    SetGlCap(GlCap::AlphaTest, AlphaTestCanCut(base->minAlpha * kWaterAlpha));
  }

  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  // Each water face nudges the shared angle by an amount of its own, so the surfaces sway.
  gWaterTextureAngle += GetFrameTimeFactor() * (std::sin(static_cast<float>(faceIndex + 256)) / 1500.0f);
  if (gWaterTextureAngle > 360.0f) gWaterTextureAngle = 0.0f;
  const float angle = gWaterTextureAngle;
  glTranslatef(0.5f, 0.5f, 0);
  glRotatef(angle, 1, 0, 1);
  glTranslatef(-0.5f, -0.5f, 0);
  glTranslatef(angle / 50, 0.5f, -angle / 50);

  if (alone) PointArraysAtLevel(level_, data, 1);
  DrawFaceIndices(data, face, faceIndex);
  if (alone) UnbindLevelBuffer();
}
