/*
 * Turns an Md2WriteModel into MD2 file bytes and builds a small animated pyramid to feed it.
 * BuildMd2 first works out every count, block size and offset from the model. It then writes the
 * header, texture coordinates, triangles and frames in exactly that order, so each offset it
 * writes matches where its block lands. Every number goes out little-endian through the Put
 * helpers.
 */
#include "tools/lib/md2_writer.h"

#include <cstdio>
#include <cstring>

namespace tools {
namespace {

// Low byte first; copying into an unsigned value keeps the shifts well defined for negative
// numbers.
void Put32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u;
  memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutFloat(std::vector<uint8_t>& out, float f) {
  int32_t v;
  memcpy(&v, &f, 4);
  Put32(out, v);
}

}  // namespace

std::vector<uint8_t> BuildMd2(const Md2WriteModel& model) {
  const int32_t numVertices = model.frames.empty() ? 0 : static_cast<int32_t>(model.frames[0].vertices.size());
  // 40 bytes of frame header (scale 12, translate 12, name 16) plus 4 bytes per vertex: x, y, z
  // and the normal index.
  const int32_t frameSize = 40 + numVertices * 4;
  const int32_t numTexCoords = static_cast<int32_t>(model.texCoords.size());
  const int32_t numTriangles = static_cast<int32_t>(model.triangles.size());
  const int32_t numFrames = static_cast<int32_t>(model.frames.size());
  const int32_t ofsTexCoords = kMd2WriteHeaderSize;
  // For the pyramid with 41 frames: ofsTriangles 68 + 4*4 = 84, ofsFrames 84 + 6*12 = 156, ofsEnd
  // 156 + 41*60 = 2616.
  const int32_t ofsTriangles = ofsTexCoords + numTexCoords * 4;
  const int32_t ofsFrames = ofsTriangles + numTriangles * 12;
  const int32_t ofsEnd = ofsFrames + numFrames * frameSize;

  std::vector<uint8_t> out = {'I', 'D', 'P', '2'};
  out.reserve(static_cast<size_t>(ofsEnd));
  // No skins or GL commands are written, so ofsSkins equals ofsTexCoords and ofsGlCommands equals
  // ofsEnd.
  const int32_t fields[16] = {model.version, model.skinWidth, model.skinHeight, frameSize, 0,
                              numVertices,   numTexCoords,    numTriangles,     0,         numFrames,
                              ofsTexCoords,  ofsTexCoords,    ofsTriangles,     ofsFrames, ofsEnd,
                              ofsEnd};
  // ident, version, skinWidth, skinHeight, frameSize, numSkins, numVertices, numTexCoords,
  // numTriangles, numGlCommands, numFrames, ofsSkins, ofsTexCoords, ofsTriangles, ofsFrames,
  // ofsGlCommands, ofsEnd
  for (int32_t f : fields) Put32(out, f);
  for (const auto& st : model.texCoords) {
    Put16(out, static_cast<uint16_t>(st[0]));
    Put16(out, static_cast<uint16_t>(st[1]));
  }
  for (const Md2WriteTriangle& t : model.triangles) {
    for (uint16_t v : t.vertex) Put16(out, v);
    for (uint16_t v : t.st) Put16(out, v);
  }
  for (const Md2WriteFrame& frame : model.frames) {
    for (float v : frame.scale) PutFloat(out, v);
    for (float v : frame.translate) PutFloat(out, v);
    // At most 15 characters are kept; byte 15 is always zero, so the name stays terminated.
    for (size_t i = 0; i < 16; ++i)
      out.push_back(i < frame.name.size() && i < 15 ? static_cast<uint8_t>(frame.name[i]) : 0);
    for (int32_t k = 0; k < numVertices; ++k) {
      // Frames shorter than frame 0 are padded with zero vertices and longer ones are cut to
      // numVertices.
      const bool have = static_cast<size_t>(k) < frame.vertices.size();
      for (int c = 0; c < 3; ++c) out.push_back(have ? frame.vertices[k][c] : 0);
      out.push_back(0);
    }
  }
  return out;
}

Md2WriteModel MakePyramidMd2(int frameCount) {
  Md2WriteModel model;
  model.texCoords = {{0, 0}, {64, 0}, {32, 64}, {64, 64}};
  model.triangles = {{{0, 1, 4}, {0, 1, 2}}, {{1, 2, 4}, {0, 1, 2}}, {{2, 3, 4}, {0, 1, 2}},
                     {{3, 0, 4}, {0, 1, 2}}, {{0, 2, 1}, {0, 3, 1}}, {{0, 3, 2}, {0, 2, 3}}};
  for (int f = 0; f < frameCount; ++f) {
    Md2WriteFrame frame;
    // Packed 0 and 64 unpack to -16 and 16, which centres the 32-unit base on the origin.
    frame.scale = {0.5f, 0.5f, 0.5f};
    frame.translate = {-16.0f, -16.0f, 0.0f};
    char name[32];  // room for any frame number; the file keeps 16 bytes of it
    snprintf(name, sizeof name, "frame%03d", f);
    frame.name = name;
    // x, y on the ground; z up in the file's axes.
    frame.vertices = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {32, 32, static_cast<uint8_t>(20 + f % 200)}};
    model.frames.push_back(frame);
  }
  return model;
}

}  // namespace tools
