// LoadLevel: reads a level file into memory once, checks every count and index on those bytes,
// and only then fills the map, loads its textures, uploads its lightmaps, writes and parses the
// entity text, runs the spawners and tessellates the patches. A file that fails a check leaves
// the map empty and has no other effect.
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_log.h"
#include "engine/errors.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "engine/utils.h"
#include "platform/files.h"

namespace {

const char* const kSkyTexturePaths[kSkyTextureCount] = {
    "base/env/default_Bk", "base/env/default_Ft", "base/env/default_Bm",
    "base/env/default_Tp", "base/env/default_Lt", "base/env/default_Rt",
};

// Everything of one file, read into plain arrays and checked, before the map is touched.
struct LevelFileData {
  std::vector<char> entityText;  // lump 0 plus a terminator
  int entityLength = 0;
  std::vector<MapShaderRecord> shaders;
  std::vector<MapPlane> planes;
  std::vector<MapNode> nodes;
  std::vector<MapLeaf> leaves;
  std::vector<int32_t> leafFaces;
  std::vector<int32_t> leafBrushes;
  std::vector<MapBrush> brushes;
  std::vector<MapBrushSide> brushSides;
  std::vector<MapVertex> vertices;
  std::vector<int32_t> meshIndices;
  std::vector<MapEffectRecord> effects;
  std::vector<MapFace> faces;
  size_t lightmapOffset = 0;  // into the file's bytes
  int lightmapCount = 0;
  bool hasVisibility = false;
  int32_t clusterCount = 0;
  int32_t bytesPerCluster = 0;
  std::vector<uint8_t> visibilityBits;
};

class LevelReader {
public:
  LevelReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // False with the reason when the file is not a consistent level.
  bool Read(LevelFileData& d) {
    if (bytes_.size() < static_cast<size_t>(kLvlHeaderBytes)) {
      return Fail("the file is shorter than its header and lump directory (%zu bytes)", bytes_.size());
    }
    memcpy(lumps_, bytes_.data() + sizeof(LvlHeader), sizeof lumps_);
    for (int i = 0; i < kLumpCount; ++i) {
      const int64_t offset = lumps_[i].offset;
      const int64_t length = lumps_[i].length;
      if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(bytes_.size())) {
        return Fail("lump %d (offset %lld, length %lld) lies outside the file of %zu bytes", i,
                    static_cast<long long>(offset), static_cast<long long>(length), bytes_.size());
      }
    }
    ReadRecords(kLumpShaders, d.shaders);
    ReadRecords(kLumpPlanes, d.planes);
    ReadRecords(kLumpNodes, d.nodes);
    ReadRecords(kLumpLeaves, d.leaves);
    ReadRecords(kLumpLeafFaces, d.leafFaces);
    ReadRecords(kLumpLeafBrushes, d.leafBrushes);
    ReadRecords(kLumpBrushes, d.brushes);
    ReadRecords(kLumpBrushSides, d.brushSides);
    ReadRecords(kLumpVertices, d.vertices);
    ReadRecords(kLumpMeshIndices, d.meshIndices);
    ReadRecords(kLumpEffects, d.effects);
    ReadRecords(kLumpFaces, d.faces);
    d.lightmapCount = lumps_[kLumpLightmaps].length / kLightmapBytes;
    d.lightmapOffset = static_cast<size_t>(lumps_[kLumpLightmaps].offset);
    d.entityLength = lumps_[kLumpEntities].length;
    d.entityText.assign(static_cast<size_t>(d.entityLength) + 1, '\0');
    if (d.entityLength > 0) memcpy(d.entityText.data(), bytes_.data() + lumps_[kLumpEntities].offset, d.entityLength);

    if (d.shaders.size() > static_cast<size_t>(kMaxLevelShaders)) {
      return Fail("%zu shaders (at most %d)", d.shaders.size(), kMaxLevelShaders);
    }
    if (d.effects.size() > static_cast<size_t>(kMaxLevelEffects)) {
      return Fail("%zu effects (at most %d)", d.effects.size(), kMaxLevelEffects);
    }
    if (d.lightmapCount > kMaxLevelLightmaps) {
      return Fail("%d lightmaps (at most %d)", d.lightmapCount, kMaxLevelLightmaps);
    }
    return ReadVisibility(d) && CheckFaces(d) && CheckTree(d) && CheckLeaves(d) && CheckBrushes(d);
  }

  const char* reason() const { return reason_; }

private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    vsnprintf(reason_, sizeof reason_, format, args);
    va_end(args);
    return false;
  }

  // A lump's length divided by the record size; a remainder is ignored.
  template <typename T>
  void ReadRecords(int lump, std::vector<T>& out) {
    const size_t count = static_cast<size_t>(lumps_[lump].length) / sizeof(T);
    out.resize(count);
    if (count) memcpy(out.data(), bytes_.data() + lumps_[lump].offset, count * sizeof(T));
  }

  static bool InRange(int64_t index, size_t count) { return index >= 0 && index < static_cast<int64_t>(count); }
  static bool RangeFits(int64_t first, int64_t count, size_t size) {
    return first >= 0 && count >= 0 && first + count <= static_cast<int64_t>(size);
  }

  bool ReadVisibility(LevelFileData& d) {
    const LumpEntry& lump = lumps_[kLumpVisibility];
    if (lump.length == 0) return true;
    if (lump.length < 8) return Fail("visibility data of %d bytes has no room for its two counts", lump.length);
    const uint8_t* p = bytes_.data() + lump.offset;
    memcpy(&d.clusterCount, p, 4);
    memcpy(&d.bytesPerCluster, p + 4, 4);
    const int64_t clusters = d.clusterCount;
    const int64_t rowBytes = d.bytesPerCluster;
    if (clusters < 0 || rowBytes < 0) {
      return Fail("visibility counts %d clusters, %d bytes per cluster", d.clusterCount, d.bytesPerCluster);
    }
    // Every cluster needs a bit for every cluster in its row.
    if (rowBytes * 8 < clusters) {
      return Fail("visibility rows of %d bytes cannot hold %d clusters", d.bytesPerCluster, d.clusterCount);
    }
    if (clusters * rowBytes > static_cast<int64_t>(lump.length) - 8) {
      return Fail("visibility data of %d clusters x %d bytes does not fit its %d-byte lump", d.clusterCount,
                  d.bytesPerCluster, lump.length);
    }
    d.hasVisibility = true;
    d.visibilityBits.assign(p + 8, p + 8 + clusters * rowBytes);
    return true;
  }

  bool CheckFaces(LevelFileData& d) {
    const size_t vertexTotal = d.vertices.size();
    for (size_t i = 0; i < d.faces.size(); ++i) {
      MapFace& f = d.faces[i];
      if (!InRange(f.shaderIndex, d.shaders.size())) return Fail("face %zu: shader %d", i, f.shaderIndex);
      // An effect index that names no effect record means the face has none, as for
      // lightmaps: compilers leave flare faces naming effect 0 in levels that have no effects.
      if (!InRange(f.effectIndex, d.effects.size())) f.effectIndex = -1;
      if (!RangeFits(f.firstVertex, f.vertexCount, vertexTotal)) {
        return Fail("face %zu: vertices %d + %d of %zu", i, f.firstVertex, f.vertexCount, vertexTotal);
      }
      if (!RangeFits(f.firstMeshIndex, f.meshIndexCount, d.meshIndices.size())) {
        return Fail("face %zu: mesh indices %d + %d of %zu", i, f.firstMeshIndex, f.meshIndexCount,
                    d.meshIndices.size());
      }
      for (int32_t k = 0; k < f.meshIndexCount; ++k) {
        const int32_t index = d.meshIndices[f.firstMeshIndex + k];
        if (!InRange(index, static_cast<size_t>(f.vertexCount))) {
          return Fail("face %zu: mesh index %d outside its %d vertices", i, index, f.vertexCount);
        }
      }
      // A lightmap index that names no lightmap means the face has none.
      if (!InRange(f.lightmapIndex, static_cast<size_t>(d.lightmapCount))) f.lightmapIndex = -1;
      if (f.type == kFaceTypePatch && !CheckPatch(d, i)) return false;
    }
    return true;
  }

  // Only the control points' positions must be finite. Compilers leave the lightmap (and at
  // times the texture) coordinates of unlit patches undefined, and nothing reads those: they
  // become 0.
  bool CheckPatch(LevelFileData& d, size_t i) {
    const MapFace& f = d.faces[i];
    const int32_t w = f.patchWidth, h = f.patchHeight;
    if (w < 3 || h < 3 || (w & 1) == 0 || (h & 1) == 0) return Fail("patch face %zu: %d x %d control points", i, w, h);
    if (static_cast<int64_t>(w) * h != f.vertexCount) {
      return Fail("patch face %zu: %d x %d control points but %d vertices", i, w, h, f.vertexCount);
    }
    for (int32_t k = 0; k < f.vertexCount; ++k) {
      MapVertex& v = d.vertices[f.firstVertex + k];
      if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z)) {
        return Fail("patch face %zu: control point %d is not a finite number", i, k);
      }
      for (float* coordinate : {&v.textureU, &v.textureV, &v.lightmapU, &v.lightmapV}) {
        if (!std::isfinite(*coordinate)) *coordinate = 0.0f;
      }
    }
    return true;
  }

  bool CheckChild(size_t node, int32_t child, const LevelFileData& d) {
    if (child >= 0 ? InRange(child, d.nodes.size()) : InRange(-(static_cast<int64_t>(child) + 1), d.leaves.size())) {
      return true;
    }
    return Fail("node %zu: child %d", node, child);
  }

  // Every node reached from the root must be reached once: a child that points back up the
  // tree (or into another branch) would make a walk loop forever. The trace walk recurses once
  // a level, so the tree may be no deeper than kMaxTreeDepth.
  bool CheckTree(const LevelFileData& d) {
    for (size_t i = 0; i < d.nodes.size(); ++i) {
      const MapNode& n = d.nodes[i];
      if (!InRange(n.plane, d.planes.size())) return Fail("node %zu: plane %d", i, n.plane);
      if (!CheckChild(i, n.front, d) || !CheckChild(i, n.back, d)) return false;
    }
    if (d.nodes.empty()) return true;
    std::vector<uint8_t> seen(d.nodes.size(), 0);
    struct Pending {
      int32_t node;
      int depth;  // the root is at depth 1
    };
    std::vector<Pending> pending{{0, 1}};
    seen[0] = 1;
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      const MapNode& n = d.nodes[next.node];
      for (int32_t child : {n.front, n.back}) {
        if (child < 0) continue;
        if (seen[child]) return Fail("node %d is reached twice from the root: the tree has a cycle", child);
        if (next.depth >= kMaxTreeDepth) return Fail("the tree is more than %d nodes deep", kMaxTreeDepth);
        seen[child] = 1;
        pending.push_back({child, next.depth + 1});
      }
    }
    return true;
  }

  bool CheckLeaves(const LevelFileData& d) {
    for (size_t i = 0; i < d.leaves.size(); ++i) {
      const MapLeaf& l = d.leaves[i];
      if (!RangeFits(l.firstLeafFace, l.leafFaceCount, d.leafFaces.size())) {
        return Fail("leaf %zu: leaf faces %d + %d of %zu", i, l.firstLeafFace, l.leafFaceCount, d.leafFaces.size());
      }
      if (!RangeFits(l.firstLeafBrush, l.leafBrushCount, d.leafBrushes.size())) {
        return Fail("leaf %zu: leaf brushes %d + %d of %zu", i, l.firstLeafBrush, l.leafBrushCount,
                    d.leafBrushes.size());
      }
      // A negative cluster marks a leaf outside the world; others must have a visibility row.
      if (d.hasVisibility && l.cluster >= d.clusterCount) {
        return Fail("leaf %zu: cluster %d of %d", i, l.cluster, d.clusterCount);
      }
    }
    for (size_t i = 0; i < d.leafFaces.size(); ++i) {
      if (!InRange(d.leafFaces[i], d.faces.size())) return Fail("leaf face %zu: face %d", i, d.leafFaces[i]);
    }
    for (size_t i = 0; i < d.leafBrushes.size(); ++i) {
      if (!InRange(d.leafBrushes[i], d.brushes.size())) return Fail("leaf brush %zu: brush %d", i, d.leafBrushes[i]);
    }
    return true;
  }

  bool CheckBrushes(const LevelFileData& d) {
    for (size_t i = 0; i < d.brushes.size(); ++i) {
      const MapBrush& b = d.brushes[i];
      if (!RangeFits(b.firstSide, b.sideCount, d.brushSides.size())) {
        return Fail("brush %zu: sides %d + %d of %zu", i, b.firstSide, b.sideCount, d.brushSides.size());
      }
      if (!InRange(b.shaderIndex, d.shaders.size())) return Fail("brush %zu: shader %d", i, b.shaderIndex);
    }
    for (size_t i = 0; i < d.brushSides.size(); ++i) {
      if (!InRange(d.brushSides[i].planeIndex, d.planes.size())) {
        return Fail("brush side %zu: plane %d", i, d.brushSides[i].planeIndex);
      }
    }
    return true;
  }

  const std::vector<uint8_t>& bytes_;
  LumpEntry lumps_[kLumpCount];
  char reason_[192] = "";
};

enum class FileRead { kOk, kMissing, kTooLarge };

// The whole file in one read into a buffer of its size. A folder or another kind of file is
// not a level; a file beyond what 32-bit lump offsets can address is not one either.
FileRead ReadLevelFile(const char* fileName, std::vector<uint8_t>& bytes) {
  FILE* file = platform::OpenFile(fileName, "rb");
  if (!file) return FileRead::kMissing;
  struct stat info;
  FileRead result = FileRead::kMissing;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    if (static_cast<uint64_t>(info.st_size) > static_cast<uint64_t>(INT32_MAX)) {
      result = FileRead::kTooLarge;
    } else {
      bytes.resize(static_cast<size_t>(info.st_size));
      if (bytes.empty() || fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) result = FileRead::kOk;
    }
  }
  fclose(file);
  return result;
}

}  // namespace

bool LevelMap::LoadLevel(const char* fileName, LevelLoadMode mode) {
  // The map is filled once; whatever it held goes first.
  UnloadLevel();
  const bool withTextures = mode == LevelLoadMode::Full;

  // 1-2. The whole file, once.
  std::vector<uint8_t> bytes;
  const FileRead read = fileName ? ReadLevelFile(fileName, bytes) : FileRead::kMissing;
  loadErrorShown_ = read == FileRead::kMissing;
  if (read == FileRead::kMissing) {
    snprintf(loadError_, sizeof loadError_, "%s", "the file cannot be opened");
    ShowErrorBox("Could not find LVL file!", "Error");
    return false;
  }
  if (read == FileRead::kTooLarge) {
    snprintf(loadError_, sizeof loadError_, "%s", "larger than 2 GB");
    LogPrint("@1LVL file %s refused: %s\n", fileName, loadError_);
    return false;
  }
  LevelFileData d;
  {
    LevelReader reader(bytes);
    if (!reader.Read(d)) {
      snprintf(loadError_, sizeof loadError_, "%s", reader.reason());
      LogPrint("@1LVL file %s refused: %s\n", fileName, loadError_);
      return false;
    }
  }
  loadError_[0] = '\0';

  // 3-4. Counts and arrays.
  vertexCount = static_cast<int32_t>(d.vertices.size());
  faceCount = static_cast<int32_t>(d.faces.size());
  shaderCount = static_cast<int32_t>(d.shaders.size());
  lightmapCount = d.lightmapCount;
  effectCount = static_cast<int32_t>(d.effects.size());
  shaderTextures.assign(kMaxLevelShaders, Texture());
  detailTextures.assign(kMaxLevelShaders, Texture());
  effectTextures.assign(kMaxLevelEffects, Texture());
  specialSurfaceShaders = new SurfaceShader[kMaxLevelShaders]();
  mainSurfaceShaders = new SurfaceShader[kMaxLevelShaders]();

  // 5. Entities: dumped as they are (data, not a format), parsed, then spawned.
  WriteTextFile("base/settings/entities.def", d.entityText.data());
  CloseTextFile();
  entityList.reset(new EntityList());
  if (!entityList->ParseEntities(d.entityLength, d.entityText.data())) {
    gEngineLog.WriteEngineLog("Entity text unreadable after entity %d: the rest is ignored",
                              entityList->GetEntityCount());
  }
  // The tables hold this level's entities only: an earlier load's go first.
  ResetSpawnerTables();
  SpawnDrakirEnemies(*entityList);
  SpawnStartPoints(*entityList);
  SpawnFireEmitters(*entityList);
  SpawnSmokeEmitters(*entityList);
  SpawnBotTestPoints(*entityList);
  SpawnCoins(*entityList);
  std::vector<char>().swap(d.entityText);

  // 6. Vertices, converted to GL axes.
  vertices = std::move(d.vertices);
  for (MapVertex& v : vertices) {
    v.position = MapToGlAxes(v.position);
    v.textureV = v.textureV * -1.0f;
  }
  // 7. Faces.
  faces = std::move(d.faces);

  // 8.
  LogPrint("@2Incarc acum: %s\n", fileName);
  LogPrint("@2LVL map has: %d faces %d vertices\n", faceCount, vertexCount);

  // 9-10. Shader records and the sky box.
  shaderRecords = std::move(d.shaders);
  if (withTextures) {
    for (int i = 0; i < kSkyTextureCount; ++i) LoadTexture(skyTextures[i], kSkyTexturePaths[i]);
  }

  // 11. Per shader: its flags from its name and its script block, and its textures.
  for (int i = 0; i < shaderCount; ++i) {
    const RecordNameText name = RecordName(shaderRecords[i].name);
    char path[80];
    snprintf(path, sizeof path, "base/%s", name.text);
    skyFlags[i] = StringContains(path, "/sky") || StringContains(path, "/env/") || StringContains(path, "/skies");
    waterFlags[i] = StringContains(path, "water") ? 1 : 0;
    SurfaceShader& special = specialSurfaceShaders[i];
    const bool hasBlock = SetupSurfaceShader(special, name.text, 0);
    // Sky shaders are known by their block whatever their name ("textures/<set>/tropicalsky").
    if (hasBlock && special.sky) skyFlags[i] = 1;
    if (hasBlock && special.kind == 1) waterFlags[i] = 1;
    fogFlags[i] = hasBlock && special.kind == 2 ? 1 : 0;
    mirrorFlags[i] = hasBlock && special.kind == 3 ? 1 : 0;

    // Both shaders come from the same block: the second is a copy, not a second lookup.
    SurfaceShader& main = mainSurfaceShaders[i];
    main = special;
    // Scripts name images with an extension that need not be the one on disk.
    scriptBlockFlags[i] = hasBlock ? 1 : 0;
    if (withTextures) LoadTexture(shaderTextures[i], ShaderTextureName(i).c_str());
    if (!hasBlock) {
      detailFlags[i] = 0;
    } else {
      // Only a block that names a detail image gets a detail layer: a block without a detail
      // value (real scripts write "detail" as a bare stage flag) draws none.
      if (main.detailOn && !StringContains(main.detailPath, "none")) {
        if (withTextures) LoadTexture(detailTextures[i], ImageNameToLoad(main.detailPath).c_str());
        detailFlags[i] = 1;
      } else {
        detailFlags[i] = 0;
      }
    }
    gEngineLog.WriteEngineLog("[%d] %s chan: %d contents: %d sky: %d shader: %d detail: %d", i, path,
                              shaderTextures[i].channels, shaderRecords[i].contents, skyFlags[i], scriptBlockFlags[i],
                              detailFlags[i]);
  }
  // 12.
  LogPrint("@2Impusc %d Texturi ...\n", shaderCount);

  // 13. Lightmaps, brightened in the file's bytes (this load owns them) and uploaded.
  if (withTextures) {
    for (int i = 0; i < lightmapCount; ++i) {
      uint8_t* texels = bytes.data() + d.lightmapOffset + static_cast<size_t>(i) * kLightmapBytes;
      UploadLightmap(lightmapTextures[i].glName, texels, kLightmapSize, kLightmapSize);
    }
  }
  LogPrint("@2Incarc %d Lightmaps...\n", lightmapCount);

  // 14. Effect textures.
  // An effect whose name resolves to no image (a fog volume's block holds fog settings alone)
  // is marked, so that the faces inside it keep their own textures.
  effectRecords = std::move(d.effects);
  for (int i = 0; i < effectCount; ++i) {
    const std::string path = EffectTextureName(i);
    bool found = false;
    if (withTextures) {
      // The load looks the name up itself; an image that was found but could not be read
      // leaves the not-found texture.
      const bool loaded = LoadTexture(effectTextures[i], path.c_str());
      const uint32_t glName = effectTextures[i].glName;
      found = loaded && glName != 0 && glName != gNotFoundTexture.glName;
    } else {
      found = FindTextureSource(path.c_str()).kind != TextureSourceKind::kNotFound;
    }
    effectImageMissing[i] = found ? 0 : 1;
  }

  // 15-21. The tree, leaves, planes, mesh indices, visibility and collision brushes.
  nodes = std::move(d.nodes);
  nodeCount = static_cast<int32_t>(nodes.size());
  leaves = std::move(d.leaves);
  leafCount = static_cast<int32_t>(leaves.size());
  for (MapLeaf& leaf : leaves) {
    MapToGlAxes(leaf.mins);
    MapToGlAxes(leaf.maxs);
  }
  leafFaces = std::move(d.leafFaces);
  leafFaceCount = static_cast<int32_t>(leafFaces.size());
  planes = std::move(d.planes);
  planeCount = static_cast<int32_t>(planes.size());
  for (MapPlane& plane : planes) plane.normal = MapToGlAxes(plane.normal);
  meshIndices = std::move(d.meshIndices);
  meshIndexCount = static_cast<int32_t>(meshIndices.size());
  if (d.hasVisibility) {
    clusterCount = d.clusterCount;
    bytesPerCluster = d.bytesPerCluster;
    visibilityBits = std::move(d.visibilityBits);
  }
  leafBrushes = std::move(d.leafBrushes);
  leafBrushCount = static_cast<int32_t>(leafBrushes.size());
  brushes = std::move(d.brushes);
  brushCount = static_cast<int32_t>(brushes.size());
  brushSides = std::move(d.brushSides);
  brushSideCount = static_cast<int32_t>(brushSides.size());
  tracer.BuildTraceIndex();

  // 22-23. Bezier patches, on one vertex budget for the level.
  LimitPatchLevels(1);
  for (int i = 0; i < faceCount; ++i) {
    if (faces[i].type != kFaceTypePatch) continue;
    ++patchCount;
    gEngineLog.WriteEngineLog("Patch [%d] of %d found: %d %d", i, patchCount, faces[i].patchWidth,
                              faces[i].patchHeight);
    BuildPatches(i, 1);
  }
  gEngineLog.WriteEngineLog("patches in map: %d", patchCount);
  LogPrint("@2Modificat  %d fisiere...\n", patchCount);
  tracer.BuildPatchCollision();

  // 24. The renderer's buffers, while the level's GL textures are being made too.
  renderer.BuildForLoadedLevel(withTextures);
  return true;
}

void LevelMap::FreeSurfaceShaders() {
  delete[] specialSurfaceShaders;
  specialSurfaceShaders = nullptr;
  delete[] mainSurfaceShaders;
  mainSurfaceShaders = nullptr;
}
