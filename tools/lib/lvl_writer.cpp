/*
 * Turns a level description into the bytes of a level file, and builds such descriptions from
 * simple parts. LvlContents holds every lump; WriteLvl lays the lumps out after a zeroed header
 * and records each one's offset and length in a directory entry. LevelBuilder collects shaders,
 * lightmap pages, brushes, faces, clusters, links and entity text in flat arrays. Its Build copies
 * these arrays into an LvlContents and runs TreeBuilder over the world's bounds, which splits
 * space along brush and cluster edges into nodes and leaves. Build then appends any stray leaves
 * and fills the cluster visibility bits. The Build*Level functions at the end are fixed levels
 * made from these calls.
 */
#include "tools/lib/lvl_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace lvl {

// ---- The file layer ----

void LvlContents::SetVisible(int from, int to, bool visible) {
  // Cluster indices outside 0..clusterCount-1 are dropped without notice. Row `from` holds
  // bytesPerCluster bytes, and cluster `to` is bit (to & 7) of byte to / 8 in that row. For
  // example, from 2 and to 11 with 2 bytes per cluster give byte 2 * 2 + 1 = 5, bit 3.
  if (from < 0 || to < 0 || from >= clusterCount || to >= clusterCount) return;
  const size_t byte = static_cast<size_t>(from) * bytesPerCluster + to / 8;
  // Guards the case where visibilityBits is shorter than clusterCount * bytesPerCluster, for
  // instance when it has not been sized yet.
  if (byte >= visibilityBits.size()) return;
  if (visible) visibilityBits[byte] |= static_cast<uint8_t>(1u << (to & 7));
  else visibilityBits[byte] &= static_cast<uint8_t>(~(1u << (to & 7)));
}

namespace {

// The records' bytes in memory, padding included, become the lump exactly as they are. Each record
// type's layout is therefore the file's layout. An empty vector adds nothing.
template <typename T>
void AppendRecords(std::vector<uint8_t>& out, const std::vector<T>& records) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(records.data());
  out.insert(out.end(), p, p + records.size() * sizeof(T));
}

// Gives the body of one lump. Entities are the text with no terminating zero. Models, lightmaps
// and light volumes are already raw bytes and are copied whole. An unknown lump index gives an
// empty body.
std::vector<uint8_t> LumpBytes(const LvlContents& c, int lump) {
  std::vector<uint8_t> out;
  switch (lump) {
    case kLumpEntities: out.assign(c.entities.begin(), c.entities.end()); break;
    case kLumpShaders: AppendRecords(out, c.shaders); break;
    case kLumpPlanes: AppendRecords(out, c.planes); break;
    case kLumpNodes: AppendRecords(out, c.nodes); break;
    case kLumpLeaves: AppendRecords(out, c.leaves); break;
    case kLumpLeafFaces: AppendRecords(out, c.leafFaces); break;
    case kLumpLeafBrushes: AppendRecords(out, c.leafBrushes); break;
    case kLumpModels: out = c.models; break;
    case kLumpBrushes: AppendRecords(out, c.brushes); break;
    case kLumpBrushSides: AppendRecords(out, c.brushSides); break;
    case kLumpVertices: AppendRecords(out, c.vertices); break;
    case kLumpMeshIndices: AppendRecords(out, c.meshIndices); break;
    case kLumpEffects: AppendRecords(out, c.effects); break;
    case kLumpFaces: AppendRecords(out, c.faces); break;
    case kLumpLightmaps: out = c.lightmaps; break;
    case kLumpLightVolumes: out = c.lightVolumes; break;
    // Two int32 counts, cluster count then bytes per cluster, followed by the bit rows. When
    // hasVisibility is false the lump stays empty, so its stored length is 0.
    case kLumpVisibility:
      if (c.hasVisibility) {
        const int32_t counts[2] = {c.clusterCount, c.bytesPerCluster};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(counts);
        out.assign(p, p + sizeof counts);
        out.insert(out.end(), c.visibilityBits.begin(), c.visibilityBits.end());
      }
      break;
    default: break;
  }
  return out;
}

// Writes in host byte order. The caller must already have made the file at least at + 4 bytes
// long.
void PutInt32(std::vector<uint8_t>& file, size_t at, int32_t value) { memcpy(file.data() + at, &value, 4); }

}  // namespace

// The lumps go into the file in the order options.placement gives. A placement that does not list
// exactly kLumpCount entries is replaced by plain index order. Entries out of range are skipped. A
// lump that is never placed keeps the zeroed directory entry, offset 0 and length 0. A lump listed
// twice is written twice, and its entry points at the last copy.
std::vector<uint8_t> WriteLvl(const LvlContents& contents, const LvlWriteOptions& options) {
  std::vector<int> placement = options.placement;
  if (placement.size() != kLumpCount) {
    placement.clear();
    for (int i = 0; i < kLumpCount; ++i) placement.push_back(i);
  }
  // The header region starts as zeros. The first 4 bytes take the magic text and the next 4 the
  // number 46. Directory entries sit at sizeof(LvlHeader) + lump * sizeof(LumpEntry).
  std::vector<uint8_t> file(kLvlHeaderBytes, 0);
  memcpy(file.data(), "IBSP", 4);
  PutInt32(file, 4, 46);
  for (int lump : placement) {
    if (lump < 0 || lump >= kLumpCount) continue;
    std::vector<uint8_t> bytes = LumpBytes(contents, lump);
    // options.extraBytes[lump] trailing bytes follow the lump's data and are counted in its stored
    // length, so a reader sees them as part of the lump.
    for (int k = 0; k < options.extraBytes[lump]; ++k) bytes.push_back(static_cast<uint8_t>(0xA5 ^ k));
    while (file.size() % 4) file.push_back(0);
    const size_t offset = file.size();
    file.insert(file.end(), bytes.begin(), bytes.end());
    PutInt32(file, sizeof(LvlHeader) + lump * sizeof(LumpEntry), static_cast<int32_t>(offset));
    PutInt32(file, sizeof(LvlHeader) + lump * sizeof(LumpEntry) + 4, static_cast<int32_t>(bytes.size()));
  }
  return file;
}

// Returns false when the file cannot be opened. An empty buffer skips fwrite and leaves an empty
// file. The fclose result counts too, so a write that fails only while closing still returns
// false.
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool SaveLvl(const std::string& path, const LvlContents& contents, const LvlWriteOptions& options) {
  return SaveFile(path, WriteLvl(contents, options));
}

// Reads one directory entry. A lump index out of range, or a file too short to hold that entry,
// gives {0, 0}.
LumpEntry GetLump(const std::vector<uint8_t>& file, int lump) {
  LumpEntry entry{0, 0};
  const size_t at = sizeof(LvlHeader) + lump * sizeof(LumpEntry);
  if (lump >= 0 && lump < kLumpCount && at + sizeof entry <= file.size())
    memcpy(&entry, file.data() + at, sizeof entry);
  return entry;
}

// Overwrites one directory entry in place. It does nothing in the same cases where GetLump returns
// {0, 0}.
void SetLump(std::vector<uint8_t>& file, int lump, int32_t offset, int32_t length) {
  const size_t at = sizeof(LvlHeader) + lump * sizeof(LumpEntry);
  if (lump < 0 || lump >= kLumpCount || at + sizeof(LumpEntry) > file.size()) return;
  PutInt32(file, at, offset);
  PutInt32(file, at + 4, length);
}

// The field is cleared first, so a short name is padded with zeros. A name of 64 bytes or more
// fills the whole field with no zero after it, and anything past 64 bytes is cut off.
void SetRecordName(char (&field)[64], const std::string& name) {
  memset(field, 0, sizeof field);
  memcpy(field, name.data(), std::min(name.size(), sizeof field));
}

// Every field not set here stays zero because of the value initialisation. The argument order is
// (surfaceFlags, contents), the reverse of LevelBuilder::AddShader.
MapShaderRecord MakeShaderRecord(const std::string& name, int32_t surfaceFlags, int32_t contents) {
  MapShaderRecord record{};
  SetRecordName(record.name, name);
  record.surfaceFlags = surfaceFlags;
  record.contents = contents;
  return record;
}

MapEffectRecord MakeEffectRecord(const std::string& name) {
  MapEffectRecord record{};
  SetRecordName(record.name, name);
  record.unused[0] = -1;
  return record;
}

// ---- The level builder ----

namespace {

Vec3 ToVec3(V3 v) { return Vec3(v.x, v.y, v.z); }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Axis 0 is x, 1 is y, and any other value is z. SetAxis uses the same mapping.
float Axis(V3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void SetAxis(V3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

// Planes are shared only when the normal and distance are exactly equal. The map orders keys with
// <, so -0.0 and 0.0 count as the same key. Callers that pass a fresh, empty map always get a new
// plane.
int FindOrAddPlane(std::vector<MapPlane>& planes, std::map<std::tuple<float, float, float, float>, int>& index,
                   V3 normal, float distance) {
  const auto key = std::make_tuple(normal.x, normal.y, normal.z, distance);
  auto found = index.find(key);
  if (found != index.end()) return found->second;
  planes.push_back(MapPlane{ToVec3(normal), distance});
  const int i = static_cast<int>(planes.size()) - 1;
  index.emplace(key, i);
  return i;
}

// Texture coordinates: world units projected on the face's two other axes, 128 units a repeat.
void PlanarTextureCoordinates(FaceVertex& v, V3 normal) {
  // Projects along the normal's largest component, and ties favour z, then x. For normal (0, 0, 1)
  // and position (256, 64, 0) this gives u 2 and v 0.5. For normal (1, 0, 0) it uses y and z
  // instead.
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  if (az >= ax && az >= ay) {
    v.u = v.position.x / 128.0f;
    v.v = v.position.y / 128.0f;
  } else if (ax >= ay) {
    v.u = v.position.y / 128.0f;
    v.v = v.position.z / 128.0f;
  } else {
    v.u = v.position.x / 128.0f;
    v.v = v.position.z / 128.0f;
  }
}

}  // namespace

// Returns the index that faces and brushes use to refer to this shader.
int LevelBuilder::AddShader(const std::string& name, int32_t contents, int32_t surfaceFlags) {
  shaders_.push_back(MakeShaderRecord(name, surfaceFlags, contents));
  return static_cast<int>(shaders_.size()) - 1;
}

int LevelBuilder::AddEffect(const std::string& name) {
  effects_.push_back(MakeEffectRecord(name));
  return static_cast<int>(effects_.size()) - 1;
}

// Appends one page of kLightmapSize x kLightmapSize RGB texels, row by row, calling texel once for
// each (x, y). The index it returns is the page number. That holds because lightmaps_ grows only
// here and only in whole pages, so start is always a multiple of kLightmapBytes.
int LevelBuilder::AddLightmap(const std::function<std::array<uint8_t, 3>(int x, int y)>& texel) {
  const size_t start = lightmaps_.size();
  lightmaps_.resize(start + kLightmapBytes);
  for (int y = 0; y < kLightmapSize; ++y) {
    for (int x = 0; x < kLightmapSize; ++x) {
      const std::array<uint8_t, 3> rgb = texel(x, y);
      // Texel (x, y) starts at byte (y * kLightmapSize + x) * 3 within the page.
      memcpy(&lightmaps_[start + (static_cast<size_t>(y) * kLightmapSize + x) * 3], rgb.data(), 3);
    }
  }
  return static_cast<int>(start / kLightmapBytes);
}

int LevelBuilder::AddLightmap(uint8_t r, uint8_t g, uint8_t b) {
  // A page of a single colour, for faces that need no gradient.
  return AddLightmap([=](int, int) { return std::array<uint8_t, 3>{r, g, b}; });
}

// Writes six sides in the order -x, +x, -y, +y, -z, +z. A point p lies inside when dot(normal, p)
// <= distance. A min side therefore stores -mins: for mins.x 16 the side is normal (-1, 0, 0) with
// distance -16. The empty map gives every side a new plane. brushBoxes_ keeps the box for the tree
// in Build.
int LevelBuilder::AddBrush(V3 mins, V3 maxs, int shader) {
  std::map<std::tuple<float, float, float, float>, int> none;
  MapBrush brush{static_cast<int32_t>(brushSides_.size()), 6, shader};
  for (int axis = 0; axis < 3; ++axis) {
    V3 normal;
    SetAxis(normal, axis, -1.0f);
    brushSides_.push_back({FindOrAddPlane(planes_, none, normal, -Axis(mins, axis)), shader});
    SetAxis(normal, axis, 1.0f);
    brushSides_.push_back({FindOrAddPlane(planes_, none, normal, Axis(maxs, axis)), shader});
  }
  brushes_.push_back(brush);
  brushBoxes_.push_back({mins, maxs});
  return static_cast<int>(brushes_.size()) - 1;
}

// The sides are stored exactly as given, with the brush's shader, and their normals are not
// normalised here. mins and maxs are used only as the brush's box in the tree, and nothing checks
// them against the sides.
int LevelBuilder::AddBrushOfSides(V3 mins, V3 maxs, int shader, const std::vector<std::pair<V3, float>>& sides) {
  std::map<std::tuple<float, float, float, float>, int> none;
  MapBrush brush{static_cast<int32_t>(brushSides_.size()), static_cast<int32_t>(sides.size()), shader};
  for (const auto& side : sides)
    brushSides_.push_back({FindOrAddPlane(planes_, none, side.first, side.second), shader});
  brushes_.push_back(brush);
  brushBoxes_.push_back({mins, maxs});
  return static_cast<int>(brushes_.size()) - 1;
}

// Each face is a type 1 face covering a whole lightmap page. Its lightmap origin and vectors are
// zeroed, its vertex colours are opaque white, and its normal comes from its first vertex, or (0,
// 0, 1) when it has none. The indices are stored unchanged, not offset by firstVertex. faceBoxes_
// keeps the vertices' bounds for placing the face in leaves.
int LevelBuilder::AddFace(const std::vector<FaceVertex>& vertices, const std::vector<int32_t>& indices, int shader,
                          int lightmap, int effect) {
  MapFace face{};
  face.shaderIndex = shader;
  face.effectIndex = effect;
  face.type = 1;
  face.firstVertex = static_cast<int32_t>(vertices_.size());
  face.vertexCount = static_cast<int32_t>(vertices.size());
  face.firstMeshIndex = static_cast<int32_t>(meshIndices_.size());
  face.meshIndexCount = static_cast<int32_t>(indices.size());
  face.lightmapIndex = lightmap;
  face.lightmapWidth = face.lightmapHeight = kLightmapSize;
  face.lightmapOrigin = Vec3(0, 0, 0);
  face.lightmapVectors[0] = face.lightmapVectors[1] = Vec3(0, 0, 0);
  face.normal = vertices.empty() ? Vec3(0, 0, 1) : ToVec3(vertices[0].normal);
  // A face with no vertices keeps this inverted box. In Build's world bounds it changes neither
  // min nor max.
  Box box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (const FaceVertex& v : vertices) {
    MapVertex out{};
    out.position = ToVec3(v.position);
    out.textureU = v.u;
    out.textureV = v.v;
    out.lightmapU = v.lightU;
    out.lightmapV = v.lightV;
    out.normal = ToVec3(v.normal);
    out.colour[0] = out.colour[1] = out.colour[2] = out.colour[3] = 255;
    vertices_.push_back(out);
    box.mins = {std::min(box.mins.x, v.position.x), std::min(box.mins.y, v.position.y),
                std::min(box.mins.z, v.position.z)};
    box.maxs = {std::max(box.maxs.x, v.position.x), std::max(box.maxs.y, v.position.y),
                std::max(box.maxs.z, v.position.z)};
  }
  meshIndices_.insert(meshIndices_.end(), indices.begin(), indices.end());
  faces_.push_back(face);
  faceBoxes_.push_back(box);
  return static_cast<int>(faces_.size()) - 1;
}

int LevelBuilder::AddQuad(const std::array<V3, 4>& corners, V3 normal, int shader, int lightmap, int effect) {
  std::array<V3, 4> c = corners;
  // The engine culls front faces of its counter-clockwise convention: a face is seen from its
  // front when its corners run clockwise.
  if (Dot(Cross(Sub(c[1], c[0]), Sub(c[2], c[0])), normal) > 0) std::swap(c[1], c[3]);
  // Maps the quad onto the page's inner area, 1/16 in from each edge. These coordinates are
  // assigned after the reorder, so reordered corner 0 always gets (0.0625, 0.0625).
  static const float kLightCorner[4][2] = {
      {0.0625f, 0.0625f}, {0.9375f, 0.0625f}, {0.9375f, 0.9375f}, {0.0625f, 0.9375f}};
  std::vector<FaceVertex> vertices(4);
  for (int i = 0; i < 4; ++i) {
    vertices[i].position = c[i];
    vertices[i].normal = normal;
    vertices[i].lightU = kLightCorner[i][0];
    vertices[i].lightV = kLightCorner[i][1];
    PlanarTextureCoordinates(vertices[i], normal);
  }
  // Two triangles, 0-1-2 and 0-2-3, over the reordered corners.
  return AddFace(vertices, {0, 1, 2, 0, 2, 3}, shader, lightmap, effect);
}

// controls are read row by row, so i is the column and j the row, and the number of controls is
// not checked against width * height. Texture coordinates run from 0 to 2 across the patch, and
// lightmap coordinates from 0.0625 to 0.9375. For width 3 the columns get u 0, 1, 2 and lightU
// 0.0625, 0.5, 0.9375. All normals are (0, 0, 1). The face has no indices, and its type is set to
// kFaceTypePatch after AddFace.
int LevelBuilder::AddPatch(int width, int height, const std::vector<V3>& controls, int shader, int lightmap) {
  std::vector<FaceVertex> vertices(controls.size());
  for (size_t k = 0; k < controls.size(); ++k) {
    const int i = static_cast<int>(k) % std::max(width, 1);
    const int j = static_cast<int>(k) / std::max(width, 1);
    vertices[k].position = controls[k];
    vertices[k].normal = {0, 0, 1};
    vertices[k].u = static_cast<float>(i) / std::max(width - 1, 1) * 2.0f;
    vertices[k].v = static_cast<float>(j) / std::max(height - 1, 1) * 2.0f;
    vertices[k].lightU = 0.0625f + 0.875f * i / std::max(width - 1, 1);
    vertices[k].lightV = 0.0625f + 0.875f * j / std::max(height - 1, 1);
  }
  const int face = AddFace(vertices, {}, shader, lightmap);
  faces_[face].type = kFaceTypePatch;
  faces_[face].patchWidth = width;
  faces_[face].patchHeight = height;
  return face;
}

// A negative floor or ceiling shader falls back to the wall shader. The floor and ceiling brushes
// cover the full outer footprint, thickness t included. The x walls span the outer y range between
// them, and the y walls fill only the gap between the x walls, so no two brushes overlap. Returns
// a new cluster covering the air box lo..hi.
int LevelBuilder::AddRoom(V3 lo, V3 hi, int wallShader, int floorShader, int ceilingShader, int lightmap, float t) {
  if (floorShader < 0) floorShader = wallShader;
  if (ceilingShader < 0) ceilingShader = wallShader;
  // Six wall brushes around the air box.
  AddBrush({lo.x - t, lo.y - t, lo.z - t}, {hi.x + t, hi.y + t, lo.z}, floorShader);
  AddBrush({lo.x - t, lo.y - t, hi.z}, {hi.x + t, hi.y + t, hi.z + t}, ceilingShader);
  AddBrush({lo.x - t, lo.y - t, lo.z}, {lo.x, hi.y + t, hi.z}, wallShader);
  AddBrush({hi.x, lo.y - t, lo.z}, {hi.x + t, hi.y + t, hi.z}, wallShader);
  AddBrush({lo.x, lo.y - t, lo.z}, {hi.x, lo.y, hi.z}, wallShader);
  AddBrush({lo.x, hi.y, lo.z}, {hi.x, hi.y + t, hi.z}, wallShader);
  // Six faces looking into the room.
  AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{lo.x, hi.y, lo.z}}, {0, 0, 1},
          floorShader, lightmap);
  AddQuad({V3{lo.x, lo.y, hi.z}, V3{hi.x, lo.y, hi.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 0, -1},
          ceilingShader, lightmap);
  AddQuad({V3{lo.x, lo.y, lo.z}, V3{lo.x, hi.y, lo.z}, V3{lo.x, hi.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {1, 0, 0},
          wallShader, lightmap);
  AddQuad({V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{hi.x, lo.y, hi.z}}, {-1, 0, 0},
          wallShader, lightmap);
  AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, lo.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {0, 1, 0},
          wallShader, lightmap);
  AddQuad({V3{lo.x, hi.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, -1, 0},
          wallShader, lightmap);
  return AddCluster(lo, hi);
}

// Besides visibility, a cluster's bounds also serve as split candidates in TreeBuilder, and leaves
// take a cluster number by their centres.
int LevelBuilder::AddCluster(V3 mins, V3 maxs) {
  clusters_.push_back({mins, maxs});
  return static_cast<int>(clusters_.size()) - 1;
}

// One brush plus outward-facing quads. The bottom quad is added only when bottomFace is set, so a
// block standing on a floor shows five faces.
void LevelBuilder::AddBlock(V3 lo, V3 hi, int shader, int lightmap, bool bottomFace) {
  AddBrush(lo, hi, shader);
  AddQuad({V3{lo.x, lo.y, hi.z}, V3{hi.x, lo.y, hi.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 0, 1}, shader,
          lightmap);
  if (bottomFace) {
    AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{lo.x, hi.y, lo.z}}, {0, 0, -1},
            shader, lightmap);
  }
  AddQuad({V3{lo.x, lo.y, lo.z}, V3{lo.x, hi.y, lo.z}, V3{lo.x, hi.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {-1, 0, 0}, shader,
          lightmap);
  AddQuad({V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{hi.x, lo.y, hi.z}}, {1, 0, 0}, shader,
          lightmap);
  AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, lo.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {0, -1, 0}, shader,
          lightmap);
  AddQuad({V3{lo.x, hi.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 1, 0}, shader,
          lightmap);
}

// Build makes each link visible both ways. Indices are not checked here; SetVisible drops any that
// are out of range.
void LevelBuilder::LinkClusters(int a, int b) { links_.push_back({a, b}); }

// Faces listed here are kept out of the tree. They appear only in an extra leaf appended after the
// tree's leaves, and no node refers to that leaf.
void LevelBuilder::AddLeafOutsideTree(V3 mins, V3 maxs, const std::vector<int>& faces) {
  strayLeaves_.push_back({{mins, maxs}, faces});
}

// Each call adds one block of text. Keys and values are placed between quotes exactly as given.
void LevelBuilder::AddEntity(const std::vector<std::pair<std::string, std::string>>& pairs) {
  entityText_ += "{\n";
  for (const auto& pair : pairs) entityText_ += "\"" + pair.first + "\" \"" + pair.second + "\"\n";
  entityText_ += "}\n";
}

namespace {

struct Region {
  V3 mins, maxs;
};

// Uses closed intervals, so boxes that only touch count as overlapping. A brush from x 512 to 528
// overlaps a region from x 0 to 512, and it therefore goes to both children of a split at 512.
bool Overlaps(const Region& r, V3 mins, V3 maxs) {
  return mins.x <= r.maxs.x && maxs.x >= r.mins.x && mins.y <= r.maxs.y && maxs.y >= r.mins.y && mins.z <= r.maxs.z &&
         maxs.z >= r.mins.z;
}

// Tests whether box mins..maxs holds all of r, bounds included. With a region of a single point,
// it tests whether the point lies in the box.
bool Contains(V3 mins, V3 maxs, const Region& r) {
  return mins.x <= r.mins.x && maxs.x >= r.maxs.x && mins.y <= r.mins.y && maxs.y >= r.maxs.y && mins.z <= r.mins.z &&
         maxs.z >= r.maxs.z;
}

// Builds the tree by splitting space along the boundaries of the brushes (and clusters) inside
// each region, until no boundary crosses a region: every leaf then lies wholly inside or wholly
// outside each brush.
class TreeBuilder {
public:
  // planeIndex_ is seeded with the planes already written. A split that matches a brush's max
  // side, with the same +axis normal and distance, therefore reuses that plane.
  TreeBuilder(LvlContents& out, const std::vector<std::pair<V3, V3>>& brushBoxes,
              const std::vector<std::pair<V3, V3>>& faceBoxes, const std::vector<std::pair<V3, V3>>& clusters,
              const std::vector<int32_t>& brushContents)
      : out_(out), brushBoxes_(brushBoxes), faceBoxes_(faceBoxes), clusters_(clusters), contents_(brushContents) {
    for (size_t i = 0; i < out_.planes.size(); ++i) {
      const MapPlane& p = out_.planes[i];
      planeIndex_.emplace(std::make_tuple(p.normal.x, p.normal.y, p.normal.z, p.distance), static_cast<int>(i));
    }
  }

  // Returns the child value of the subtree: a node index or -(leaf + 1).
  int32_t Build(const Region& region, const std::vector<int>& brushes, const std::vector<int>& faces) {
    int axis = -1;
    float split = 0;
    ChooseSplit(region, brushes, &axis, &split);
    if (axis < 0) return MakeLeaf(region, brushes, faces);

    V3 normal;
    SetAxis(normal, axis, 1.0f);
    const int plane = FindOrAddPlane(out_.planes, planeIndex_, normal, split);
    const int node = static_cast<int>(out_.nodes.size());
    out_.nodes.push_back(MapNode{plane, 0, 0, {}, {}});
    SetBox(out_.nodes[node].mins, out_.nodes[node].maxs, region);
    Region front = region, back = region;
    SetAxis(front.mins, axis, split);
    SetAxis(back.maxs, axis, split);
    const int32_t frontChild = Build(front, Filter(front, brushes, brushBoxes_), Filter(front, faces, faceBoxes_));
    const int32_t backChild = Build(back, Filter(back, brushes, brushBoxes_), Filter(back, faces, faceBoxes_));
    out_.nodes[node].front = frontChild;
    out_.nodes[node].back = backChild;
    return node;
  }

private:
  // Rounds outward to whole units. For example, 0.5..10.2 becomes 0..11.
  static void SetBox(int32_t (&mins)[3], int32_t (&maxs)[3], const Region& r) {
    for (int a = 0; a < 3; ++a) {
      mins[a] = static_cast<int32_t>(std::floor(Axis(r.mins, a)));
      maxs[a] = static_cast<int32_t>(std::ceil(Axis(r.maxs, a)));
    }
  }

  // Keeps the items whose boxes overlap or touch r. The boxes vector must have an entry for every
  // index in items.
  std::vector<int> Filter(const Region& r, const std::vector<int>& items,
                          const std::vector<std::pair<V3, V3>>& boxes) const {
    std::vector<int> kept;
    for (int i : items) {
      if (Overlaps(r, boxes[i].first, boxes[i].second)) kept.push_back(i);
    }
    return kept;
  }

  // Candidates are the brush box bounds on each axis, plus the bounds of clusters that overlap the
  // region, taken only when they lie strictly inside the region. The chosen axis is the one with
  // the largest extent that has candidates; on a tie the earlier axis wins, since the test is
  // strict. When no axis has candidates, bestAxis keeps the caller's -1. Every split shrinks the
  // region, and the set of bounds is finite, so the recursion ends.
  void ChooseSplit(const Region& region, const std::vector<int>& brushes, int* bestAxis, float* bestSplit) const {
    float bestExtent = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const float lo = Axis(region.mins, axis), hi = Axis(region.maxs, axis);
      std::vector<float> candidates;
      auto consider = [&](float v) {
        if (v > lo && v < hi) candidates.push_back(v);
      };
      for (int b : brushes) {
        consider(Axis(brushBoxes_[b].first, axis));
        consider(Axis(brushBoxes_[b].second, axis));
      }
      for (const auto& c : clusters_) {
        if (!Overlaps(region, c.first, c.second)) continue;
        consider(Axis(c.first, axis));
        consider(Axis(c.second, axis));
      }
      if (candidates.empty()) continue;
      // The candidate nearest the middle of the region, on the axis where the region is longest.
      const float middle = (lo + hi) / 2;
      float split = candidates[0];
      for (float v : candidates) {
        // Ties keep the earlier candidate. In region x 0..1024 with brush bounds 496 and 528, both
        // lie 16 from the middle, 512, so 496, pushed first, is used.
        if (std::fabs(v - middle) < std::fabs(split - middle)) split = v;
      }
      if (hi - lo > bestExtent) {
        bestExtent = hi - lo;
        *bestAxis = axis;
        *bestSplit = split;
      }
    }
  }

  // A leaf is solid when a solid-contents brush contains the whole region. A solid leaf gets
  // cluster -1, area -1 and no faces, but keeps the list of brushes that touch it. A non-solid
  // leaf takes the last cluster containing its centre, because the loop does not stop at the first
  // match. It lists every face whose box touches the region. The first leaf returns -1, the second
  // -2.
  int32_t MakeLeaf(const Region& region, const std::vector<int>& brushes, const std::vector<int>& faces) {
    MapLeaf leaf{};
    SetBox(leaf.mins, leaf.maxs, region);
    bool solid = false;
    for (int b : brushes) {
      if ((contents_[b] & kContentsSolid) && Contains(brushBoxes_[b].first, brushBoxes_[b].second, region))
        solid = true;
    }
    leaf.cluster = -1;
    if (!solid) {
      const V3 centre{(region.mins.x + region.maxs.x) / 2, (region.mins.y + region.maxs.y) / 2,
                      (region.mins.z + region.maxs.z) / 2};
      for (size_t c = 0; c < clusters_.size(); ++c) {
        const Region point{centre, centre};
        if (Contains(clusters_[c].first, clusters_[c].second, point)) leaf.cluster = static_cast<int32_t>(c);
      }
    }
    leaf.area = leaf.cluster < 0 ? -1 : 0;
    leaf.firstLeafFace = static_cast<int32_t>(out_.leafFaces.size());
    if (!solid) {
      for (int f : faces) out_.leafFaces.push_back(f);
    }
    leaf.leafFaceCount = static_cast<int32_t>(out_.leafFaces.size()) - leaf.firstLeafFace;
    leaf.firstLeafBrush = static_cast<int32_t>(out_.leafBrushes.size());
    for (int b : brushes) out_.leafBrushes.push_back(b);
    leaf.leafBrushCount = static_cast<int32_t>(brushes.size());
    out_.leaves.push_back(leaf);
    return -static_cast<int32_t>(out_.leaves.size());  // -(index + 1)
  }

  LvlContents& out_;
  const std::vector<std::pair<V3, V3>>& brushBoxes_;
  const std::vector<std::pair<V3, V3>>& faceBoxes_;
  const std::vector<std::pair<V3, V3>>& clusters_;
  const std::vector<int32_t>& contents_;
  std::map<std::tuple<float, float, float, float>, int> planeIndex_;
};

}  // namespace

// Each brush's contents come from its shader's contents, or 0 when the shader index is out of
// range. The world box is the union of brush and face boxes, rounded outward and padded by 64 on
// every side. An empty level uses -64..64 before the padding, which makes -128..128.
LvlContents LevelBuilder::Build() const {
  LvlContents out;
  out.entities = entityText_;
  out.shaders = shaders_;
  out.effects = effects_;
  out.lightmaps = lightmaps_;
  out.brushes = brushes_;
  out.brushSides = brushSides_;
  out.vertices = vertices_;
  out.meshIndices = meshIndices_;
  out.faces = faces_;
  out.planes = planes_;

  std::vector<std::pair<V3, V3>> brushBoxes, faceBoxes, clusters;
  std::vector<int32_t> contents;
  Region world{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  auto grow = [&](V3 lo, V3 hi) {
    world.mins = {std::min(world.mins.x, lo.x), std::min(world.mins.y, lo.y), std::min(world.mins.z, lo.z)};
    world.maxs = {std::max(world.maxs.x, hi.x), std::max(world.maxs.y, hi.y), std::max(world.maxs.z, hi.z)};
  };
  for (size_t i = 0; i < brushBoxes_.size(); ++i) {
    brushBoxes.push_back({brushBoxes_[i].mins, brushBoxes_[i].maxs});
    const int shader = brushes_[i].shaderIndex;
    contents.push_back(shader >= 0 && shader < static_cast<int>(shaders_.size()) ? shaders_[shader].contents : 0);
    grow(brushBoxes_[i].mins, brushBoxes_[i].maxs);
  }
  for (const Box& b : faceBoxes_) {
    faceBoxes.push_back({b.mins, b.maxs});
    grow(b.mins, b.maxs);
  }
  for (const Box& c : clusters_) clusters.push_back({c.mins, c.maxs});
  // Only a world box that nothing has grown still has mins above maxs.
  if (world.mins.x > world.maxs.x) world = {{-64, -64, -64}, {64, 64, 64}};
  world.mins = {std::floor(world.mins.x) - 64, std::floor(world.mins.y) - 64, std::floor(world.mins.z) - 64};
  world.maxs = {std::ceil(world.maxs.x) + 64, std::ceil(world.maxs.y) + 64, std::ceil(world.maxs.z) + 64};

  std::vector<int> allBrushes(brushBoxes.size()), allFaces;
  for (size_t i = 0; i < allBrushes.size(); ++i) allBrushes[i] = static_cast<int>(i);
  std::vector<bool> strayFace(faceBoxes.size());
  for (const StrayLeaf& leaf : strayLeaves_)
    for (int f : leaf.faces)
      if (f >= 0 && f < static_cast<int>(strayFace.size())) strayFace[f] = true;
  for (size_t i = 0; i < faceBoxes.size(); ++i)
    if (!strayFace[i]) allFaces.push_back(static_cast<int>(i));
  TreeBuilder tree(out, brushBoxes, faceBoxes, clusters, contents);
  const int32_t root = tree.Build(world, allBrushes, allFaces);
  // The whole world became one leaf with no splits, so no plane was added. Everything from that
  // attempt is discarded. Both halves get every brush and face without filtering, and the new
  // TreeBuilder seeds its plane index again, the middle plane included.
  if (root < 0) {
    // A single leaf: the tree still needs a root node. Split the world in two along x.
    out.leaves.clear();
    out.leafFaces.clear();
    out.leafBrushes.clear();
    out.nodes.clear();
    const float middle = (world.mins.x + world.maxs.x) / 2;
    out.planes.push_back(MapPlane{Vec3(1, 0, 0), middle});
    out.nodes.push_back(MapNode{static_cast<int32_t>(out.planes.size()) - 1, 0, 0, {}, {}});
    TreeBuilder again(out, brushBoxes, faceBoxes, clusters, contents);
    Region front = world, back = world;
    front.mins.x = middle;
    back.maxs.x = middle;
    // Children built after the root keep the root at index 0.
    const int32_t frontChild = again.Build(front, allBrushes, allFaces);
    const int32_t backChild = again.Build(back, allBrushes, allFaces);
    out.nodes[0].front = frontChild;
    out.nodes[0].back = backChild;
  }

  // Each stray leaf takes the last cluster containing its centre and its own faces. It has no
  // brushes, since the zeroed leaf keeps leafBrushCount 0.
  for (const StrayLeaf& stray : strayLeaves_) {
    MapLeaf leaf{};
    const V3 centre{(stray.box.mins.x + stray.box.maxs.x) / 2, (stray.box.mins.y + stray.box.maxs.y) / 2,
                    (stray.box.mins.z + stray.box.maxs.z) / 2};
    leaf.cluster = -1;
    for (size_t c = 0; c < clusters_.size(); ++c)
      if (Contains(clusters_[c].mins, clusters_[c].maxs, Region{centre, centre}))
        leaf.cluster = static_cast<int32_t>(c);
    leaf.area = leaf.cluster < 0 ? -1 : 0;
    for (int a = 0; a < 3; ++a) {
      leaf.mins[a] = static_cast<int32_t>(std::floor(Axis(stray.box.mins, a)));
      leaf.maxs[a] = static_cast<int32_t>(std::ceil(Axis(stray.box.maxs, a)));
    }
    leaf.firstLeafFace = static_cast<int32_t>(out.leafFaces.size());
    for (int f : stray.faces) out.leafFaces.push_back(f);
    leaf.leafFaceCount = static_cast<int32_t>(stray.faces.size());
    leaf.firstLeafBrush = static_cast<int32_t>(out.leafBrushes.size());
    out.leaves.push_back(leaf);
  }

  // Each row takes its cluster count rounded up to whole bytes: 65 clusters give 9 bytes per row
  // and 585 bytes in all. Each cluster sees itself, SetAllVisible makes every pair visible, and
  // links add pairs in both directions. With no clusters the bits are empty.
  out.hasVisibility = !noVisibility_;
  if (out.hasVisibility) {
    out.clusterCount = static_cast<int32_t>(clusters_.size());
    out.bytesPerCluster = (out.clusterCount + 7) / 8;
    out.visibilityBits.assign(static_cast<size_t>(out.clusterCount) * out.bytesPerCluster, 0);
    for (int c = 0; c < out.clusterCount; ++c) {
      for (int d = 0; d < out.clusterCount; ++d) out.SetVisible(c, d, allVisible_ || c == d);
    }
    for (const auto& link : links_) {
      out.SetVisible(link.first, link.second, true);
      out.SetVisible(link.second, link.first, true);
    }
  }
  return out;
}

// ---- Ready-made levels ----

std::vector<std::string> TestLevelShaderNames() {
  return {"textures/brivan/wall",  "textures/brivan/floor", "textures/brivan/ceiling",
          "textures/brivan/stone", "textures/brivan/water", "textures/brivan/arch"};
}

LvlContents BuildTestLevel() {
  const std::vector<std::string> names = TestLevelShaderNames();
  LevelBuilder b;
  const int wall = b.AddShader(names[0]);
  const int floor = b.AddShader(names[1]);
  const int ceiling = b.AddShader(names[2]);
  const int stone = b.AddShader(names[3]);
  const int water = b.AddShader(names[4], kContentsWater);
  const int arch = b.AddShader(names[5]);
  b.AddEffect("textures/brivan/glow");
  // Integer division gives a gentle gradient: texel (40, 8) becomes (60, 52, 48).
  const int warm = b.AddLightmap([](int x, int y) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>(50 + x / 4), static_cast<uint8_t>(50 + y / 4), 48};
  });
  const int dim = b.AddLightmap(36, 36, 40);

  // Room A (x 0..512) and room B (x 512..1024) in one hall, split by a wall with a doorway.
  const int roomA = b.AddRoom({0, 0, 0}, {1024, 512, 256}, wall, floor, ceiling, warm);
  const int roomB = b.AddCluster({512, 0, 0}, {1024, 512, 256});
  b.LinkClusters(roomA, roomB);
  // The dividing wall is two blocks from y 0 to 192 and 320 to 512, plus a lintel from z 192 to
  // 256 that shows its bottom face. Together they leave a doorway from y 192 to 320 and z 0 to
  // 192.
  b.AddBlock({496, 0, 0}, {528, 192, 256}, stone, dim);
  b.AddBlock({496, 320, 0}, {528, 512, 256}, stone, dim);
  b.AddBlock({496, 192, 192}, {528, 320, 256}, stone, dim, true);
  // A pillar in room A, its top face drawn with the effect texture.
  b.AddBlock({200, 200, 0}, {264, 264, 128}, stone, warm);
  // A pool in room B: a water brush (not solid) with its surface.
  b.AddBrush({700, 64, 0}, {900, 200, 8}, water);
  b.AddQuad({V3{700, 64, 8}, V3{900, 64, 8}, V3{900, 200, 8}, V3{700, 200, 8}}, {0, 0, 1}, water, dim);
  // A curved bump on room B's floor: a 3 x 5 Bezier patch.
  std::vector<V3> controls;
  // Column i 1 is raised by 64 and odd rows j by 16, above a base height of 1. The control at (i
  // 1, j 1) is (700, 320, 81).
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 3; ++i) {
      const float height = (i == 1 ? 64.0f : 0.0f) + (j % 2 ? 16.0f : 0.0f);
      controls.push_back({600.0f + 100.0f * i, 280.0f + 40.0f * j, 1.0f + height});
    }
  }
  b.AddPatch(3, 5, controls, arch, warm);

  b.AddEntity({{"classname", "worldspawn"}, {"message", "Brivan test"}});
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "96 256 40"}, {"angle", "0"}});
  b.AddEntity({{"classname", "misc_fire"}, {"origin", "380 120 8"}, {"size", "10"}, {"_color", "1 0.6 0.2"}});
  b.AddEntity({{"classname", "misc_smoke"}, {"origin", "380 120 40"}});
  b.AddEntity({{"classname", "item_coin"}, {"origin", "300 400 24"}, {"amount", "5"}});
  b.AddEntity({{"classname", "item_coin"}, {"origin", "640 420 24"}, {"amount", "10"}});
  b.AddEntity({{"classname", "item_coin"}, {"origin", "900 300 24"}});
  b.AddEntity({{"classname", "bot_test"}, {"origin", "800 256 24"}});
  b.AddEntity({{"classname", "bot_test_waypoint"}, {"origin", "620 100 24"}});
  b.AddEntity({{"classname", "bot_test_waypoint"}, {"origin", "960 100 24"}});
  b.AddEntity({{"classname", "bot_test_waypoint"}, {"origin", "960 440 24"}});
  b.AddEntity({{"classname", "light"}, {"origin", "256 256 200"}, {"light", "300"}});
  return b.Build();
}

// Grows side while (side + 1)^2 * 5 + 6 <= faceTarget, so there are side^2 pillars of five faces
// each, plus six room faces, and side is at least 1. For faceTarget 1000: 14^2 * 5 + 6 = 986 fits,
// while 15 would need 1131, so side is 14 and extent is 14 * 96 + 64 = 1408.
LvlContents BuildLargeLevel(int faceTarget) {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int floor = b.AddShader("textures/brivan/floor");
  const int stone = b.AddShader("textures/brivan/stone");
  const int light = b.AddLightmap(80, 80, 80);
  // A square hall of pillars: five faces per pillar, six per hall.
  int side = 1;
  while ((side + 1) * (side + 1) * 5 + 6 <= faceTarget) ++side;
  const float spacing = 96.0f;
  const float extent = side * spacing + 64.0f;
  b.AddRoom({0, 0, 0}, {extent, extent, 256}, wall, floor, wall, light);
  // Clusters in an 8 x 8 grid, each seeing its neighbours.
  const int grid = 8;
  const float cell = extent / grid;
  for (int y = 0; y < grid; ++y) {
    for (int x = 0; x < grid; ++x) b.AddCluster({x * cell, y * cell, 0}, {(x + 1) * cell, (y + 1) * cell, 256});
  }
  for (int y = 0; y < grid; ++y) {
    for (int x = 0; x < grid; ++x) {
      const int c = 1 + y * grid + x;
      if (x + 1 < grid) b.LinkClusters(c, c + 1);
      if (y + 1 < grid) b.LinkClusters(c, c + grid);
    }
  }
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float px = 64.0f + x * spacing, py = 64.0f + y * spacing;
      // Heights step by 16 from 64 to 128: pillar (1, 1) gives 20 % 5 = 0, so 64, and pillar (2,
      // 0) gives 14 % 5 = 4, so 128.
      b.AddBlock({px, py, 0}, {px + 32, py + 32, 64.0f + (x * 7 + y * 13) % 5 * 16.0f}, stone, light);
    }
  }
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "32 32 40"}});
  return b.Build();
}

// Only the room has faces here; the stone brushes add collision and tree splits but draw nothing.
// Inside each brush, dot(n, p) <= d holds, the same rule box() follows.
LvlContents BuildSlopedLevel(int count) {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int stone = b.AddShader("textures/brivan/stone");
  const float spacing = 160.0f, height = 512.0f;
  const float extent = count * spacing + 64.0f;
  b.AddRoom({0, 0, 0}, {extent, extent, height}, wall);
  // A side through point p facing along n (normalised here).
  const auto side = [](V3 n, V3 p) {
    // side() normalises n and sets d = n · p, so the plane passes through p.
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const V3 u{n.x / length, n.y / length, n.z / length};
    return std::make_pair(u, u.x * p.x + u.y * p.y + u.z * p.z);
  };
  const auto box = [](V3 lo, V3 hi) {
    return std::vector<std::pair<V3, float>>{{{-1, 0, 0}, -lo.x}, {{1, 0, 0}, hi.x},   {{0, -1, 0}, -lo.y},
                                             {{0, 1, 0}, hi.y},   {{0, 0, -1}, -lo.z}, {{0, 0, 1}, hi.z}};
  };
  for (int y = 0; y < count; ++y) {
    for (int x = 0; x < count; ++x) {
      const int kind = (x * 7 + y * 3) % 4;
      const float size = 64.0f + (x * 5 + y * 11) % 4 * 16.0f;
      const float top = 48.0f + (x * 13 + y * 7) % 6 * 40.0f;
      const V3 lo{64.0f + x * spacing, 64.0f + y * spacing, 0};
      V3 hi{lo.x + size, lo.y + size, top};
      std::vector<std::pair<V3, float>> sides;
      if (kind == 0) {
        // A ramp rising along x or y, its low edge on the floor.
        sides = box(lo, hi);
        const bool alongX = (x + y) % 2 == 0;
        // Normal (-top, 0, size) through lo keeps points where z <= top * (x - lo.x) / size. The
        // ramp therefore rises from the floor at lo.x to top at hi.x, and is top / 2 high halfway
        // along.
        sides.push_back(alongX ? side({-top, 0, size}, lo) : side({0, -top, size}, lo));
      } else if (kind == 1) {
        // A pillar with its four upright corners cut at 45 degrees.
        sides = box(lo, hi);
        const float c = size / 4;
        // x + y <= hi.x - c + hi.y cuts the corner at (hi.x, hi.y) back by c along both edges;
        // size 64 gives c 16. The other three sides cut the other corners the same way.
        sides.push_back(side({1, 1, 0}, {hi.x - c, hi.y, 0}));
        sides.push_back(side({-1, 1, 0}, {lo.x + c, hi.y, 0}));
        sides.push_back(side({1, -1, 0}, {hi.x - c, lo.y, 0}));
        sides.push_back(side({-1, -1, 0}, {lo.x + c, lo.y, 0}));
      } else if (kind == 2) {
        // A roof ridge along y.
        sides = box(lo, hi);
        const float middle = (lo.x + hi.x) / 2;
        // The first plane keeps z <= top * (x - lo.x) / (middle - lo.x), rising to top at middle.
        // The second falls back to 0 at hi.x, which gives a ridge along y.
        sides.push_back(side({-top, 0, middle - lo.x}, {lo.x, 0, 0}));
        sides.push_back(side({top, 0, hi.x - middle}, {hi.x, 0, 0}));
      } else {
        // A slab tilted along x, hanging in the air.
        const V3 low{lo.x, lo.y, top}, high{hi.x, hi.y, top + 48.0f};
        hi = high;
        const float rise = 32.0f;
        sides = box(low, high);
        // The first plane keeps z <= top + 16 + 32 * (x - lo.x) / size, and the second keeps z >=
        // top + 32 * (x - lo.x) / size. The slab is therefore 16 thick and climbs 32 across x,
        // inside the box from top to top + 48.
        sides.push_back(side({-rise, 0, size}, {lo.x, 0, top + 16.0f}));
        sides.push_back(side({rise, 0, -size}, {lo.x, 0, top}));
        b.AddBrushOfSides(low, high, stone, sides);
        continue;
      }
      b.AddBrushOfSides(lo, hi, stone, sides);
    }
  }
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "32 32 40"}});
  return b.Build();
}

// The image names the built levels draw with, ending with one name per tower material in order.
std::vector<std::string> BuiltLevelImageNames() {
  std::vector<std::string> names = {"textures/brivan/wall",  "textures/brivan/floor",  "textures/brivan/ceiling",
                                    "textures/brivan/stone", "env/default_Bk",         "env/default_Ft",
                                    "env/default_Bm",        "env/default_Tp",         "env/default_Lt",
                                    "env/default_Rt",        "textures/brivan/bridge", "textures/brivan/grate"};
  for (int k = 0; k < kTowerMaterialCount; ++k) names.push_back(TowerMaterialName(k));
  return names;
}

LvlContents BuildCorridorLevel() {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int floor = b.AddShader("textures/brivan/floor");
  const int ceiling = b.AddShader("textures/brivan/ceiling");
  const int stone = b.AddShader("textures/brivan/stone");
  const int light = b.AddLightmap(90, 84, 76);
  // Corridor k runs along y at x 384k + 128 .. 384k + 256; the rock between corridors is cut
  // by cross corridors at y 1024, 2048 and 3072 (128 wide). As a map compiler leaves them, the
  // floor and ceiling faces cover the air only, one face per corridor and per crossing piece.
  const int corridors = 5;
  // Five corridors at a pitch of 384 give an extent of 1920. Corridor 0 spans x 128 to 256, and
  // corridor 4 spans x 1664 to 1792.
  const float pitch = 384, width = 128, length = 4096, height = 160, t = 16;
  const float extent = corridors * pitch;
  const auto floorAndCeiling = [&](float x0, float y0, float x1, float y1) {
    b.AddQuad({V3{x0, y0, 0}, V3{x1, y0, 0}, V3{x1, y1, 0}, V3{x0, y1, 0}}, {0, 0, 1}, floor, light);
    b.AddQuad({V3{x0, y0, height}, V3{x1, y0, height}, V3{x1, y1, height}, V3{x0, y1, height}}, {0, 0, -1}, ceiling,
              light);
  };
  // The same shell of six brushes that AddRoom builds, but with no cluster and no faces. The faces
  // come from the quads below.
  b.AddBrush({-t, -t, -t}, {extent + t, length + t, 0}, floor);
  b.AddBrush({-t, -t, height}, {extent + t, length + t, height + t}, ceiling);
  b.AddBrush({-t, -t, 0}, {0, length + t, height}, wall);
  b.AddBrush({extent, -t, 0}, {extent + t, length + t, height}, wall);
  b.AddBrush({0, -t, 0}, {extent, 0, height}, wall);
  b.AddBrush({0, length, 0}, {extent, length + t, height}, wall);
  for (int k = 0; k < corridors; ++k) {
    const float x0 = pitch * k + 128, x1 = x0 + width;
    floorAndCeiling(x0, 0, x1, length);
    // The end walls of each corridor, at y 0 and at y length, facing inward.
    b.AddQuad({V3{x0, 0, 0}, V3{x1, 0, 0}, V3{x1, 0, height}, V3{x0, 0, height}}, {0, 1, 0}, wall, light);
    b.AddQuad({V3{x0, length, 0}, V3{x1, length, 0}, V3{x1, length, height}, V3{x0, length, height}}, {0, -1, 0}, wall,
              light);
  }
  const float crossings[] = {1024, 2048, 3072};
  for (int k = 0; k <= corridors; ++k) {
    // Rock strip k lies between corridors: k 0 spans x 0 to 128, k 1 spans 256 to 512, and k 5
    // spans 1792 to 1920. Along y, the blocks fill 0 to 1024, 1152 to 2048, 2176 to 3072 and 3200
    // to 4096, with a crossing's floor and ceiling in each 128 gap.
    const float x0 = k == 0 ? 0 : pitch * k - 128, x1 = k == corridors ? extent : pitch * k + 128;
    float y = 0;
    for (float cross : crossings) {
      b.AddBlock({x0, y, 0}, {x1, cross, height}, wall, light);
      floorAndCeiling(x0, cross, x1, cross + width);
      y = cross + width;
    }
    b.AddBlock({x0, y, 0}, {x1, length, height}, wall, light);
  }
  for (float cross : crossings) {
    // Closes each crossing at the outer walls, x 0 and x extent.
    b.AddQuad({V3{0, cross, 0}, V3{0, cross + width, 0}, V3{0, cross + width, height}, V3{0, cross, height}}, {1, 0, 0},
              wall, light);
    b.AddQuad({V3{extent, cross, 0}, V3{extent, cross + width, 0}, V3{extent, cross + width, height},
               V3{extent, cross, height}},
              {-1, 0, 0}, wall, light);
  }
  // Low pillars every 512 along each corridor's side.
  for (int k = 0; k < corridors; ++k) {
    // Pillars stand at y 256, 768 and so on up to 3840, eight per corridor, against the corridor's
    // low-x wall.
    for (float y = 256; y < length; y += 512) {
      const float x = pitch * k + 128;
      b.AddBlock({x, y, 0}, {x + 24, y + 24, 96}, stone, light);
    }
  }
  // A 4 x 8 grid of clusters, each 480 by 512, and no cluster for the whole level. SetAllVisible
  // makes every pair visible.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x)
      b.AddCluster({x * extent / 4, y * length / 8, 0}, {(x + 1) * extent / 4, (y + 1) * length / 8, height});
  }
  b.SetAllVisible(true);
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "192 32 24"}});
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "960 2112 24"}});
  return b.Build();
}

LvlContents BuildYardLevel() {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int floor = b.AddShader("textures/brivan/floor");
  const int stone = b.AddShader("textures/brivan/stone");
  const int sky = b.AddShader("textures/brivan/sky");
  const int light = b.AddLightmap(110, 104, 96);
  const float extent = 3072, height = 1024;
  // The ceiling uses the sky shader. Its cluster is 0, and the later grid clusters claim the
  // leaves over it.
  b.AddRoom({0, 0, 0}, {extent, extent, height}, wall, floor, sky, light);
  // Houses on a 512 grid, each 256 square and 128 to 448 high, the middle of the grid open.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Skipping the four middle cells leaves 32 houses. Heights run from 128 to 448 in steps of
      // 64.
      if ((x == 2 || x == 3) && (y == 2 || y == 3)) continue;
      const float px = 128 + 512.0f * x, py = 128 + 512.0f * y;
      b.AddBlock({px, py, 0}, {px + 256, py + 256, 128.0f + 64.0f * ((x * 3 + y * 5) % 6)}, stone, light);
    }
  }
  // Low walls between the houses, and four towers round the open middle.
  for (int k = 1; k < 6; ++k) {
    // For k 1 to 5, a wall 16 thick across x = 512k spanning y 400 to 624, and the same pattern
    // transposed along y.
    b.AddBlock({512.0f * k - 8, 400, 0}, {512.0f * k + 8, 624, 96}, wall, light);
    b.AddBlock({400, 512.0f * k - 8, 0}, {624, 512.0f * k + 8, 96}, wall, light);
  }
  for (float tx : {1100.0f, 1940.0f}) {
    // Four towers 32 square and 640 high, at the corners of the open middle.
    for (float ty : {1100.0f, 1940.0f}) b.AddBlock({tx, ty, 0}, {tx + 32, ty + 32, 640}, stone, light);
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      b.AddCluster({x * extent / 4, y * extent / 4, 0}, {(x + 1) * extent / 4, (y + 1) * extent / 4, height});
  }
  b.SetAllVisible(true);
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "64 64 24"}});
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "1536 1536 24"}});
  return b.Build();
}

LvlContents BuildTowersLevel() {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int floor = b.AddShader("textures/brivan/floor");
  const int sky = b.AddShader("textures/brivan/sky");
  const int bridge = b.AddShader("textures/brivan/bridge");
  const int grate = b.AddShader("textures/brivan/grate");
  // A real level draws with dozens of images: the towers and houses take one of twelve each.
  std::vector<int> materials;
  for (int k = 0; k < kTowerMaterialCount; ++k) materials.push_back(b.AddShader(TowerMaterialName(k)));
  const int light = b.AddLightmap(104, 100, 94);
  const float extent = 4224, height = 2048;
  b.AddRoom({0, 0, 0}, {extent, extent, height}, wall, floor, sky, light);
  // Towers 160 square on a 448 grid, each of three storeys that narrow upwards (a ledge at
  // each step); tower (x, y) stands at 224 + 448 x, 224 + 448 y.
  constexpr int kGrid = 9;
  const float pitch = 448, size = 160;
  // Tops run from 384 to 1344 in steps of 160. Tower (1, 1) gives 8 % 7 = 1, so 544, and its
  // storeys reach 181.33, 362.67 and 544.
  const auto towerTop = [](int x, int y) { return 384.0f + 160.0f * ((x * 5 + y * 3) % 7); };
  const auto towerCorner = [&](int k) { return 224.0f + pitch * k; };
  // Indices wrap with the modulo. A tower uses materials k to k + 2 for its storeys and k + 3 to k
  // + 5 for its houses, where k = 7x + 5y.
  const auto material = [&](int k) { return materials[static_cast<size_t>(k) % materials.size()]; };
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const float px = towerCorner(x), py = towerCorner(y), top = towerTop(x, y);
      const int k = x * 7 + y * 5;
      for (int storey = 0; storey < 3; ++storey) {
        const float inset = 12.0f * storey;
        b.AddBlock({px + inset, py + inset, top * storey / 3},
                   {px + size - inset, py + size - inset, top * (storey + 1) / 3}, material(k + storey), light);
      }
      // Three low houses by its foot.
      b.AddBlock({px - 128, py + 24, 0}, {px - 24, py + 136, 96.0f + 32.0f * ((x + y) % 3)}, material(k + 3), light);
      b.AddBlock({px + 24, py + 184, 0}, {px + 136, py + 280, 64.0f + 48.0f * ((x * 2 + y) % 3)}, material(k + 4),
                 light);
      b.AddBlock({px - 120, py - 120, 0}, {px - 24, py - 24, 48.0f + 40.0f * ((x + 2 * y) % 4)}, material(k + 5),
                 light);
    }
  }
  // Bridges 48 wide and 24 thick from tower to tower, 96 under the lower top, seen from below
  // as well, with a railing of grating along each side (the grating's holes cut out by its
  // alpha); along x between every pair of neighbours, along y between every other pair.
  const auto addBridge = [&](V3 lo, V3 hi, bool alongX) {
    // The deck shows its underside. Each railing is a single quad 40 high above the deck, facing
    // away from it along the deck's side.
    b.AddBlock(lo, hi, bridge, light, true);
    const float z0 = hi.z, z1 = hi.z + 40;
    if (alongX) {
      b.AddQuad({V3{lo.x, lo.y, z0}, V3{hi.x, lo.y, z0}, V3{hi.x, lo.y, z1}, V3{lo.x, lo.y, z1}}, {0, -1, 0}, grate,
                light);
      b.AddQuad({V3{lo.x, hi.y, z0}, V3{hi.x, hi.y, z0}, V3{hi.x, hi.y, z1}, V3{lo.x, hi.y, z1}}, {0, 1, 0}, grate,
                light);
    } else {
      b.AddQuad({V3{lo.x, lo.y, z0}, V3{lo.x, hi.y, z0}, V3{lo.x, hi.y, z1}, V3{lo.x, lo.y, z1}}, {-1, 0, 0}, grate,
                light);
      b.AddQuad({V3{hi.x, lo.y, z0}, V3{hi.x, hi.y, z0}, V3{hi.x, hi.y, z1}, V3{hi.x, lo.y, z1}}, {1, 0, 0}, grate,
                light);
    }
  };
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x + 1 < kGrid; ++x) {
      // The deck's top is 96 below the lower of the two tops and it is 24 thick. It spans the gap
      // from one tower's edge to the next tower's corner, with y from corner + 56 to corner + 104,
      // centred on the 160-wide tower.
      const float z = std::min(towerTop(x, y), towerTop(x + 1, y)) - 96;
      const float px = towerCorner(x) + size, py = towerCorner(y) + 56;
      addBridge({px, py, z - 24}, {px + pitch - size, py + 48, z}, true);
    }
  }
  for (int y = 0; y + 1 < kGrid; ++y) {
    // The starting column alternates with y % 2, so each row links every other pair of towers.
    for (int x = y % 2; x < kGrid; x += 2) {
      const float z = std::min(towerTop(x, y), towerTop(x, y + 1)) - 96;
      const float px = towerCorner(x) + 56, py = towerCorner(y) + size;
      addBridge({px, py, z - 24}, {px + 48, py + pitch - size, z}, false);
    }
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      b.AddCluster({x * extent / 4, y * extent / 4, 0}, {(x + 1) * extent / 4, (y + 1) * extent / 4, height});
  }
  b.SetAllVisible(true);
  // On the tops of towers (1, 1) and (3, 2), on the bridge from (2, 4) to (3, 4), and on the
  // ground amid the towers.
  const auto start = [&](float x, float y, float z) {
    char origin[64];
    snprintf(origin, sizeof origin, "%g %g %g", x, y, z);
    b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", origin}});
  };
  start(towerCorner(1) + size / 2, towerCorner(1) + size / 2, towerTop(1, 1) + 24);
  start(towerCorner(3) + size / 2, towerCorner(2) + size / 2, towerTop(3, 2) + 24);
  // The middle of the bridge from tower (2, 4) to (3, 4): x 1120 + 160 + 144 = 1424, y 2016 + 80 =
  // 2096, which is the deck's centre line, and z 24 above the deck's top.
  start(towerCorner(2) + size + (pitch - size) / 2, towerCorner(4) + 80,
        std::min(towerTop(2, 4), towerTop(3, 4)) - 96 + 24);
  start(towerCorner(4) + size + 100, towerCorner(4) + size + 60, 24);
  return b.Build();
}

std::string TowerMaterialName(int k) { return "textures/brivan/tower" + std::to_string(k); }

LvlContents BuildPatchFloorLevel() {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int stone = b.AddShader("textures/brivan/stone");
  const int bridge = b.AddShader("textures/brivan/arch");
  const int light = b.AddLightmap(90, 90, 90);
  // The room's floor lies kPatchFloorPitDepth below z 0. The near ledge, a block, and the far
  // ledge, a brush, reach up to z 0 on either side of the pit.
  b.AddRoom({0, 0, -kPatchFloorPitDepth}, {1024, 512, 256}, wall, wall, wall, light);
  b.AddBlock({0, 0, -kPatchFloorPitDepth}, {256, 512, 0}, stone, light);
  // The far ledge shows only its top: from down in the pit one sees through its side to the
  // far wall.
  b.AddBrush({768, 0, -kPatchFloorPitDepth}, {1024, 512, 0}, stone);
  b.AddQuad({V3{768, 0, 0}, V3{1024, 0, 0}, V3{1024, 512, 0}, V3{768, 512, 0}}, {0, 0, 1}, stone, light);
  // Two sub-patches along x, all control points at z 0: flat, so it tessellates to 4 triangles.
  std::vector<V3> controls;
  // A 5 x 3 grid spanning x 256 to 768 and y 128 to 384, bridging the pit from ledge to ledge.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) controls.push_back({256.0f + 128.0f * i, 128.0f + 128.0f * j, 0.0f});
  b.AddPatch(5, 3, controls, bridge, light);
  b.AddEntity({{"classname", "worldspawn"}});
  char origin[64];
  snprintf(origin, sizeof origin, "%g %g %g", kPatchFloorStart[0], kPatchFloorStart[1], kPatchFloorStart[2]);
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", origin}, {"angle", "0"}});
  return b.Build();
}

LvlContents BuildPatchLevel(int patchCount) {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int arch = b.AddShader("textures/brivan/arch");
  const int light = b.AddLightmap(80, 80, 80);
  int side = 1;
  while (side * side < patchCount) ++side;
  const float cell = 128.0f;
  const float extent = side * cell;
  b.AddRoom({0, 0, -256}, {extent, extent, 512}, wall, wall, wall, light);
  for (int k = 0; k < patchCount; ++k) {
    const int x = k % side, y = k / side;
    const float x0 = x * cell, y0 = y * cell;
    // 5 x 5 controls over the cell; the middle rows rise or sink by the cell's kind.
    const float rise = (k % 3 == 0) ? 48.0f : (k % 3 == 1) ? -32.0f : 16.0f;
    std::vector<V3> controls;
    for (int j = 0; j < 5; ++j) {
      for (int i = 0; i < 5; ++i) {
        // Odd columns rise by `rise` and the middle row by half of it. For k 0, with rise 48, the
        // control at (i 1, j 2) is 72 high.
        const float bend = (i % 2 ? rise : 0.0f) + (j == 2 ? rise * 0.5f : 0.0f);
        controls.push_back({x0 + cell / 4 * i, y0 + cell / 4 * j, bend});
      }
    }
    b.AddPatch(5, 5, controls, arch, light);
  }
  b.AddEntity({{"classname", "worldspawn"}});
  for (int k = 0; k < 8; ++k) {
    char origin[64];
    // With side 4 and k 1, 37 % 4 = 1 and 53 % 4 = 1, giving a start at (192, 192, 120).
    snprintf(origin, sizeof origin, "%g %g 120", (k * 37 % side + 0.5f) * cell, (k * 53 % side + 0.5f) * cell);
    b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", origin}});
  }
  return b.Build();
}

LvlContents BuildPatchBomb(int patchCount) {
  LevelBuilder b;
  const int wall = b.AddShader("textures/brivan/wall");
  const int light = b.AddLightmap(80, 80, 80);
  b.AddRoom({0, 0, 0}, {1024, 1024, 256}, wall, wall, wall, light);
  // Wide domes: a thin spike would be measured as almost straight and stay coarse.
  const float span = 1.0e5f;
  for (int k = 0; k < patchCount; ++k) {
    // The positions repeat after 1024 patches, and k 33 gives (47, 47). The controls reach about
    // 2e5 units past the room, and Build's world box grows to take in their face boxes.
    const float x = 16.0f + (k % 32) * 31.0f, y = 16.0f + (k / 32 % 32) * 31.0f;
    std::vector<V3> controls;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) controls.push_back({x + i * span, y + j * span, i == 1 || j == 1 ? span : 8.0f});
    b.AddPatch(3, 3, controls, wall, light);
  }
  b.AddEntity({{"classname", "info_player_deathmatch"}, {"origin", "8 8 40"}});
  return b.Build();
}

}  // namespace lvl
