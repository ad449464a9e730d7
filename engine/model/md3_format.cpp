#include "engine/model/md3_format.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/errors.h"
#include "engine/model/model_bytes.h"
#include "engine/utils.h"
#include "platform/files.h"

void ShowModelError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0u, '\0');
  if (length > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  va_end(args);
  ShowErrorBox(text.c_str(), "Error");
}

namespace {

using model_bytes::BlockFits;
using model_bytes::FloatAt;
using model_bytes::Int16At;
using model_bytes::Int32At;

// A fixed name field that may lack its terminator: at most size - 1 characters are kept.
void CopyName(char* destination, size_t size, const uint8_t* source, size_t fieldSize) {
  const size_t limit = fieldSize < size - 1 ? fieldSize : size - 1;
  size_t n = 0;
  while (n < limit && source[n] != 0) ++n;
  memcpy(destination, source, n);
  destination[n] = '\0';
}

std::string NameField(const uint8_t* source, size_t fieldSize) {
  size_t n = 0;
  while (n < fieldSize && source[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(source), n);
}

Md3Header ParseHeader(const uint8_t* p) {
  Md3Header h;
  memcpy(h.ident, p, 4);
  h.version = Int32At(p + 4);
  memcpy(h.name, p + 8, 64);
  h.flags = Int32At(p + 72);
  h.numFrames = Int32At(p + 76);
  h.numTags = Int32At(p + 80);
  h.numSurfaces = Int32At(p + 84);
  h.numSkins = Int32At(p + 88);
  h.ofsFrames = Int32At(p + 92);
  h.ofsTags = Int32At(p + 96);
  h.ofsSurfaces = Int32At(p + 100);
  h.ofsEnd = Int32At(p + 104);
  return h;
}

Md3SurfaceHeader ParseSurfaceHeader(const uint8_t* p) {
  Md3SurfaceHeader s;
  memcpy(s.ident, p, 4);
  memcpy(s.name, p + 4, 64);
  s.flags = Int32At(p + 68);
  s.numFrames = Int32At(p + 72);
  s.numShaders = Int32At(p + 76);
  s.numVerts = Int32At(p + 80);
  s.numTriangles = Int32At(p + 84);
  s.ofsTriangles = Int32At(p + 88);
  s.ofsShaders = Int32At(p + 92);
  s.ofsSt = Int32At(p + 96);
  s.ofsXyzNormal = Int32At(p + 100);
  s.ofsEnd = Int32At(p + 104);
  return s;
}

// Reads frames, tags and surfaces; returns null on success or the reason the file is refused.
const char* ReadMd3Data(const std::vector<uint8_t>& bytes, const Md3Header& h, Md3Part& part) {
  const int64_t fileSize = static_cast<int64_t>(bytes.size());
  const uint8_t* data = bytes.data();
  if (h.numFrames < 0 || h.numTags < 0 || h.numSurfaces < 0) return "negative count";
  // Every drawn frame index is kept inside the file's frames, so a model needs one.
  if (h.numFrames == 0) return "no frames";

  // Frames: bounds and names only, nothing the model uses.
  int64_t position = kMd3HeaderSize;
  if (!BlockFits(position, h.numFrames, kMd3FrameSize, fileSize)) return "frames past the end";
  position += static_cast<int64_t>(h.numFrames) * kMd3FrameSize;

  const int64_t tagTotal = static_cast<int64_t>(h.numFrames) * h.numTags;
  if (!BlockFits(position, tagTotal, kMd3TagSize, fileSize)) return "tags past the end";
  part.tags.resize(static_cast<size_t>(tagTotal));
  for (int64_t k = 0; k < tagTotal; ++k) {
    const uint8_t* p = data + position + k * kMd3TagSize;
    Md3Tag& tag = part.tags[static_cast<size_t>(k)];
    CopyName(tag.name, sizeof tag.name, p, 64);
    tag.origin = Vec3(FloatAt(p + 64), FloatAt(p + 68), FloatAt(p + 72));
    for (int axis = 0; axis < 3; ++axis)
      for (int c = 0; c < 3; ++c) tag.rotation[axis][c] = FloatAt(p + 76 + (axis * 3 + c) * 4);
  }
  position += tagTotal * kMd3TagSize;
  part.frameCount = h.numFrames;
  part.tagCount = h.numTags;
  part.links.assign(static_cast<size_t>(h.numTags), nullptr);

  int64_t surfaceStart = position;
  for (int32_t surfaceIndex = 0; surfaceIndex < h.numSurfaces; ++surfaceIndex) {
    if (!BlockFits(surfaceStart, 1, kMd3SurfaceHeaderSize, fileSize)) return "surface past the end";
    const Md3SurfaceHeader s = ParseSurfaceHeader(data + surfaceStart);
    if (s.numFrames < 0 || s.numShaders < 0 || s.numVerts < 0 || s.numTriangles < 0) return "negative surface count";
    if (s.numFrames != h.numFrames) return "surface frame count differs from the header";
    if (s.ofsEnd < kMd3SurfaceHeaderSize || s.ofsEnd > fileSize - surfaceStart) return "surface end out of the file";
    // Every block lies inside its own surface: surfaces then never share bytes, so what a file
    // makes us allocate stays in proportion to its size.
    const int64_t surfaceEnd = surfaceStart + s.ofsEnd;
    auto inSurface = [&](int64_t at, int64_t count, int64_t recordSize) {
      return at >= surfaceStart && BlockFits(at, count, recordSize, surfaceEnd);
    };
    const int64_t trianglesAt = surfaceStart + s.ofsTriangles;
    const int64_t stAt = surfaceStart + s.ofsSt;
    const int64_t xyzAt = surfaceStart + s.ofsXyzNormal;
    const int64_t vertexTotal = static_cast<int64_t>(s.numFrames) * s.numVerts;
    if (!inSurface(surfaceStart + kMd3SurfaceHeaderSize, s.numShaders, kMd3ShaderSize))
      return "shaders outside the surface";
    if (!inSurface(trianglesAt, s.numTriangles, kMd3TriangleSize)) return "triangles outside the surface";
    if (!inSurface(stAt, s.numVerts, kMd3StSize)) return "texture coordinates outside the surface";
    if (!inSurface(xyzAt, vertexTotal, kMd3XyzNormalSize)) return "vertices outside the surface";

    Md3Mesh mesh;
    mesh.name = NameField(reinterpret_cast<const uint8_t*>(s.name), sizeof s.name);
    // Only the first shader record is kept: it names the image of a mesh that no skin names.
    // It is read where the surface says its records are (exporters are free to put them
    // elsewhere), else right after the header, where the check above found room for them.
    if (s.numShaders > 0) {
      const int64_t shadersAt = inSurface(surfaceStart + s.ofsShaders, 1, kMd3ShaderSize)
                                    ? surfaceStart + s.ofsShaders
                                    : surfaceStart + kMd3SurfaceHeaderSize;
      mesh.shaderName = NameField(data + shadersAt, 64);
    }
    mesh.vertexCount = mesh.texVertexCount = s.numVerts;
    mesh.faceCount = s.numTriangles;

    mesh.faces.resize(static_cast<size_t>(s.numTriangles));
    for (int32_t k = 0; k < s.numTriangles; ++k) {
      const uint8_t* p = data + trianglesAt + static_cast<int64_t>(k) * kMd3TriangleSize;
      Md3Face& face = mesh.faces[static_cast<size_t>(k)];
      for (int c = 0; c < 3; ++c) {
        const int32_t index = Int32At(p + c * 4);
        if (index < 0 || index >= s.numVerts) return "triangle index outside the surface";
        face.vertIndex[c] = face.coordIndex[c] = index;
      }
    }

    mesh.texCoords.resize(static_cast<size_t>(s.numVerts));
    for (int32_t k = 0; k < s.numVerts; ++k) {
      const uint8_t* p = data + stAt + static_cast<int64_t>(k) * kMd3StSize;
      mesh.texCoords[static_cast<size_t>(k)] = Md3TexCoord{FloatAt(p), -FloatAt(p + 4)};
    }

    mesh.vertices.resize(static_cast<size_t>(vertexTotal));
    for (int64_t k = 0; k < vertexTotal; ++k) {
      const uint8_t* p = data + xyzAt + k * kMd3XyzNormalSize;
      mesh.vertices[static_cast<size_t>(k)] = Vec3(Int16At(p) / 64.0f, Int16At(p + 2) / 64.0f, Int16At(p + 4) / 64.0f);
    }

    part.objectCount += 1;
    part.meshes.push_back(std::move(mesh));
    surfaceStart += s.ofsEnd;
  }
  return nullptr;
}

void TrimLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
}

// The lines of a text file, without their line ends.
bool ReadTextLines(const char* path, std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  lines.clear();
  std::string line;
  for (uint8_t c : bytes) {
    if (c == '\n') {
      TrimLineEnd(line);
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) {
    TrimLineEnd(line);
    lines.push_back(line);
  }
  return true;
}

void AddMaterial(Md3Part& part, Md3Mesh& mesh, const std::string& file, const std::string& image) {
  Md3Material material;
  material.file = file;
  material.image = image;
  material.uTile = 1.0f;
  mesh.materialId = part.materialCount;
  mesh.hasTexture = true;
  part.materialCount += 1;
  part.materials.push_back(std::move(material));
}

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One line of a skin, "mesh,image" as tools write it: with spaces around either field, a
// trailing comma, or no image at all (the tag lines).
struct SkinLine {
  std::string text;   // the whole line, backslashes as slashes
  std::string mesh;   // before the first comma (the whole line without one)
  std::string image;  // after it, trailing commas dropped (the whole line without one)
  std::string file;   // the text after the line's last '/' (the whole line without one)
};

SkinLine ParseSkinLine(std::string text) {
  // Skins written on Windows may separate folders with backslashes.
  for (char& c : text)
    if (c == '\\') c = '/';
  SkinLine line;
  const size_t comma = text.find(',');
  line.mesh = TrimSpaces(text.substr(0, comma));
  if (comma == std::string::npos) {
    line.image = line.mesh;
  } else {
    std::string image = text.substr(comma + 1);
    while (!image.empty() && (image.back() == ',' || image.back() == ' ' || image.back() == '\t')) image.pop_back();
    line.image = TrimSpaces(image);
  }
  const size_t slash = text.size() > 1 ? text.find_last_of('/') : std::string::npos;
  line.file = (slash != std::string::npos && slash >= 1) ? text.substr(slash + 1) : text;
  line.text = std::move(text);
  return line;
}

bool IsCommentOrBlank(const std::string& line) {
  const std::string trimmed = TrimSpaces(line);
  return trimmed.empty() || trimmed.compare(0, 2, "//") == 0;
}

int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

void Md3Part::Clear() { *this = Md3Part(); }

void ComputeVertexNormals(Md3Part& part) {
  for (Md3Mesh& mesh : part.meshes) {
    const size_t count = static_cast<size_t>(mesh.vertexCount);
    std::vector<Vec3> sums(count, Vec3(0.0f, 0.0f, 0.0f));
    std::vector<int32_t> uses(count, 0);
    if (mesh.vertices.size() >= count) {
      for (const Md3Face& face : mesh.faces) {
        const Vec3 p0 = mesh.vertices[face.vertIndex[0]];
        const Vec3 p1 = mesh.vertices[face.vertIndex[1]];
        const Vec3 p2 = mesh.vertices[face.vertIndex[2]];
        const Vec3 n = CrossVec3(p0 - p2, p2 - p1);
        for (int c = 0; c < 3; ++c) {
          const int32_t i = face.vertIndex[c];
          // A face counts once for a vertex even when it names it at two corners.
          if ((c > 0 && face.vertIndex[0] == i) || (c > 1 && face.vertIndex[1] == i)) continue;
          sums[i] += n;
          uses[i] += 1;
        }
      }
    }
    mesh.normals.resize(count);
    for (size_t i = 0; i < count; ++i) {
      if (uses[i] == 0) {
        // No face uses it: a fixed normal (drawn negated, so it reaches GL as +z, the model's up).
        mesh.normals[i] = Vec3(0.0f, 0.0f, -1.0f);
        continue;
      }
      mesh.normals[i] = NormalizeVec3(DivideVector(sums[i], static_cast<float>(-uses[i])));
    }
  }
}

bool Md3Loader::ImportMd3(Md3Part& part, const char* path) {
  part.Clear();
  if (path == nullptr) return false;
  if (!platform::ReadWholeFile(path, bytes_)) {
    ShowModelError("Unable to find the file: %s!", path);
    return false;
  }
  if (bytes_.size() < 8 || memcmp(bytes_.data(), "IDP3", 4) != 0 || Int32At(bytes_.data() + 4) != 15) {
    ShowModelError("Invalid file format (Version not 15): %s!", path);
    bytes_.clear();
    return false;
  }
  const char* reason = nullptr;
  if (bytes_.size() < static_cast<size_t>(kMd3HeaderSize)) {
    reason = "header past the end";
  } else {
    header_ = ParseHeader(bytes_.data());
    reason = ReadMd3Data(bytes_, header_, part);
  }
  std::vector<uint8_t>().swap(bytes_);
  if (reason != nullptr) {
    part.Clear();
    ShowModelError("Damaged model file (%s): %s!", reason, path);
    return false;
  }
  ComputeVertexNormals(part);
  return true;
}

bool Md3Loader::LoadSkin(Md3Part* part, const char* path) {
  if (part == nullptr || path == nullptr) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ShowModelError("%s", "Unable to load skin!");
    return false;
  }
  std::vector<SkinLine> skin;
  for (const std::string& text : lines) {
    if (!IsCommentOrBlank(text)) skin.push_back(ParseSkinLine(text));
  }
  // A line gives its image to every mesh whose name it contains, in the name's own letter case.
  std::vector<bool> named(part->meshes.size(), false);
  for (const SkinLine& line : skin) {
    for (size_t k = 0; k < part->meshes.size(); ++k) {
      Md3Mesh& mesh = part->meshes[k];
      if (!StringContains(line.text, mesh.name)) continue;
      named[k] = true;
      // A line without an image (tag lines, "mesh,") gives none.
      if (!line.image.empty()) AddMaterial(*part, mesh, line.file, line.image);
    }
  }
  // Skins written by hand name meshes in another letter case than the model ("body" for
  // "Body"): a mesh that no line names exactly takes the lines whose mesh field matches it
  // without regard to case.
  for (size_t k = 0; k < part->meshes.size(); ++k) {
    Md3Mesh& mesh = part->meshes[k];
    if (named[k] || mesh.name.empty()) continue;
    for (const SkinLine& line : skin) {
      if (!line.image.empty() && strcasecmp(line.mesh.c_str(), mesh.name.c_str()) == 0)
        AddMaterial(*part, mesh, line.file, line.image);
    }
  }
  return true;
}

void UseSurfaceShaders(Md3Part& part) {
  for (Md3Mesh& mesh : part.meshes) {
    if (mesh.hasTexture || TrimSpaces(mesh.shaderName).empty()) continue;
    // Read as the image field of a skin line: trimmed, with slashes for backslashes.
    const std::string image = ParseSkinLine("," + mesh.shaderName).image;
    AddMaterial(part, mesh, image.substr(image.find_last_of('/') + 1), image);
  }
}

bool Md3Loader::LoadShaderList(Md3Part* part, const char* path) {
  if (part == nullptr || path == nullptr) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ShowModelError("%s", "Unable to load shader!");
    return false;
  }
  const size_t count = lines.size() < part->meshes.size() ? lines.size() : part->meshes.size();
  for (size_t k = 0; k < count; ++k) AddMaterial(*part, part->meshes[k], lines[k], std::string());
  return true;
}

namespace {

// The white-space separated words of one line of text.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

bool ParseInteger(const std::string& word, int32_t& value) {
  char* end = nullptr;
  const long long parsed = strtoll(word.c_str(), &end, 10);
  if (end == word.c_str()) return false;
  value = ClampToInt32(parsed);
  return true;
}

// One record line of an animation.cfg: four integers, then the name. Tools write the name as
// a comment ("0 30 0 25 // BOTH_DEATH1"), often followed by more words and numbers of their
// own, so the numbers are read only before the "//", and the name is the word after the
// comment mark (or, without one, the second word after the numbers).
struct RecordLine {
  int32_t startFrame = 0, frameCount = 0, loopingFrames = 0, fps = 0;
  std::string name;
};

bool ReadRecordLine(const std::string& line, RecordLine& record) {
  const size_t comment = line.find("//");
  const std::vector<std::string> words = SplitWords(line.substr(0, comment));
  // Keyword lines ("sex m", "headoffset 0 0 0") and comment lines are no records.
  if (words.empty() || !std::isdigit(static_cast<unsigned char>(words[0][0]))) return false;
  if (words.size() < 4 || !ParseInteger(words[0], record.startFrame) || !ParseInteger(words[1], record.frameCount) ||
      !ParseInteger(words[2], record.loopingFrames) || !ParseInteger(words[3], record.fps))
    return false;
  record.name.clear();
  if (words.size() >= 6) {
    record.name = words[5];
  } else if (comment != std::string::npos) {
    const std::vector<std::string> remark = SplitWords(line.substr(comment + 2));
    if (!remark.empty()) record.name = remark[0];
  } else if (words.size() == 5) {
    record.name = words[4];
  }
  return true;
}

}  // namespace

bool LoadAnimationConfig(Md3Model& model, const char* path) {
  if (!LoadAnimationConfig(model.upper, model.lower, path)) return false;
  // The head and the fifth part take no animations.
  model.head.animationCount = static_cast<int32_t>(model.head.animations.size());
  model.fifth.animationCount = static_cast<int32_t>(model.fifth.animations.size());
  return true;
}

bool LoadAnimationConfig(Md3Part& upper, Md3Part& lower, const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::ReadWholeFile(path, bytes)) return false;

  upper.animations.clear();
  lower.animations.clear();

  // The usual table holds 25 records; a longer file simply grows it.
  std::vector<Md3Animation> table(25);
  size_t r = 0;
  int64_t legsOffset = 0;
  std::string line;
  RecordLine read;
  for (size_t at = 0; at <= bytes.size(); ++at) {
    if (at < bytes.size() && bytes[at] != '\n') {
      line.push_back(static_cast<char>(bytes[at]));
      continue;
    }
    const bool isRecord = ReadRecordLine(line, read);
    line.clear();
    if (!isRecord) continue;
    if (r >= table.size()) table.resize(r + 1);
    Md3Animation& record = table[r];
    record.name = read.name;
    record.startFrame = read.startFrame;
    record.endFrame = ClampToInt32(static_cast<int64_t>(read.startFrame) + read.frameCount);
    record.loopingFrames = read.loopingFrames;
    record.framesPerSecond = read.fps;

    if (StringContains(record.name, "BOTH")) {
      upper.animations.push_back(record);
      lower.animations.push_back(record);
    } else if (StringContains(record.name, "TORSO")) {
      upper.animations.push_back(record);
    } else if (StringContains(record.name, "LEGS")) {
      // The file numbers the torso frames before the legs frames; the lower model holds only
      // the legs frames after the shared ones.
      if (legsOffset == 0) legsOffset = static_cast<int64_t>(table[13].startFrame) - table[6].startFrame;
      Md3Animation legs = record;
      legs.startFrame = ClampToInt32(legs.startFrame - legsOffset);
      legs.endFrame = ClampToInt32(legs.endFrame - legsOffset);
      lower.animations.push_back(legs);
    }
    ++r;
  }
  upper.animationCount = static_cast<int32_t>(upper.animations.size());
  lower.animationCount = static_cast<int32_t>(lower.animations.size());
  return true;
}
