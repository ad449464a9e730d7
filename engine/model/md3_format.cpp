/*
 * Turns an .md3 file's bytes into Md3File records. ReadMd3 checks the ident and version and parses
 * the 108-byte header. ReadRecords then reads the frames, the tags and the surfaces in that order,
 * each block starting where the previous one ended. ReadSurface checks a surface's counts and
 * every block against the surface's own bounds before reading any of them, then moves the running
 * position to the surface's end. Any refusal returns a short reason, which ReadMd3 reports as
 * kDamaged after emptying the file, so callers get either a whole model or nothing.
 */
#include "engine/model/md3_format.h"

#include <cstring>

#include "engine/core/byte_reader.h"
#include "platform/files.h"

namespace {

using byte_reader::BlockFits;
using byte_reader::FloatAt;
using byte_reader::Int16At;
using byte_reader::Int32At;
using byte_reader::Uint16At;

// A fixed name field that may lack its terminator.
std::string NameField(const uint8_t* source, size_t fieldSize) {
  // Reads up to the first NUL or the whole field: a 64-byte name with no NUL gives all 64
  // characters.
  size_t n = 0;
  while (n < fieldSize && source[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(source), n);
}

void ReadFloats(const uint8_t* p, float* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = FloatAt(p + k * 4);
}

// The ident is at 0, the version at 4 and the name from 8 to 72, then nine int32 fields run from
// 72 to 108.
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

// The name runs from 4 to 68, then ten int32 fields run from 68 to 108, matching
// kMd3SurfaceHeaderSize.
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

// The surface that starts at surfaceStart; returns null on success or the reason the file is
// refused. On success surfaceStart moves to the next surface.
const char* ReadSurface(const std::vector<uint8_t>& bytes, const Md3Header& h, int64_t& surfaceStart,
                        Md3SurfaceRecord& surface) {
  const int64_t fileSize = static_cast<int64_t>(bytes.size());
  const uint8_t* data = bytes.data();
  if (!BlockFits(surfaceStart, 1, kMd3SurfaceHeaderSize, fileSize)) return "surface past the end";
  const Md3SurfaceHeader s = ParseSurfaceHeader(data + surfaceStart);
  if (s.numFrames < 0 || s.numShaders < 0 || s.numVerts < 0 || s.numTriangles < 0) return "negative surface count";
  if (s.numFrames != h.numFrames) return "surface frame count differs from the header";
  // An ofsEnd of at least 108 moves surfaceStart forward by at least one header for each surface.
  // The upper bound keeps surfaceEnd inside the file. With ofsEnd 108 the surface holds nothing
  // past its header.
  if (s.ofsEnd < kMd3SurfaceHeaderSize || s.ofsEnd > fileSize - surfaceStart) return "surface end out of the file";
  // Every block lies inside its own surface: surfaces then never share bytes, so what a file
  // makes us allocate stays in proportion to its size.
  const int64_t surfaceEnd = surfaceStart + s.ofsEnd;
  // The at >= surfaceStart test keeps a negative offset from pointing before the surface. The end
  // is checked against surfaceEnd, not against the file.
  auto inSurface = [&](int64_t at, int64_t count, int64_t recordSize) {
    return at >= surfaceStart && BlockFits(at, count, recordSize, surfaceEnd);
  };
  const int64_t shadersAfterHeader = surfaceStart + kMd3SurfaceHeaderSize;
  const int64_t shadersAt = surfaceStart + s.ofsShaders;
  const int64_t trianglesAt = surfaceStart + s.ofsTriangles;
  const int64_t stAt = surfaceStart + s.ofsSt;
  const int64_t xyzAt = surfaceStart + s.ofsXyzNormal;
  // Computed in 64 bits because 65536 frames of 65536 vertices already exceed int32.
  const int64_t vertexTotal = static_cast<int64_t>(s.numFrames) * s.numVerts;
  // Room for all the shaders is checked right after the header rather than at ofsShaders, since
  // that is where each record falls back to below.
  if (!inSurface(shadersAfterHeader, s.numShaders, kMd3ShaderSize)) return "shaders outside the surface";
  if (!inSurface(trianglesAt, s.numTriangles, kMd3TriangleSize)) return "triangles outside the surface";
  if (!inSurface(stAt, s.numVerts, kMd3StSize)) return "texture coordinates outside the surface";
  if (!inSurface(xyzAt, vertexTotal, kMd3XyzNormalSize)) return "vertices outside the surface";

  surface.header = s;
  surface.name = NameField(reinterpret_cast<const uint8_t*>(s.name), sizeof s.name);

  surface.shaders.resize(static_cast<size_t>(s.numShaders));
  for (int32_t k = 0; k < s.numShaders; ++k) {
    const int64_t offset = static_cast<int64_t>(k) * kMd3ShaderSize;
    // Example: with ofsShaders past ofsEnd, shader 1 is read at surfaceStart + 108 + 68 =
    // surfaceStart + 176.
    const int64_t at =
        inSurface(shadersAt + offset, 1, kMd3ShaderSize) ? shadersAt + offset : shadersAfterHeader + offset;
    Md3ShaderRecord& shader = surface.shaders[static_cast<size_t>(k)];
    shader.name = NameField(data + at, 64);
    shader.index = Int32At(data + at + 64);
  }

  surface.triangles.resize(static_cast<size_t>(s.numTriangles));
  for (int32_t k = 0; k < s.numTriangles; ++k) {
    const uint8_t* p = data + trianglesAt + static_cast<int64_t>(k) * kMd3TriangleSize;
    Md3TriangleRecord& triangle = surface.triangles[static_cast<size_t>(k)];
    for (int c = 0; c < 3; ++c) {
      const int32_t index = Int32At(p + c * 4);
      // Returning here leaves this surface partly filled; ReadMd3 then empties the whole file
      // because a reason was given.
      if (index < 0 || index >= s.numVerts) return "triangle index outside the surface";
      triangle.vertices[c] = index;
    }
  }

  surface.texCoords.resize(static_cast<size_t>(s.numVerts));
  for (int32_t k = 0; k < s.numVerts; ++k) {
    const uint8_t* p = data + stAt + static_cast<int64_t>(k) * kMd3StSize;
    surface.texCoords[static_cast<size_t>(k)] = Md3TexCoordRecord{FloatAt(p), FloatAt(p + 4)};
  }

  surface.vertices.resize(static_cast<size_t>(vertexTotal));
  for (int64_t k = 0; k < vertexTotal; ++k) {
    const uint8_t* p = data + xyzAt + k * kMd3XyzNormalSize;
    surface.vertices[static_cast<size_t>(k)] =
        Md3VertexRecord{{Int16At(p), Int16At(p + 2), Int16At(p + 4)}, Uint16At(p + 6)};
  }
  // The next surface starts at this one's end, so surfaces are read back to back and never share
  // bytes.
  surfaceStart = surfaceEnd;
  return nullptr;
}

// Reads frames, tags and surfaces; returns null on success or the reason the file is refused.
const char* ReadRecords(const std::vector<uint8_t>& bytes, Md3File& file) {
  const Md3Header& h = file.header;
  const int64_t fileSize = static_cast<int64_t>(bytes.size());
  const uint8_t* data = bytes.data();
  if (h.numFrames < 0 || h.numTags < 0 || h.numSurfaces < 0) return "negative count";
  // Every drawn frame index is kept inside the file's frames, so a model needs one.
  if (h.numFrames == 0) return "no frames";

  // Example: 10 frames take bytes 108 to 668, so their tags start at 668.
  int64_t position = kMd3HeaderSize;
  if (!BlockFits(position, h.numFrames, kMd3FrameSize, fileSize)) return "frames past the end";
  file.frames.resize(static_cast<size_t>(h.numFrames));
  for (int32_t k = 0; k < h.numFrames; ++k) {
    const uint8_t* p = data + position + static_cast<int64_t>(k) * kMd3FrameSize;
    Md3FrameRecord& frame = file.frames[static_cast<size_t>(k)];
    // A 56-byte frame: mins at 0, maxs at 12, origin at 24, radius at 36 and a 16-byte name at 40.
    ReadFloats(p, frame.mins, 3);
    ReadFloats(p + 12, frame.maxs, 3);
    ReadFloats(p + 24, frame.origin, 3);
    frame.radius = FloatAt(p + 36);
    frame.name = NameField(p + 40, 16);
  }
  position += static_cast<int64_t>(h.numFrames) * kMd3FrameSize;

  // Tags repeat for every frame, so their count is numFrames x numTags, taken in 64 bits before
  // the size check.
  const int64_t tagTotal = static_cast<int64_t>(h.numFrames) * h.numTags;
  if (!BlockFits(position, tagTotal, kMd3TagSize, fileSize)) return "tags past the end";
  file.tags.resize(static_cast<size_t>(tagTotal));
  for (int64_t k = 0; k < tagTotal; ++k) {
    const uint8_t* p = data + position + k * kMd3TagSize;
    Md3TagRecord& tag = file.tags[static_cast<size_t>(k)];
    tag.name = NameField(p, 64);
    ReadFloats(p + 64, tag.origin, 3);
    ReadFloats(p + 76, &tag.axes[0][0], 9);
  }
  position += tagTotal * kMd3TagSize;

  int64_t surfaceStart = position;
  // Surfaces are read one after another, and the first one refused stops the read with its reason.
  for (int32_t k = 0; k < h.numSurfaces; ++k) {
    Md3SurfaceRecord surface;
    const char* reason = ReadSurface(bytes, h, surfaceStart, surface);
    if (reason != nullptr) return reason;
    file.surfaces.push_back(std::move(surface));
  }
  return nullptr;
}

}  // namespace

Md3ReadResult ReadMd3(const std::vector<uint8_t>& bytes, Md3File& file) {
  file = Md3File();
  Md3ReadResult result;
  // Only eight bytes are needed to tell an md3 file from another format. A short file with the
  // right ident and version is therefore reported as damaged, not as another format.
  if (bytes.size() < 8 || memcmp(bytes.data(), "IDP3", 4) != 0 || Int32At(bytes.data() + 4) != 15) {
    result.status = Md3ReadStatus::kNotMd3;
    return result;
  }
  if (bytes.size() < static_cast<size_t>(kMd3HeaderSize)) {
    result.reason = "header past the end";
  } else {
    file.header = ParseHeader(bytes.data());
    result.reason = ReadRecords(bytes, file);
  }
  if (result.reason != nullptr) {
    // A refused file is emptied again because ReadRecords may have filled part of it.
    file = Md3File();
    result.status = Md3ReadStatus::kDamaged;
  }
  return result;
}

Md3ReadResult ReadMd3File(const char* path, Md3File& file) {
  // Emptied before reading, so a missing file also leaves it empty. kMissing carries no reason.
  file = Md3File();
  std::vector<uint8_t> bytes;
  if (path == nullptr || !platform::ReadWholeFile(path, bytes)) {
    Md3ReadResult result;
    result.status = Md3ReadStatus::kMissing;
    return result;
  }
  return ReadMd3(bytes, file);
}
