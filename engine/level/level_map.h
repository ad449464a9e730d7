#pragma once
// One loaded level with its passes: the data (LevelData, engine/level/level_data.h), the load
// that fills it, and the renderer's and the traces' entry points.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/level_loader.h"
#include "engine/level/level_queries.h"
#include "engine/level/level_render.h"
#include "engine/level/lightmap.h"
#include "engine/level/patch.h"
#include "engine/level/trace.h"
#include "engine/math/vec3.h"

struct LevelDrawData;  // engine/level/level_draw_data.h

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
  // this map, so it may run on another thread while nothing else uses the map, as long as the
  // map holds no level yet (emptying a loaded one frees its GL textures). Whatever the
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

  // ---- The renderer's passes and the level queries, under the map's names ----
  void RenderLevel(Vec3 position, uint8_t fog) { renderer.RenderLevel(position, fog); }
  int FindLeaf(Vec3 point) const { return ::FindLeaf(*this, point); }
  int IsClusterVisible(int fromCluster, int toCluster) const {
    return ::IsClusterVisible(*this, fromCluster, toCluster);
  }
  void DrawSkyBox(float x, float y, float z, float w, float h, float d) { renderer.DrawSkyBox(x, y, z, w, h, d); }
  void RenderOpaqueFaces(Vec3 position) { renderer.RenderOpaqueFaces(position); }
  void RenderFogFaces(Vec3 position) { renderer.RenderFogFaces(position); }
  void RenderWaterFaces(Vec3 position) { renderer.RenderWaterFaces(position); }
  void RenderMirrorFaces(Vec3 position) { renderer.RenderMirrorFaces(position); }
  void DrawFace(int faceIndex) { renderer.DrawFace(faceIndex); }
  void DrawFogFace(int faceIndex) { renderer.DrawFogFace(faceIndex); }
  void DrawWaterFace(int faceIndex) { renderer.DrawWaterFace(faceIndex); }
  void DrawMirrorFace(int faceIndex) { renderer.DrawMirrorFace(faceIndex); }
  // ---- The traces, under the map's names ----
  TraceResult TraceRay(Vec3 start, Vec3 end) { return tracer.TraceRay(start, end); }
  TraceResult TraceSphere(Vec3 start, Vec3 end, float radius) { return tracer.TraceSphere(start, end, radius); }
  TraceResult TraceBox(Vec3 start, Vec3 end, Vec3 mins, Vec3 maxs) { return tracer.TraceBox(start, end, mins, maxs); }
  void CheckNode(TraceWork& work, int nodeIndex, float startFraction, float endFraction, Vec3 start, Vec3 end) {
    tracer.CheckNode(work, nodeIndex, startFraction, endFraction, start, end);
  }
  void CheckBrush(TraceWork& work, const MapBrush& brush) { tracer.CheckBrush(work, brush); }

  // Draws this level; built on its data, which it only reads.
  LevelRenderer renderer{*this};
  // The renderer's drawn-faces bitset and draw data (its vertex buffer, index arrays and fog and
  // water lists: built at the end of a full load, or by the first draw of a map filled another
  // way; freed by UnloadLevel).
  FaceBitset& drawnFaces = renderer.drawnFaces;
  std::unique_ptr<LevelDrawData>& drawData = renderer.drawData;
  // The traces through this level, with what they keep beside it (built at load).
  LevelTracer tracer{*this};

private:
  // The record of this map's load: its patch budget, its failure, a read waiting for LoadLevel.
  LevelLoad load_;
};
