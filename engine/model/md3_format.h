#pragma once
// Readers of the three files behind Md3Model: the binary .md3 model, the .skin text that names
// each mesh's texture, and the animation.cfg table of a character; and of a plain list of
// texture files, one per mesh.
//
// Every count and offset of an .md3 file is checked against the file before it is used, and a
// surface's blocks against the surface: a file whose blocks do not fit is refused whole, with a
// message, and leaves the part empty.
#include <cstdint>
#include <vector>

#include "engine/model/md3_model.h"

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
  int32_t ofsShaders;  // where the first shader record (a mesh's fallback image) is read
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

class Md3Loader {
public:
  // Reads one .md3 file into the part (emptied first). Shows "Unable to find the file: %s!",
  // "Invalid file format (Version not 15): %s!" or, for a damaged file, "Damaged model file
  // (%s): %s!" with the reason, all with the caption "Error".
  bool ImportMd3(Md3Part& part, const char* path);
  // Gives each mesh whose name a line contains the line's image ("mesh,image"; the texture
  // file is the text after the line's last '/'). A mesh that no line contains takes the lines
  // whose mesh field equals its name without regard to case. Blank lines, "//" comments and
  // lines without an image give nothing.
  bool LoadSkin(Md3Part* part, const char* path);
  // Line k names the texture file of mesh k; lines beyond the meshes are ignored.
  bool LoadShaderList(Md3Part* part, const char* path);

  const Md3Header& header() const { return header_; }

private:
  std::vector<uint8_t> bytes_;
  Md3Header header_{};
};

// Fills the animation lists of the model's upper and lower parts from an animation.cfg.
// False only when the file cannot be opened (the caller shows its message).
bool LoadAnimationConfig(Md3Model& model, const char* path);
// The same for the two parts that take animations.
bool LoadAnimationConfig(Md3Part& upper, Md3Part& lower, const char* path);

// Gives every mesh still without a texture the image its surface's first shader record names.
void UseSurfaceShaders(Md3Part& part);

// Fills the normals of every mesh from frame 0's faces.
void ComputeVertexNormals(Md3Part& part);

// A message box with the caption "Error"; the text is formatted, never used as the format.
void ShowModelError(const char* format, ...) __attribute__((format(printf, 1, 2)));
