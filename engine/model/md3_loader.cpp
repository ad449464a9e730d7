#include "engine/model/md3_loader.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/utils.h"
#include "engine/model/md3_format.h"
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

// A record's name into a fixed field: at most size - 1 characters are kept.
void CopyName(char* destination, size_t size, const std::string& source) {
  const size_t n = source.size() < size - 1 ? source.size() : size - 1;
  memcpy(destination, source.data(), n);
  destination[n] = '\0';
}

// The part's meshes and tags from the file's records: positions from 1/64 units, texture
// coordinates with t flipped for GL, tags frame-major as the file keeps them.
void BuildPart(const Md3File& file, Md3Part& part) {
  part.tags.resize(file.tags.size());
  for (size_t k = 0; k < file.tags.size(); ++k) {
    const Md3TagRecord& record = file.tags[k];
    Md3Tag& tag = part.tags[k];
    CopyName(tag.name, sizeof tag.name, record.name);
    tag.origin = Vec3(record.origin[0], record.origin[1], record.origin[2]);
    memcpy(tag.rotation, record.axes, sizeof tag.rotation);
  }
  part.frameCount = file.header.numFrames;
  part.tagCount = file.header.numTags;
  part.links.assign(static_cast<size_t>(file.header.numTags), nullptr);

  for (const Md3SurfaceRecord& surface : file.surfaces) {
    Md3Mesh mesh;
    mesh.name = surface.name;
    // Only the first shader record is kept: it names the image of a mesh that no skin names.
    if (!surface.shaders.empty()) mesh.shaderName = surface.shaders[0].name;
    mesh.vertexCount = mesh.texVertexCount = surface.header.numVerts;
    mesh.faceCount = surface.header.numTriangles;

    mesh.faces.resize(surface.triangles.size());
    for (size_t k = 0; k < surface.triangles.size(); ++k) {
      Md3Face& face = mesh.faces[k];
      for (int c = 0; c < 3; ++c) face.vertIndex[c] = face.coordIndex[c] = surface.triangles[k].vertices[c];
    }

    mesh.texCoords.resize(surface.texCoords.size());
    for (size_t k = 0; k < surface.texCoords.size(); ++k)
      mesh.texCoords[k] = Md3TexCoord{surface.texCoords[k].s, -surface.texCoords[k].t};

    mesh.vertices.resize(surface.vertices.size());
    for (size_t k = 0; k < surface.vertices.size(); ++k) {
      const int16_t* xyz = surface.vertices[k].xyz;
      mesh.vertices[k] = Vec3(xyz[0] / 64.0f, xyz[1] / 64.0f, xyz[2] / 64.0f);
    }

    part.objectCount += 1;
    part.meshes.push_back(std::move(mesh));
  }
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
  Md3File file;
  const Md3ReadResult read = ReadMd3File(path, file);
  switch (read.status) {
    case Md3ReadStatus::kRead: break;
    case Md3ReadStatus::kMissing: ShowModelError("Unable to find the file: %s!", path); return false;
    case Md3ReadStatus::kNotMd3: ShowModelError("Invalid file format (Version not 15): %s!", path); return false;
    case Md3ReadStatus::kDamaged: ShowModelError("Damaged model file (%s): %s!", read.reason, path); return false;
  }
  BuildPart(file, part);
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
