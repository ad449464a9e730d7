// Bezier patch tessellation: a face of patch type is a grid of patchWidth x patchHeight
// control vertices made of 3 x 3 biquadratic sub-patches sharing their borders. It becomes
// ordinary vertices and an indexed triangle list appended to the level's arrays.
#include "engine/level/patch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/level/level_data.h"

namespace {

// Counts how many times the quadratic curve p0, p1, p2 must be halved until each piece's middle
// control point lies within tolerance of its chord. For example, with tolerance 4, p0 (0,0,0), p1
// (8,8,0) and p2 (16,0,0), p1 is 8 off the chord, so the curve splits. Each half's middle point is
// then about 1.79 off, so the result is 1.
int MeasureCurveLevelAt(float tolerance, const float* p0, const float* p1, const float* p2, int depth) {
  // Huge or degenerate coordinates can keep a curve "too bent" at every split: stop at the cap.
  if (depth >= kMaxPatchLevel) return 0;
  float d[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  // A chord of zero length (p0 equal to p2) gives no direction to measure against, so no split is
  // asked for.
  if (NormalizeVector(d) == 0.0f) return 0;
  // Removing the part of p1 - p0 that runs along the unit chord leaves its offset from the chord
  // line.
  float v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  v[0] -= along * d[0];
  v[1] -= along * d[1];
  v[2] -= along * d[2];
  const float dist = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (dist <= tolerance) return 0;
  float a[4], b[4], m[4];
  for (int i = 0; i < 3; ++i) {
    // This is a split at the curve's middle: m is the curve point at t = 0.5, and a and b are the
    // middle controls of the two halves.
    a[i] = (p0[i] + p1[i]) / 2.0f;
    b[i] = (p1[i] + p2[i]) / 2.0f;
    m[i] = (a[i] + b[i]) / 2.0f;
  }
  // The fourth slot only keeps the 4-float layout fully set; the measure reads three components.
  a[3] = b[3] = m[3] = 0.0f;
  const int first = MeasureCurveLevelAt(tolerance, p0, a, m, depth + 1);
  const int second = MeasureCurveLevelAt(tolerance, m, b, p2, depth + 1);
  // One more than the deeper half, so a curve bent on one side still gets that depth along its
  // whole length.
  return 1 + (first > second ? first : second);
}

// Points at the index-th 4-float entry, widened to size_t before multiplying.
inline const float* At(const float* values, int index) { return values + static_cast<size_t>(index) * 4; }

// Exact float equality: only corners that tessellate to identical positions count as the same.
bool SamePosition(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Vertices of a w x h patch tessellated at levels lu and lv.
int64_t PatchGridSize(int w, int h, int lu, int lv) {
  // There are w / 2 sub-patches across, each cut into 2^lu segments; they share borders, hence the
  // single + 1. For example, w 5, h 3, lu 2 and lv 1 give (2 x 4 + 1) x (1 x 2 + 1) = 27.
  return (static_cast<int64_t>(w / 2) * (int64_t{1} << lu) + 1) *
         (static_cast<int64_t>(h / 2) * (int64_t{1} << lv) + 1);
}

// A face whose control grid the tessellation can take: odd sizes of at least 3 and every
// control vertex inside the level's array.
bool IsTessellatable(const MapFace& face, int vertexCount) {
  const int w = face.patchWidth;
  const int h = face.patchHeight;
  // The product is taken in 64 bits, and the control range must lie wholly inside the first
  // vertexCount vertices.
  return w >= 3 && h >= 3 && (w & 1) == 1 && (h & 1) == 1 && static_cast<int64_t>(w) * h == face.vertexCount &&
         face.firstVertex >= 0 && static_cast<int64_t>(face.firstVertex) + face.vertexCount <= vertexCount;
}

// The control positions of a patch face as 4-float vectors.
std::vector<float> ControlPositions(const MapFace& face, const std::vector<MapVertex>& vertices) {
  // Only x, y and z are filled; the fourth float stays 0.
  std::vector<float> positions(static_cast<size_t>(face.vertexCount) * 4, 0.0f);
  for (int k = 0; k < face.vertexCount; ++k) {
    const Vec3& p = vertices[face.firstVertex + k].position;
    positions[k * 4 + 0] = p.x;
    positions[k * 4 + 1] = p.y;
    positions[k * 4 + 2] = p.z;
  }
  return positions;
}

}  // namespace

// Returns the length; a zero vector is left unchanged and 0 is returned, which callers use to
// detect a degenerate chord.
float NormalizeVector(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f) return 0.0f;
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
  return length;
}

int MeasureCurveLevel(float tolerance, const float* p0, const float* p1, const float* p2) {
  return MeasureCurveLevelAt(tolerance, p0, p1, p2, 0);
}

void EvalQuadraticBezier(float t, const float* p0, const float* p1, const float* p2, float* out) {
  // These are the Bernstein weights (1-t)^2, 2t(1-t) and t^2 written out. All four components are
  // blended, so texture and lightmap coordinates interpolate the same way as positions.
  const float a = 1.0f - 2.0f * t + t * t;
  const float b = 2.0f * t - 2.0f * t * t;
  const float c = t * t;
  for (int i = 0; i < 4; ++i) out[i] = a * p0[i] + b * p1[i] + c * p2[i];
}

// Rows of each 3 x 3 sub-patch decide levelU and its columns decide levelV, and the maximum over
// all sub-patches is kept. One level per direction makes neighbouring sub-patches sample their
// shared edges at the same points.
void ComputePatchLevels(float tolerance, const float* positions, int patchWidth, int patchHeight, int* levelU,
                        int* levelV) {
  int lu = 0, lv = 0;
  const int w = patchWidth;
  for (int j = 0; j < patchHeight - 1; j += 2) {
    for (int i = 0; i < w - 1; i += 2) {
      // Sub-patches step by 2 controls because they share their border row and column.
      const int base = j * w + i;
      for (int row = 0; row < 3; ++row) {
        const int r = base + row * w;
        const int level = MeasureCurveLevel(tolerance, At(positions, r), At(positions, r + 1), At(positions, r + 2));
        if (level > lu) lu = level;
      }
      for (int column = 0; column < 3; ++column) {
        const int c = base + column;
        const int level =
            MeasureCurveLevel(tolerance, At(positions, c), At(positions, c + w), At(positions, c + 2 * w));
        if (level > lv) lv = level;
      }
    }
  }
  *levelU = lu;
  *levelV = lv;
}

// out must hold PatchGridSize(patchWidth, patchHeight, ...) 4-float entries, laid out row by row
// with stride columns. Each sample first evaluates the three control columns at t, then curves
// across those three points at s.
void TessellatePatch(const float* controls, int patchWidth, int patchHeight, int segmentsU, int segmentsV, float* out) {
  const int w = patchWidth;
  const int across = patchWidth / 2;
  const int down = patchHeight / 2;
  const int stride = across * segmentsU + 1;
  const float stepU = 1.0f / static_cast<float>(segmentsU);
  const float stepV = 1.0f / static_cast<float>(segmentsV);
  for (int sv = 0; sv < down; ++sv) {
    for (int su = 0; su < across; ++su) {
      // Each sub-patch leaves its last row and column to its neighbour, except at the far edges.
      const int samplesDown = segmentsV + (sv == down - 1 ? 1 : 0);
      const int samplesAcross = segmentsU + (su == across - 1 ? 1 : 0);
      // The sub-patch's top-left control sits at row 2 x sv and column 2 x su, which is (sv x w +
      // su) x 2.
      const int start = (sv * w + su) * 2;
      float t = 0.0f;
      for (int row = 0; row < samplesDown; ++row) {
        float points[3][4];
        for (int c = 0; c < 3; ++c) {
          EvalQuadraticBezier(t, At(controls, start + c), At(controls, start + w + c), At(controls, start + 2 * w + c),
                              points[c]);
        }
        // The output row is sv x segmentsV + row, starting at column su x segmentsU.
        float* line = out + (static_cast<size_t>(sv * segmentsV + row) * stride + su * segmentsU) * 4;
        float s = 0.0f;
        for (int column = 0; column < samplesAcross; ++column) {
          EvalQuadraticBezier(s, points[0], points[1], points[2], line + column * 4);
          s += stepU;
        }
        t += stepV;
      }
    }
  }
}

// Measures every tessellatable patch and sums the vertices it would make at full detail. When that
// sum exceeds kMaxTessellatedVertices, it lowers one shared level cap until the sum fits or the
// cap reaches 0. BuildPatches clamps each face to budget.levelCap, which is set here, so this must
// run first.
void LimitPatchLevels(const LevelData& level, PatchBudget& budget, int tolerance) {
  budget.levelCap = kMaxPatchLevel;
  const int faceCount = level.faceCount;
  const int vertexCount = level.vertexCount;
  const std::vector<MapFace>& faces = level.faces;
  const std::vector<MapVertex>& vertices = level.vertices;
  struct Levels {
    int w, h, lu, lv;
  };
  std::vector<Levels> patches;
  for (int i = 0; i < faceCount; ++i) {
    const MapFace& face = faces[i];
    if (face.type != kFaceTypePatch || !IsTessellatable(face, vertexCount)) continue;
    int lu = 0, lv = 0;
    const std::vector<float> positions = ControlPositions(face, vertices);
    ComputePatchLevels(static_cast<float>(tolerance), positions.data(), face.patchWidth, face.patchHeight, &lu, &lv);
    patches.push_back({face.patchWidth, face.patchHeight, lu, lv});
  }
  auto totalAt = [&](int cap) {
    int64_t total = 0;
    for (const Levels& p : patches) total += PatchGridSize(p.w, p.h, std::min(p.lu, cap), std::min(p.lv, cap));
    return total;
  };
  const int64_t wanted = totalAt(kMaxPatchLevel);
  if (wanted <= kMaxTessellatedVertices) return;
  // One cap for the whole level, so that every patch keeps its share of the detail.
  while (budget.levelCap > 0 && totalAt(budget.levelCap) > kMaxTessellatedVertices) --budget.levelCap;
  char note[256];
  snprintf(note, sizeof note,
           "Patches would need %lld vertices, more than the %d a level may have: made coarser, at most "
           "%d subdivisions per sub-patch (%lld vertices)",
           static_cast<long long>(wanted), kMaxTessellatedVertices, 1 << budget.levelCap,
           static_cast<long long>(totalAt(budget.levelCap)));
  budget.notes.emplace_back(note);
}

// Appends the tessellated grid to the level's vertices and its triangles to meshIndices, then
// points the face at them. The control vertices stay where they were in the array.
void BuildPatches(LevelData& level, PatchBudget& budget, int faceIndex, int tolerance) {
  if (faceIndex < 0 || faceIndex >= level.faceCount) return;
  std::vector<MapFace>& faces = level.faces;
  std::vector<MapVertex>& vertices = level.vertices;
  std::vector<int32_t>& meshIndices = level.meshIndices;
  int32_t& vertexCount = level.vertexCount;
  int32_t& meshIndexCount = level.meshIndexCount;
  // A copy: the face's fields are rewritten below while the original grid is still being read.
  const MapFace face = faces[faceIndex];
  const int w = face.patchWidth;
  const int h = face.patchHeight;
  const int n = face.vertexCount;
  // The loader has checked these; a caller with hand-made data gets the same protection.
  if (!IsTessellatable(face, vertexCount)) return;

  // Every patch of the level draws on one budget of new vertices, so that a small file cannot
  // ask for gigabytes (many sharply bent patches, or many faces on one control grid).
  const int64_t limit = std::min<int64_t>(kMaxPatchVertices, kMaxTessellatedVertices - budget.tessellatedVertices);
  auto gridSize = [&](int a, int b) { return PatchGridSize(w, h, a, b); };
  auto leave = [&] {
    char note[128];
    snprintf(note, sizeof note, "Patch [%d] is too large to tessellate (%d x %d): left as it is", faceIndex, w, h);
    budget.notes.emplace_back(note);
  };
  // Even one segment per sub-patch, (w/2 + 1) x (h/2 + 1) vertices, is too many, so the face is
  // left untessellated.
  if (gridSize(0, 0) > limit || static_cast<int64_t>(vertexCount) + gridSize(0, 0) > INT32_MAX) return leave();

  // Positions, texture and lightmap coordinates go into three 4-float arrays so that one routine
  // interpolates each of them.
  std::vector<float> positions(static_cast<size_t>(n) * 4, 0.0f);
  std::vector<float> texture(static_cast<size_t>(n) * 4, 0.0f);
  std::vector<float> lightmap(static_cast<size_t>(n) * 4, 0.0f);
  for (int k = 0; k < n; ++k) {
    const MapVertex& v = vertices[face.firstVertex + k];
    positions[k * 4 + 0] = v.position.x;
    positions[k * 4 + 1] = v.position.y;
    positions[k * 4 + 2] = v.position.z;
    texture[k * 4 + 0] = v.textureU;
    texture[k * 4 + 1] = v.textureV;
    lightmap[k * 4 + 0] = v.lightmapU;
    lightmap[k * 4 + 1] = v.lightmapV;
  }

  int lu = 0, lv = 0;
  ComputePatchLevels(static_cast<float>(tolerance), positions.data(), w, h, &lu, &lv);
  lu = std::min(lu, budget.levelCap);
  lv = std::min(lv, budget.levelCap);
  // Within the limit by taking the finer direction down first.
  while (gridSize(lu, lv) > limit || static_cast<int64_t>(vertexCount) + gridSize(lu, lv) > INT32_MAX) {
    if (lu >= lv) --lu;
    else --lv;
  }
  // With w 5, h 3, lu 2 and lv 1, this gives 4 and 2 segments, a grid of 9 x 3, and 27 vertices.
  const int segmentsU = 1 << lu;
  const int segmentsV = 1 << lv;
  const int columns = (w / 2) * segmentsU + 1;
  const int rows = (h / 2) * segmentsV + 1;
  const int64_t total = static_cast<int64_t>(columns) * rows;
  // Worst case two triangles per cell.
  const int64_t maxIndices = static_cast<int64_t>(columns - 1) * (rows - 1) * 6;
  // This is checked before anything is changed, so leaving keeps the level's arrays consistent.
  if (static_cast<int64_t>(meshIndexCount) + maxIndices > INT32_MAX) return leave();

  const int first = vertexCount;
  vertices.resize(static_cast<size_t>(first) + total);
  std::vector<float> out(static_cast<size_t>(total) * 4);
  TessellatePatch(texture.data(), w, h, segmentsU, segmentsV, out.data());
  for (int k = 0; k < total; ++k) {
    vertices[first + k].textureU = out[k * 4 + 0];
    vertices[first + k].textureV = out[k * 4 + 1];
  }
  TessellatePatch(lightmap.data(), w, h, segmentsU, segmentsV, out.data());
  for (int k = 0; k < total; ++k) {
    vertices[first + k].lightmapU = out[k * 4 + 0];
    vertices[first + k].lightmapV = out[k * 4 + 1];
  }
  MapFace& target = faces[faceIndex];
  target.vertexCount = static_cast<int32_t>(total);
  target.firstVertex = first;
  // Positions are tessellated last so that out still holds them when addTriangle compares corners.
  TessellatePatch(positions.data(), w, h, segmentsU, segmentsV, out.data());
  for (int k = 0; k < total; ++k) {
    vertices[first + k].position = Vec3(out[k * 4 + 0], out[k * 4 + 1], out[k * 4 + 2]);
  }
  vertexCount += static_cast<int32_t>(total);
  budget.tessellatedVertices += total;

  // Triangles whose corners are not pairwise distinct are dropped (collapsed patch edges).
  std::vector<int32_t> kept;
  kept.reserve(static_cast<size_t>(maxIndices));
  auto addTriangle = [&](int a, int b, int c) {
    const float* pa = &out[static_cast<size_t>(a) * 4];
    const float* pb = &out[static_cast<size_t>(b) * 4];
    const float* pc = &out[static_cast<size_t>(c) * 4];
    if (SamePosition(pa, pb) || SamePosition(pb, pc) || SamePosition(pa, pc)) return;
    kept.push_back(a);
    kept.push_back(b);
    kept.push_back(c);
  };
  // Each cell, with q at its top-left, becomes the triangles (q, below, right) and (right, below,
  // below-right), wound the same way.
  for (int r = 0; r < rows - 1; ++r) {
    for (int c = 0; c < columns - 1; ++c) {
      const int q = r * columns + c;
      addTriangle(q, q + columns, q + 1);
      addTriangle(q + 1, q + columns, q + 1 + columns);
    }
  }
  // The stored indices run 0 to total - 1, relative to the face's firstVertex, not absolute.
  target.firstMeshIndex = meshIndexCount;
  target.meshIndexCount = static_cast<int32_t>(kept.size());
  meshIndices.insert(meshIndices.end(), kept.begin(), kept.end());
  meshIndexCount += static_cast<int32_t>(kept.size());
}

// Notes are written through "%s" so that a '%' in their text is not read as a format. Swapping
// with an empty vector also releases the strings' storage.
void WritePatchNotes(PatchBudget& budget) {
  for (const std::string& note : budget.notes) gEngineLog.WriteEngineLog("%s", note.c_str());
  std::vector<std::string>().swap(budget.notes);
}
