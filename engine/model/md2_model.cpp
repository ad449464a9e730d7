/*
 * Loads and draws an MD2-layout model that is its own skin texture. LoadMd2Model loads the skin
 * into the Texture base and reads the file's bytes, then ReadMd2 checks the header's counts and
 * blocks against the file size. ReadMd2 decodes texture coordinates scaled by the skin size,
 * triangles and every frame's vertices into locals, and stores them only when all of them are
 * valid. DrawMd2Model draws one frame as immediate-mode GL triangles with the skin bound.
 * FreeMd2Model, also run by the destructor, gives back the pixels and the vectors.
 */
#include "engine/model/md2_model.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/byte_reader.h"
#include "engine/gl/gl_state.h"
#include "platform/files.h"

namespace {

using byte_reader::BlockFits;
using byte_reader::FloatAt;
using byte_reader::Int16At;
using byte_reader::Int32At;
using byte_reader::Uint16At;

constexpr int kFrameHeaderSize = 40;  // scale, translate, name[16]

}  // namespace

Md2Model::~Md2Model() { FreeMd2Model(); }

void Md2Model::FreeMd2Model() {
  FreeTexturePixels(*this);
  // Swapping with empty vectors gives their memory back, which clear would keep.
  std::vector<Md2Triangle>().swap(triangles);
  std::vector<Vec3>().swap(vertices);
  std::vector<Md2TexCoord>().swap(texCoords);
}

bool Md2Model::LoadMd2Model(const char* name) {
  if (name == nullptr) return false;
  const std::string folder = std::string("data/") + name + "/";
  // The skin loads first because its width and height scale the texture coordinates. ReadMd2 falls
  // back to the header's skin size whenever these are not positive.
  LoadTexture(*this, (folder + "skin").c_str());
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(folder + name + ".mdl", bytes)) return false;
  return ReadMd2(bytes, width, height);
}

bool Md2Model::ReadMd2(const std::vector<uint8_t>& bytes, int32_t skinWidth, int32_t skinHeight) {
  triangles.clear();
  vertices.clear();
  texCoords.clear();
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (size < static_cast<int64_t>(sizeof(Md2Header))) return false;
  const uint8_t* data = bytes.data();
  int32_t fields[17];
  for (int i = 0; i < 17; ++i) fields[i] = Int32At(data + i * 4);
  Md2Header h;
  memcpy(&h, fields, sizeof h);
  // The header is kept even when the checks below refuse the file. The vectors were emptied above,
  // so DrawMd2Model's size check keeps it from drawing through such a header.
  header = h;
  if (h.version != 8) return false;

  if (h.numVertices < 0 || h.numTexCoords < 0 || h.numTriangles < 0 || h.numFrames < 0 || h.frameSize < 0) return false;
  if (!BlockFits(h.ofsTexCoords, h.numTexCoords, 4, size)) return false;
  if (!BlockFits(h.ofsTriangles, h.numTriangles, 12, size)) return false;
  // Every frame, first to last, must hold its header and its vertices, and the frames must not
  // overlap: otherwise a small file could name any number of frames.
  const int64_t frameBytes = kFrameHeaderSize + static_cast<int64_t>(h.numVertices) * 4;
  // Frames are evenly spaced frameSize apart, and frameSize is at least one frame's bytes. So when
  // the first and the last frame fit, every frame between them fits too and none overlap. Example:
  // 100 vertices need 40 + 400 = 440 bytes per frame.
  if (h.numFrames > 0) {
    if (h.frameSize < frameBytes) return false;
    const int64_t lastFrame = static_cast<int64_t>(h.ofsFrames) + static_cast<int64_t>(h.numFrames - 1) * h.frameSize;
    if (!BlockFits(h.ofsFrames, 1, frameBytes, size) || !BlockFits(lastFrame, 1, frameBytes, size)) return false;
  }

  // The skin's own size, else the header's; never zero.
  const float sw = static_cast<float>(skinWidth > 0 ? skinWidth : (h.skinWidth > 0 ? h.skinWidth : 1));
  const float sh = static_cast<float>(skinHeight > 0 ? skinHeight : (h.skinHeight > 0 ? h.skinHeight : 1));

  std::vector<Md2TexCoord> coords(static_cast<size_t>(h.numTexCoords));
  for (int32_t k = 0; k < h.numTexCoords; ++k) {
    const uint8_t* p = data + h.ofsTexCoords + static_cast<int64_t>(k) * 4;
    // Example: s = 128 on a 256-wide skin gives 0.5.
    coords[k] = Md2TexCoord{Int16At(p) / sw, Int16At(p + 2) / sh};
  }

  std::vector<Md2Triangle> tris(static_cast<size_t>(h.numTriangles));
  for (int32_t k = 0; k < h.numTriangles; ++k) {
    const uint8_t* p = data + h.ofsTriangles + static_cast<int64_t>(k) * 12;
    Md2Triangle& triangle = tris[k];
    for (int c = 0; c < 3; ++c) {
      triangle.vertex[c] = Uint16At(p + c * 2);
      triangle.st[c] = Uint16At(p + 6 + c * 2);
      // Each corner's indices must name an existing vertex and coordinate, so drawing never reads
      // past either vector. When the model has no vertices, every triangle is refused.
      if (triangle.vertex[c] >= h.numVertices || triangle.st[c] >= h.numTexCoords) return false;
    }
  }

  std::vector<Vec3> verts(static_cast<size_t>(h.numFrames) * static_cast<size_t>(h.numVertices));
  for (int32_t f = 0; f < h.numFrames; ++f) {
    const uint8_t* frame = data + h.ofsFrames + static_cast<int64_t>(f) * h.frameSize;
    const float scale[3] = {FloatAt(frame), FloatAt(frame + 4), FloatAt(frame + 8)};
    const float translate[3] = {FloatAt(frame + 12), FloatAt(frame + 16), FloatAt(frame + 20)};
    const uint8_t* v = frame + kFrameHeaderSize;
    // Each vertex takes four bytes: three scaled coordinates and a fourth byte that is not read.
    for (int32_t k = 0; k < h.numVertices; ++k, v += 4) {
      // The file's y and z are swapped into the engine's y-up axes.
      verts[static_cast<size_t>(f) * h.numVertices + k] =
          Vec3(v[0] * scale[0] + translate[0], v[2] * scale[2] + translate[2], v[1] * scale[1] + translate[1]);
    }
  }
  // Results are built in locals and swapped in only here, so a refused file leaves the vectors as
  // emptied above.
  texCoords.swap(coords);
  triangles.swap(tris);
  vertices.swap(verts);
  return true;
}

void Md2Model::DrawMd2Model() {
  // A model with 40 frames or fewer has no frame 40 and draws nothing.
  if (header.numFrames <= kDrawnFrame || header.numVertices <= 0) return;
  if (vertices.size() < static_cast<size_t>(kDrawnFrame + 1) * header.numVertices) return;
  const Vec3* frame = vertices.data() + static_cast<size_t>(kDrawnFrame) * header.numVertices;
  BindGlTexture2D(glName);
  glBegin(GL_TRIANGLES);
  for (const Md2Triangle& triangle : triangles) {
    static const int kCorners[3] = {0, 2, 1};  // reverses the file's winding
    for (int c : kCorners) {
      const Md2TexCoord& st = texCoords[triangle.st[c]];
      glTexCoord2f(st.s, st.t);
      glVertex3fv(&frame[triangle.vertex[c]].x);
    }
  }
  glEnd();
}
