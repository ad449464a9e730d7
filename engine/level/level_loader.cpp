// The level's load in its two halves (level_loader.h): the file read, checked and turned into
// the level's arrays off GL, then the textures, lightmaps, entities and spawners where GL is.
#include "engine/level/level_loader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/core/utils.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/level_textures.h"
#include "engine/level/lightmap.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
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
  // tree (or into another branch) would make a walk loop forever. The walks keep one piece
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

template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

void FreeSurfaceShaders(LevelData& level) {
  delete[] level.specialSurfaceShaders;
  level.specialSurfaceShaders = nullptr;
  delete[] level.mainSurfaceShaders;
  level.mainSurfaceShaders = nullptr;
}

// Shader i's flags from its name and its script block, and its textures.
void SetupLevelShader(LevelData& level, int i, bool withTextures) {
  const RecordNameText name = RecordName(level.shaderRecords[i].name);
  char path[80];
  snprintf(path, sizeof path, "base/%s", name.text);
  level.skyFlags[i] = StringContains(path, "/sky") || StringContains(path, "/env/") || StringContains(path, "/skies");
  level.waterFlags[i] = StringContains(path, "water") ? 1 : 0;
  SurfaceShader& special = level.specialSurfaceShaders[i];
  const bool hasBlock = SetupSurfaceShader(special, name.text, 0);
  // Sky shaders are known by their block whatever their name ("textures/<set>/tropicalsky").
  if (hasBlock && special.sky) level.skyFlags[i] = 1;
  if (hasBlock && special.kind == 1) level.waterFlags[i] = 1;
  level.fogFlags[i] = hasBlock && special.kind == 2 ? 1 : 0;
  level.mirrorFlags[i] = hasBlock && special.kind == 3 ? 1 : 0;

  // Both shaders come from the same block: the second is a copy, not a second lookup.
  SurfaceShader& main = level.mainSurfaceShaders[i];
  main = special;
  // Scripts name images with an extension that need not be the one on disk.
  level.scriptBlockFlags[i] = hasBlock ? 1 : 0;
  if (withTextures) LoadTexture(level.shaderTextures[i], level.ShaderTextureName(i).c_str());
  if (!hasBlock) {
    level.detailFlags[i] = 0;
  } else {
    // Only a block that names a detail image gets a detail layer: a block without a detail
    // value (real scripts write "detail" as a bare stage flag) draws none.
    if (main.detailOn && !StringContains(main.detailPath, "none")) {
      if (withTextures) LoadTexture(level.detailTextures[i], ImageNameToLoad(main.detailPath).c_str());
      level.detailFlags[i] = 1;
    } else {
      level.detailFlags[i] = 0;
    }
  }
  gEngineLog.WriteEngineLog("[%d] %s chan: %d contents: %d sky: %d shader: %d detail: %d", i, path,
                            level.shaderTextures[i].channels, level.shaderRecords[i].contents, level.skyFlags[i],
                            level.scriptBlockFlags[i], level.detailFlags[i]);
}

// Effect i's texture. An effect whose name resolves to no image (a fog volume's block holds fog
// settings alone) is marked, so that the faces inside it keep their own textures.
void SetupLevelEffect(LevelData& level, int i, bool withTextures) {
  const std::string path = level.EffectTextureName(i);
  bool found = false;
  if (withTextures) {
    // The load looks the name up itself; an image that was found but could not be read
    // leaves the not-found texture.
    const bool loaded = LoadTexture(level.effectTextures[i], path.c_str());
    const uint32_t glName = level.effectTextures[i].glName;
    found = loaded && glName != 0 && glName != gNotFoundTexture.glName;
  } else {
    found = FindTextureSource(path.c_str()).kind != TextureSourceKind::kNotFound;
  }
  level.effectImageMissing[i] = found ? 0 : 1;
}

}  // namespace

void ReadLevelData(LevelData& level, LevelLoad& load, const char* fileName) {
  load.fileName = fileName ? fileName : "";
  load.readPending = true;
  load.failure = LevelLoad::Failure::kNone;

  // The whole file, once.
  std::vector<uint8_t>& bytes = load.fileBytes;
  const FileRead read = fileName ? ReadLevelFile(fileName, bytes) : FileRead::kMissing;
  load.errorShown = read == FileRead::kMissing;
  if (read == FileRead::kMissing) {
    load.failure = LevelLoad::Failure::kMissing;
    snprintf(load.error, sizeof load.error, "%s", "the file cannot be opened");
    return;
  }
  if (read == FileRead::kTooLarge) {
    load.failure = LevelLoad::Failure::kTooLarge;
    snprintf(load.error, sizeof load.error, "%s", "larger than 2 GB");
    return;
  }
  LevelFileData d;
  {
    LevelReader reader(bytes);
    if (!reader.Read(d)) {
      load.failure = LevelLoad::Failure::kRefused;
      snprintf(load.error, sizeof load.error, "%s", reader.reason());
      Release(bytes);
      return;
    }
  }
  load.error[0] = '\0';
  load.lightmapOffset = d.lightmapOffset;
  load.entityText = std::move(d.entityText);
  load.entityLength = d.entityLength;

  // Counts and arrays.
  level.vertexCount = static_cast<int32_t>(d.vertices.size());
  load.fileVertexCount = level.vertexCount;
  level.faceCount = static_cast<int32_t>(d.faces.size());
  level.shaderCount = static_cast<int32_t>(d.shaders.size());
  level.lightmapCount = d.lightmapCount;
  level.effectCount = static_cast<int32_t>(d.effects.size());
  level.shaderRecords = std::move(d.shaders);
  level.effectRecords = std::move(d.effects);

  // Vertices, converted to GL axes.
  level.vertices = std::move(d.vertices);
  for (MapVertex& v : level.vertices) {
    v.position = MapToGlAxes(v.position);
    v.textureV = v.textureV * -1.0f;
  }
  level.faces = std::move(d.faces);

  // The tree, leaves, planes, mesh indices, visibility and collision brushes.
  level.nodes = std::move(d.nodes);
  level.nodeCount = static_cast<int32_t>(level.nodes.size());
  level.leaves = std::move(d.leaves);
  level.leafCount = static_cast<int32_t>(level.leaves.size());
  for (MapLeaf& leaf : level.leaves) {
    MapToGlAxes(leaf.mins);
    MapToGlAxes(leaf.maxs);
  }
  level.leafFaces = std::move(d.leafFaces);
  level.leafFaceCount = static_cast<int32_t>(level.leafFaces.size());
  level.planes = std::move(d.planes);
  level.planeCount = static_cast<int32_t>(level.planes.size());
  for (MapPlane& plane : level.planes) plane.normal = MapToGlAxes(plane.normal);
  level.meshIndices = std::move(d.meshIndices);
  level.meshIndexCount = static_cast<int32_t>(level.meshIndices.size());
  if (d.hasVisibility) {
    level.clusterCount = d.clusterCount;
    level.bytesPerCluster = d.bytesPerCluster;
    level.visibilityBits = std::move(d.visibilityBits);
  }
  level.leafBrushes = std::move(d.leafBrushes);
  level.leafBrushCount = static_cast<int32_t>(level.leafBrushes.size());
  level.brushes = std::move(d.brushes);
  level.brushCount = static_cast<int32_t>(level.brushes.size());
  level.brushSides = std::move(d.brushSides);
  level.brushSideCount = static_cast<int32_t>(level.brushSides.size());

  // Bezier patches, on one vertex budget for the level.
  PatchBudget& budget = load.patches;
  LimitPatchLevels(level, budget, 1);
  char note[128];
  for (int i = 0; i < level.faceCount; ++i) {
    if (level.faces[i].type != kFaceTypePatch) continue;
    ++level.patchCount;
    snprintf(note, sizeof note, "Patch [%d] of %d found: %d %d", i, level.patchCount, level.faces[i].patchWidth,
             level.faces[i].patchHeight);
    budget.notes.emplace_back(note);
    BuildPatches(level, budget, i, 1);
  }
  snprintf(note, sizeof note, "patches in map: %d", level.patchCount);
  budget.notes.emplace_back(note);
}

bool FinishLevelLoad(LevelData& level, LevelLoad& load, LevelLoadMode mode) {
  load.readPending = false;
  const char* fileName = load.fileName.c_str();
  switch (load.failure) {
    case LevelLoad::Failure::kNone: break;
    case LevelLoad::Failure::kMissing: ShowErrorBox("Could not find LVL file!", "Error"); return false;
    case LevelLoad::Failure::kTooLarge:
    case LevelLoad::Failure::kRefused: LogPrint("@1LVL file %s refused: %s\n", fileName, load.error); return false;
  }
  const bool withTextures = mode == LevelLoadMode::Full;
  level.shaderTextures.assign(kMaxLevelShaders, Texture());
  level.detailTextures.assign(kMaxLevelShaders, Texture());
  level.effectTextures.assign(kMaxLevelEffects, Texture());
  level.specialSurfaceShaders = new SurfaceShader[kMaxLevelShaders]();
  level.mainSurfaceShaders = new SurfaceShader[kMaxLevelShaders]();

  // Entities: dumped as they are (data, not a format), parsed, then spawned.
  WriteTextFile("base/settings/entities.def", load.entityText.data());
  CloseTextFile();
  level.entityList.reset(new EntityList());
  if (!level.entityList->ParseEntities(load.entityLength, load.entityText.data())) {
    gEngineLog.WriteEngineLog("Entity text unreadable after entity %d: the rest is ignored",
                              level.entityList->GetEntityCount());
  }
  // The tables hold this level's entities only: an earlier load's go first.
  ResetSpawnerTables();
  SpawnDrakirEnemies(*level.entityList);
  SpawnStartPoints(*level.entityList);
  SpawnFireEmitters(*level.entityList);
  SpawnSmokeEmitters(*level.entityList);
  SpawnBotTestPoints(*level.entityList);
  SpawnCoins(*level.entityList);
  Release(load.entityText);

  LogPrint("@2Incarc acum: %s\n", fileName);
  LogPrint("@2LVL map has: %d faces %d vertices\n", level.faceCount, load.fileVertexCount);

  // The sky box, then per shader its flags and textures.
  if (withTextures) {
    for (int i = 0; i < kSkyTextureCount; ++i) LoadTexture(level.skyTextures[i], kSkyTexturePaths[i]);
  }
  for (int i = 0; i < level.shaderCount; ++i) SetupLevelShader(level, i, withTextures);
  LogPrint("@2Impusc %d Texturi ...\n", level.shaderCount);

  // Lightmaps, brightened in the file's bytes (this load owns them) and uploaded.
  if (withTextures) {
    for (int i = 0; i < level.lightmapCount; ++i) {
      uint8_t* texels = load.fileBytes.data() + load.lightmapOffset + static_cast<size_t>(i) * kLightmapBytes;
      UploadLightmap(level.lightmapTextures[i].glName, texels, kLightmapSize, kLightmapSize);
    }
  }
  Release(load.fileBytes);
  LogPrint("@2Incarc %d Lightmaps...\n", level.lightmapCount);

  for (int i = 0; i < level.effectCount; ++i) SetupLevelEffect(level, i, withTextures);

  // What the patches noted on their way.
  WritePatchNotes(load.patches);
  LogPrint("@2Modificat  %d fisiere...\n", level.patchCount);
  return true;
}

void UnloadLevelData(LevelData& level, LevelLoad& load) {
  DeleteLevelTextures(level);
  Release(level.vertices);
  Release(level.faces);
  Release(level.nodes);
  Release(level.leaves);
  Release(level.leafFaces);
  Release(level.planes);
  Release(level.visibilityBits);
  level.entityList.reset();
  Release(level.shaderRecords);
  Release(level.shaderTextures);
  Release(level.detailTextures);
  Release(level.effectTextures);
  Release(level.effectRecords);
  FreeSurfaceShaders(level);
  Release(level.meshIndices);
  Release(level.leafBrushes);
  Release(level.brushes);
  Release(level.brushSides);
  // The counts go with the arrays, so that nothing can index an array that is gone.
  level.vertexCount = level.faceCount = level.shaderCount = level.lightmapCount = level.effectCount = 0;
  level.meshIndexCount = level.patchCount = 0;
  level.nodeCount = level.leafCount = level.leafFaceCount = level.planeCount = 0;
  level.leafBrushCount = level.brushCount = level.brushSideCount = 0;
  level.clusterCount = level.bytesPerCluster = 0;
  memset(level.scriptBlockFlags, 0, sizeof level.scriptBlockFlags);
  memset(level.detailFlags, 0, sizeof level.detailFlags);
  memset(level.skyFlags, 0, sizeof level.skyFlags);
  memset(level.waterFlags, 0, sizeof level.waterFlags);
  memset(level.fogFlags, 0, sizeof level.fogFlags);
  memset(level.mirrorFlags, 0, sizeof level.mirrorFlags);
  memset(level.effectImageMissing, 0, sizeof level.effectImageMissing);
  // The record's pending read goes too; why the last load failed stays to be asked.
  load.readPending = false;
  load.failure = LevelLoad::Failure::kNone;
  Release(load.fileBytes);
  Release(load.entityText);
  load.entityLength = 0;
  load.fileVertexCount = 0;
  load.patches = PatchBudget();
}
