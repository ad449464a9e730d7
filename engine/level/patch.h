#pragma once
// Bezier patches: a face of patch type is a grid of control vertices that the load turns into
// ordinary vertices and mesh indices, all of a level's patches on one budget of new vertices.
#include <cstdint>
#include <string>
#include <vector>

struct LevelData;  // engine/level/level_data.h

// Control values are 4-float vectors: positions (x, y, z) or coordinates (u, v).
// A patch's level L in one direction gives 2^L segments per 3 x 3 sub-patch; levels stop at
// kMaxPatchLevel. All the patches of a level share kMaxTessellatedVertices new vertices: when
// they would need more, the loader lowers the largest level for the whole level until they
// fit. A patch whose grid would still exceed kMaxPatchVertices, or what is left of the
// budget, is made coarser on its own (left as it is when even its coarsest grid does not fit).
constexpr int kMaxPatchLevel = 8;
constexpr int kMaxPatchVertices = 1 << 20;
constexpr int kMaxTessellatedVertices = 1000000;
float NormalizeVector(float v[3]);
int MeasureCurveLevel(float tolerance, const float* p0, const float* p1, const float* p2);
void ComputePatchLevels(float tolerance, const float* positions, int patchWidth, int patchHeight, int* levelU,
                        int* levelV);
void TessellatePatch(const float* controls, int patchWidth, int patchHeight, int segmentsU, int segmentsV, float* out);
void EvalQuadraticBezier(float t, const float* p0, const float* p1, const float* p2, float* out);

// One level's patch budget as its load spends it. The engine log's lines about the patches
// wait in notes: the tessellation may run off the log's thread, and whoever runs on it writes
// them (WritePatchNotes).
struct PatchBudget {
  // Vertices the patches of this level have added so far (bounded by kMaxTessellatedVertices).
  int64_t tessellatedVertices = 0;
  // The largest level any patch of this level takes (LimitPatchLevels).
  int levelCap = kMaxPatchLevel;
  std::vector<std::string> notes;
};

// Before the patches are built: chooses the largest level every patch may take so that all of
// them fit the level's vertex budget; one note when they are made coarser.
void LimitPatchLevels(const LevelData& level, PatchBudget& budget, int tolerance);
// Tessellates the Bezier patch of face faceIndex into new vertices and mesh indices.
void BuildPatches(LevelData& level, PatchBudget& budget, int faceIndex, int tolerance);
// Writes the budget's notes to the engine log, in their order, and forgets them.
void WritePatchNotes(PatchBudget& budget);
