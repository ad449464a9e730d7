#pragma once
// The binary .md3 model file read into plain records, as the file lays them out: the header,
// the frames, the tags of every frame, and the surfaces with their shader records, triangles,
// texture coordinates and vertices. Values are kept as the file stores them (vertices in 1/64
// units, texture coordinates unflipped); what a model makes of them is the model's business.
//
// Every count and offset is checked against the file before it is used, and a surface's blocks
// against the surface: a file whose blocks do not fit is refused whole, with the reason.
#include <cstdint>
#include <string>
#include <vector>

// The 108-byte file header; the offsets are not used: frames follow the header, tags follow the
// frames and the first surface follows the tags.
struct Md3Header {
  char ident[4];
  int32_t version;
  char name[64];
  int32_t flags;
  int32_t numFrames;
  int32_t numTags;
  int32_t numSurfaces;
  int32_t numSkins;
  int32_t ofsFrames;
  int32_t ofsTags;
  int32_t ofsSurfaces;
  int32_t ofsEnd;
};

// The 108-byte header of one surface; its offsets count from the surface's own start.
struct Md3SurfaceHeader {
  char ident[4];
  char name[64];
  int32_t flags;
  int32_t numFrames;
  int32_t numShaders;
  int32_t numVerts;
  int32_t numTriangles;
  int32_t ofsTriangles;
  int32_t ofsShaders;
  int32_t ofsSt;
  int32_t ofsXyzNormal;
  int32_t ofsEnd;
};

constexpr int kMd3HeaderSize = 108;
constexpr int kMd3FrameSize = 56;
constexpr int kMd3TagSize = 112;
constexpr int kMd3SurfaceHeaderSize = 108;
constexpr int kMd3ShaderSize = 68;
constexpr int kMd3TriangleSize = 12;
constexpr int kMd3StSize = 8;
constexpr int kMd3XyzNormalSize = 8;

// One frame's bounds, local origin and radius.
struct Md3FrameRecord {
  float mins[3];
  float maxs[3];
  float origin[3];
  float radius;
  std::string name;  // at most 16 characters: the field up to its first NUL
};

// One tag in one frame: a named point with three axes.
struct Md3TagRecord {
  std::string name;  // at most 64 characters: the field up to its first NUL
  float origin[3];
  float axes[3][3];
};

struct Md3ShaderRecord {
  std::string name;  // at most 64 characters: the field up to its first NUL
  int32_t index;
};

struct Md3TriangleRecord {
  int32_t vertices[3];  // each checked to lie inside the surface's vertices
};

struct Md3TexCoordRecord {
  float s, t;
};

struct Md3VertexRecord {
  int16_t xyz[3];   // 1/64 units
  uint16_t normal;  // packed latitude and longitude
};

struct Md3SurfaceRecord {
  Md3SurfaceHeader header;
  std::string name;  // at most 64 characters: the field up to its first NUL
  // Each record is read where the surface says its records are (exporters are free to put
  // them elsewhere) when it lies inside the surface there, else at its place right after the
  // header, where the checks found room for all of them.
  std::vector<Md3ShaderRecord> shaders;
  std::vector<Md3TriangleRecord> triangles;
  std::vector<Md3TexCoordRecord> texCoords;  // one per vertex
  std::vector<Md3VertexRecord> vertices;     // numFrames x numVerts, frame-major
};

struct Md3File {
  Md3Header header{};
  std::vector<Md3FrameRecord> frames;
  std::vector<Md3TagRecord> tags;  // numFrames x numTags, frame-major
  std::vector<Md3SurfaceRecord> surfaces;
};

enum class Md3ReadStatus {
  kRead,
  kMissing,  // the file cannot be read
  kNotMd3,   // not ident "IDP3" with version 15
  kDamaged,  // a count, offset or index that does not fit: see reason
};

struct Md3ReadResult {
  Md3ReadStatus status = Md3ReadStatus::kRead;
  const char* reason = nullptr;  // kDamaged: what does not fit, as a short phrase
};

// Reads every record of the file's bytes into file, emptied first; a file that is not read
// leaves it empty.
Md3ReadResult ReadMd3(const std::vector<uint8_t>& bytes, Md3File& file);
// The same for the file at path.
Md3ReadResult ReadMd3File(const char* path, Md3File& file);
