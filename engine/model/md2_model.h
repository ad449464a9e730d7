#pragma once
// A keyframe model in the MD2 layout (".mdl", version 8) with one skin, drawn at frame 40.
// The model is its own skin texture.
#include <cstdint>
#include <vector>

#include "engine/image/texture.h"
#include "engine/math/vec3.h"

struct Md2Header {
  int32_t ident, version, skinWidth, skinHeight, frameSize, numSkins, numVertices, numTexCoords, numTriangles,
      numGlCommands, numFrames, ofsSkins, ofsTexCoords, ofsTriangles, ofsFrames, ofsGlCommands, ofsEnd;
};
static_assert(sizeof(Md2Header) == 68, "the header is seventeen int32 fields");

struct Md2Triangle {
  uint16_t vertex[3];
  uint16_t st[3];
};

struct Md2TexCoord {
  float s, t;
};

class Md2Model : public Texture {
public:
  static constexpr int kDrawnFrame = 40;

  Md2Model() = default;
  ~Md2Model();

  // Skin "data/<name>/skin", model "data/<name>/<name>.mdl". Every count and offset is checked
  // against the file; a file that does not hold what its header says is refused.
  bool LoadMd2Model(const char* name);
  // Draws frame 40, or nothing when the model has no such frame.
  void DrawMd2Model();
  void FreeMd2Model();

  Md2Header header{};
  std::vector<Md2Triangle> triangles;
  std::vector<Vec3> vertices;  // numFrames x numVertices, frame-major
  std::vector<Md2TexCoord> texCoords;

  // Reads a model from memory with the given skin size; used by LoadMd2Model.
  bool ReadMd2(const std::vector<uint8_t>& bytes, int32_t skinWidth, int32_t skinHeight);
};
