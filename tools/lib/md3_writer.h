#pragma once
// Writes MD3 model files (ident "IDP3", version 15) and the demo models built from them: a
// three-part character with tags, skins and a full animation.cfg, and a single coin model.
// Tests use the same writer for their fixtures and patch the bytes for damaged ones.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Md3WriteTag {
  std::string name;
  std::array<float, 3> origin{};
  std::array<std::array<float, 3>, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

struct Md3WriteSurface {
  std::string name;
  std::vector<std::string> shaders;                       // shader records (their index is the position)
  std::vector<std::array<int32_t, 3>> triangles;          // vertex indices
  std::vector<std::array<float, 2>> st;                   // one per vertex
  std::vector<std::vector<std::array<float, 3>>> frames;  // frame -> vertex positions (stored in 1/64 units)
};

struct Md3WriteModel {
  std::string name;
  int numFrames = 1;
  std::vector<std::vector<Md3WriteTag>> tags;  // frame -> tags (the same count in every frame)
  std::vector<Md3WriteSurface> surfaces;
};

// Byte layout of what BuildMd3 writes, for tests that patch fields.
constexpr int kMd3WriteHeaderSize = 108;
constexpr int kMd3WriteFrameSize = 56;
constexpr int kMd3WriteTagSize = 112;
constexpr int kMd3WriteSurfaceHeaderSize = 108;
constexpr int kMd3WriteShaderSize = 68;

// The file: header, frames, tags, then each surface (header, shaders, triangles, st, vertices).
std::vector<uint8_t> BuildMd3(const Md3WriteModel& model);
// Offset of the first surface in a file that BuildMd3 made of this model.
int64_t Md3FirstSurfaceOffset(const Md3WriteModel& model);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
void PutInt16(std::vector<uint8_t>& bytes, size_t offset, int16_t value);

// The demo character's parts, animations and skins.
Md3WriteModel MakeCharacterLower();      // hips and legs, with "tag_torso"
Md3WriteModel MakeCharacterUpper();      // torso and arms, with "tag_head" and "tag_weapon"
Md3WriteModel MakeCharacterHead();       // head, with "tag_head"
Md3WriteModel MakeCoinModel();           // an upright gold disc standing on z = 0
std::string CharacterAnimationConfig();  // 25 records with keyword and comment lines
// Frame counts of the demo character's files.
constexpr int kCharacterUpperFrames = 34;
constexpr int kCharacterLowerFrames = 70;

// Writes <folder>/<name>_{lower,upper,head}.{md3,skin}, <name>_animation.cfg and the textures
// lower.tga, upper.tga (shared by two meshes) and head.tga.
bool WriteCharacter(const std::string& folder, const std::string& name);
// Writes <folder>/<name>.md3 and its texture <folder>/<name>.tga.
bool WriteCoin(const std::string& folder, const std::string& name);

// An uncompressed 24-bit TGA (bottom-up) filled with one colour and a darker border.
bool WriteSolidTga(const std::string& path, int width, int height, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace tools
