#pragma once
// One loaded level with its passes: the data (LevelData, engine/level/level_data.h), the load
// that fills it, and the renderer's and the traces' entry points.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/level_loader.h"
#include "engine/level/lightmap.h"
#include "engine/level/patch.h"
#include "engine/level/patch_collision.h"
#include "engine/vec3.h"

struct TraceResult;    // the traces' result type, defined with the traces
struct LevelDrawData;  // engine/level/level_draw_data.h

// One bit per face: the faces already drawn this frame.
class FaceBitset {
public:
  void ResizeFaceBitset(int n);  // n / 32 + 1 words, all cleared
  void ClearFaceBitset();
  void SetFaceBit(int i) {
    if (i >= 0 && (i >> 5) < wordCount) words[i >> 5] |= 1u << (i & 31);
  }
  bool IsFaceBitSet(int i) const { return i >= 0 && (i >> 5) < wordCount && (words[i >> 5] & (1u << (i & 31))) != 0; }
  void FreeFaceBitset();

  std::vector<uint32_t> words;
  int32_t wordCount = 0;
};

class LevelMap : public LevelData {
public:
  LevelMap();
  ~LevelMap();
  LevelMap(const LevelMap&) = delete;
  LevelMap& operator=(const LevelMap&) = delete;

  // Reads a level file into this empty map. False (with the reason in the log and on the
  // console) when the file cannot be read or does not hold a consistent level; the map then
  // stays empty and nothing else has happened: no texture, no spawner, no entity dump.
  // After a ReadLevel of the same file, only the load's second half runs.
  bool LoadLevel(const char* fileName, LevelLoadMode mode = LevelLoadMode::Full);
  // The first half of LoadLevel alone (ReadLevelData): it needs no GL and touches nothing but
  // this map, so it may run on another thread while nothing else uses the map. Whatever the
  // file holds, nothing is reported until LoadLevel of the same file finishes the load.
  void ReadLevel(const char* fileName);
  // Why the last LoadLevel returned false, in words ("" after a load that succeeded).
  const char* GetLoadError() const { return load_.error; }
  // True when the last LoadLevel's failure was already shown to the person in its own box
  // (a file that cannot be opened), so that a caller does not show a second one.
  bool LoadErrorShown() const { return load_.errorShown; }
  // Releases every array and object of the level, its GL textures included; the counts go
  // back to 0.
  void UnloadLevel();
  // Tessellates the Bezier patch of face faceIndex into new vertices and mesh indices.
  void BuildPatches(int faceIndex, int tolerance);
  // Before the patches are built: chooses the largest level every patch may take so that
  // all of them fit the level's vertex budget; one log line when they are made coarser.
  void LimitPatchLevels(int tolerance);

  // ---- Defined with the renderer and the traces ----
  void RenderLevel(Vec3 position, uint8_t fog);
  int FindLeaf(Vec3 point) const;
  int IsClusterVisible(int fromCluster, int toCluster) const;
  void DrawSkyBox(float x, float y, float z, float width, float height, float depth);
  void RenderOpaqueFaces(Vec3 position);
  void RenderFogFaces(Vec3 position);
  void RenderWaterFaces(Vec3 position);
  void RenderMirrorFaces(Vec3 position);
  void DrawFace(int faceIndex);
  void DrawFogFace(int faceIndex);
  void DrawWaterFace(int faceIndex);
  void DrawMirrorFace(int faceIndex);
  TraceResult TraceRay(Vec3 start, Vec3 end);
  TraceResult TraceSphere(Vec3 start, Vec3 end, float radius);
  TraceResult TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs);
  void CheckNode(TraceWork& work, int nodeIndex, float startFraction, float endFraction, Vec3 start, Vec3 end);
  void CheckBrush(TraceWork& work, const MapBrush& brush);

  FaceBitset drawnFaces;
  // The solid patches' triangles as the traces test them, built at load.
  PatchCollision patchCollision;
  // The tree and the brushes as the traces read them, built at load.
  TraceIndex traceIndex;
  // The renderer's vertex buffer, index arrays and fog and water lists: built at the end of a
  // full load (or by the first draw of a map filled another way), freed by UnloadLevel.
  std::unique_ptr<LevelDrawData> drawData;

private:
  // The record of this map's load: its patch budget, its failure, a read waiting for LoadLevel.
  LevelLoad load_;
};
