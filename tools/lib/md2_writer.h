#pragma once
// Writes keyframe models in the MD2 layout (".mdl": ident "IDP2", version 8).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Md2WriteTriangle {
  std::array<uint16_t, 3> vertex;
  std::array<uint16_t, 3> st;
};

struct Md2WriteFrame {
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 3> translate{0, 0, 0};
  std::string name;
  std::vector<std::array<uint8_t, 3>> vertices;  // packed x, y, z; the normal index is written as 0
};

struct Md2WriteModel {
  int32_t version = 8;
  int32_t skinWidth = 64;
  int32_t skinHeight = 64;
  std::vector<std::array<int16_t, 2>> texCoords;  // s, t in skin pixels
  std::vector<Md2WriteTriangle> triangles;
  std::vector<Md2WriteFrame> frames;  // every frame holds the same vertex count
};

constexpr int kMd2WriteHeaderSize = 68;

// The file: header, texture coordinates, triangles, frames. Offsets of the header fields are
// 4 x their index (ident 0, version 1, ..., ofsEnd 16).
std::vector<uint8_t> BuildMd2(const Md2WriteModel& model);

// A small pyramid whose apex rises frame by frame; frameCount frames (at least 41 for the engine).
Md2WriteModel MakePyramidMd2(int frameCount);

}  // namespace tools
