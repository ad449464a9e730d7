/*
 * Builds MD3 model files byte by byte, and writes a three-part test character and a coin with
 * their skins, animation config and flat textures. BuildMd3 sizes every block up front through
 * SurfaceSize and Md3FirstSurfaceOffset, so the header carries final offsets; it then writes
 * frames, tags and surfaces in that order. Models are put together by BuildSurface, which calls a
 * shape callback once per frame. AddBox and AddFacingTriangle supply the vertices and clockwise
 * triangles, and only frame 0 adds faces and texture coordinates, so every frame must append the
 * same number of vertices.
 */
#include "tools/lib/md3_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/lib/image_writers.h"

namespace tools {
namespace {

using Point = std::array<float, 3>;

// Appends little-endian values to a vector held by reference, so the vector must outlive the
// writer.
class ByteWriter {
public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Int32(int32_t v) {
    uint32_t u;
    memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Int16(int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out_.push_back(static_cast<uint8_t>(u));
    out_.push_back(static_cast<uint8_t>(u >> 8));
  }
  void Float(float f) {
    int32_t v;
    memcpy(&v, &f, 4);
    Int32(v);
  }
  // Writes exactly `field` bytes: up to field - 1 characters of the text, then zeros, so the last
  // byte is always a terminator.
  void Name(const std::string& text, size_t field) {
    for (size_t i = 0; i < field; ++i)
      out_.push_back(i < text.size() && i + 1 < field ? static_cast<uint8_t>(text[i]) : 0);
  }
  // Byte by byte, as the numbers are: GCC 12 at -O3 reports a range insert of a literal into a
  // vector that has just grown as an overflow (-Wstringop-overflow), which it is not.
  void Raw(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(text[i]));
  }

private:
  std::vector<uint8_t>& out_;
};

// Fixed point with 6 fraction bits: 2.5 becomes 160, and values past about 512 units are clamped,
// so 600 * 64 = 38400 becomes 32767.
int16_t ToFixed64(float v) {
  const float scaled = std::round(v * 64.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Must follow the layout BuildMd3 writes: header, shaders, 12-byte triangles, 8-byte texture
// coordinates, then 8 bytes per vertex per frame, with the vertex count taken from st.
int64_t SurfaceSize(const Md3WriteSurface& s, int numFrames) {
  return kMd3WriteSurfaceHeaderSize + static_cast<int64_t>(s.shaders.size()) * kMd3WriteShaderSize +
         static_cast<int64_t>(s.triangles.size()) * 12 + static_cast<int64_t>(s.st.size()) * 8 +
         static_cast<int64_t>(numFrames) * static_cast<int64_t>(s.st.size()) * 8;
}

size_t TagsPerFrame(const Md3WriteModel& model) { return model.tags.empty() ? 0 : model.tags[0].size(); }

// Appends a triangle wound clockwise when seen from outside (from the side `outward` points
// to), the winding the engine's normals expect.
void AddFacingTriangle(Md3WriteSurface& s, const std::vector<Point>& v, int32_t a, int32_t b, int32_t c,
                       Point outward) {
  const Point e1{v[b][0] - v[a][0], v[b][1] - v[a][1], v[b][2] - v[a][2]};
  const Point e2{v[c][0] - v[a][0], v[c][1] - v[a][1], v[c][2] - v[a][2]};
  // e1 x e2 points to the side from which a, b, c run counter-clockwise; when it agrees with
  // `outward`, the last two corners are swapped. Example: box corners 0, 3, 2 on the bottom give
  // n.z = -dx*dy, which agrees with (0, 0, -1), so the triangle is stored as 0, 2, 3. A degenerate
  // triangle has facing 0 and keeps its order.
  const Point n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const float facing = n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2];
  if (facing > 0.0f) s.triangles.push_back({a, c, b});
  else s.triangles.push_back({a, b, c});
}

// An axis-aligned box: 8 corners appended to `vertices`, 12 triangles to the surface when
// `withFaces` (the faces are the same in every frame, so only the first frame adds them).
void AddBox(Md3WriteSurface& s, std::vector<Point>& vertices, Point lo, Point hi, bool withFaces) {
  // Indices are offset by the vertices already in this frame, so a second box in the same surface
  // starts at 8.
  const int32_t base = static_cast<int32_t>(vertices.size());
  for (int k = 0; k < 8; ++k) {
    // Corners 0 to 3 go round the bottom as (lo,lo), (hi,lo), (hi,hi), (lo,hi), and 4 to 7 repeat
    // that ring on top.
    const int xi = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0;
    const int yi = (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : 0;
    const int zi = k >= 4 ? 1 : 0;
    vertices.push_back({xi ? hi[0] : lo[0], yi ? hi[1] : lo[1], zi ? hi[2] : lo[2]});
  }
  if (!withFaces) return;
  for (int k = 0; k < 8; ++k) {
    const int xi = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0;
    const int yi = (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : 0;
    // Each corner's x and y choice becomes an s, t of 0 or 1, so top and bottom corners share
    // coordinates; they are added only with the faces, which keeps st's size equal to one frame's
    // vertex count.
    s.st.push_back({static_cast<float>(xi), static_cast<float>(yi)});
  }
  // Each row goes round one face and is split along the diagonal from its first to its third
  // corner; AddFacingTriangle fixes the winding, so the direction of a row does not matter.
  static const int kQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  static const float kOut[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int q = 0; q < 6; ++q) {
    const Point out{kOut[q][0], kOut[q][1], kOut[q][2]};
    AddFacingTriangle(s, vertices, base + kQuads[q][0], base + kQuads[q][1], base + kQuads[q][2], out);
    AddFacingTriangle(s, vertices, base + kQuads[q][0], base + kQuads[q][2], base + kQuads[q][3], out);
  }
}

Md3WriteTag MakeTag(const char* name, Point origin, float yawDegrees) {
  Md3WriteTag tag;
  tag.name = name;
  tag.origin = origin;
  // Rotates the x and y axes about z: at 90 degrees x becomes (0, 1, 0) and y becomes (-1, 0, 0),
  // while z is unchanged.
  const float a = yawDegrees * 3.1415927f / 180.0f;
  tag.axes = {{{std::cos(a), std::sin(a), 0.0f}, {-std::sin(a), std::cos(a), 0.0f}, {0.0f, 0.0f, 1.0f}}};
  return tag;
}

// Builds a surface whose vertices come frame by frame from `shape`, which appends the frame's
// vertices (and, for frame 0, the faces and texture coordinates).
template <typename Shape>
Md3WriteSurface BuildSurface(const char* name, int frames, Shape shape) {
  Md3WriteSurface s;
  s.name = name;
  s.shaders.push_back(std::string("models/") + name);
  for (int f = 0; f < frames; ++f) {
    std::vector<Point> vertices;
    // Each frame starts from an empty vertex list; the surface is passed as well, so frame 0 can
    // add faces and texture coordinates.
    shape(s, vertices, f);
    s.frames.push_back(std::move(vertices));
  }
  return s;
}

// One sine period per `period` frames: Swing(2, 8) is 1 and Swing(8, 8) is back to 0, so an
// animation that long loops smoothly.
float Swing(int frame, float period) { return std::sin(static_cast<float>(frame) * 6.2831853f / period); }

// Three quarters, rounded down: 200 becomes 150; 255 * 3 is done in int, so it cannot overflow.
uint8_t Darker(uint8_t c) { return static_cast<uint8_t>(c * 3 / 4); }

}  // namespace

int64_t Md3FirstSurfaceOffset(const Md3WriteModel& model) {
  return kMd3WriteHeaderSize + static_cast<int64_t>(model.numFrames) * kMd3WriteFrameSize +
         static_cast<int64_t>(model.numFrames) * static_cast<int64_t>(TagsPerFrame(model)) * kMd3WriteTagSize;
}

std::vector<uint8_t> BuildMd3(const Md3WriteModel& model) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  const size_t tagsPerFrame = TagsPerFrame(model);
  const int64_t surfacesAt = Md3FirstSurfaceOffset(model);
  // The end offset is summed before anything is written, so the header can hold it.
  int64_t end = surfacesAt;
  for (const Md3WriteSurface& s : model.surfaces) end += SurfaceSize(s, model.numFrames);

  w.Raw("IDP3", 4);
  // Version 15; then the name, flags, frame count, tags per frame, surface count, skin count, and
  // the offsets of frames, tags, surfaces and the end.
  w.Int32(15);
  w.Name(model.name, 64);
  w.Int32(0);  // flags
  w.Int32(model.numFrames);
  w.Int32(static_cast<int32_t>(tagsPerFrame));
  w.Int32(static_cast<int32_t>(model.surfaces.size()));
  w.Int32(0);  // skins
  w.Int32(kMd3WriteHeaderSize);
  w.Int32(kMd3WriteHeaderSize + model.numFrames * kMd3WriteFrameSize);
  w.Int32(static_cast<int32_t>(surfacesAt));
  w.Int32(static_cast<int32_t>(end));

  for (int f = 0; f < model.numFrames; ++f) {
    Point lo{0, 0, 0}, hi{0, 0, 0};
    bool first = true;
    // Bounds span the vertices of every surface in this frame; surfaces with fewer frames are
    // skipped, and with no vertices at all lo, hi and the radius stay 0.
    for (const Md3WriteSurface& s : model.surfaces) {
      if (static_cast<size_t>(f) >= s.frames.size()) continue;
      for (const Point& p : s.frames[f]) {
        for (int k = 0; k < 3; ++k) {
          lo[k] = first ? p[k] : std::min(lo[k], p[k]);
          hi[k] = first ? p[k] : std::max(hi[k], p[k]);
        }
        first = false;
      }
    }
    float radius = 0.0f;
    // The largest absolute coordinate of the two corners, taken axis by axis rather than as a
    // distance: x bounds -5..10 and y bounds -8..8 give 10.
    for (int k = 0; k < 3; ++k) radius = std::max(radius, std::max(std::fabs(lo[k]), std::fabs(hi[k])));
    for (float v : lo) w.Float(v);
    for (float v : hi) w.Float(v);
    for (int k = 0; k < 3; ++k) w.Float(0.0f);
    w.Float(radius);
    char name[32];  // room for any frame number; Name keeps 16 bytes of it
    snprintf(name, sizeof name, "frame%d", f);
    w.Name(name, 16);
  }

  for (int f = 0; f < model.numFrames; ++f) {
    for (size_t i = 0; i < tagsPerFrame; ++i) {
      // Frames past the end of `tags` reuse frame 0's tags.
      const Md3WriteTag& tag = model.tags[static_cast<size_t>(f) < model.tags.size() ? f : 0][i];
      w.Name(tag.name, 64);
      for (float v : tag.origin) w.Float(v);
      for (const auto& axis : tag.axes)
        for (float v : axis) w.Float(v);
    }
  }

  for (const Md3WriteSurface& s : model.surfaces) {
    // Vertices per frame follow st's size: missing vertices are written as zeros below and extra
    // ones are dropped.
    const int32_t numVerts = static_cast<int32_t>(s.st.size());
    const int32_t shadersAt = kMd3WriteSurfaceHeaderSize;
    const int32_t trianglesAt = shadersAt + static_cast<int32_t>(s.shaders.size()) * kMd3WriteShaderSize;
    const int32_t stAt = trianglesAt + static_cast<int32_t>(s.triangles.size()) * 12;
    const int32_t xyzAt = stAt + numVerts * 8;
    const int32_t surfaceEnd = xyzAt + model.numFrames * numVerts * 8;
    w.Raw("IDP3", 4);
    w.Name(s.name, 64);
    w.Int32(0);  // flags
    w.Int32(model.numFrames);
    w.Int32(static_cast<int32_t>(s.shaders.size()));
    w.Int32(numVerts);
    w.Int32(static_cast<int32_t>(s.triangles.size()));
    // The header lists the triangle offset before the shader offset, although shaders come first
    // in the data; all offsets count from the surface's own start.
    w.Int32(trianglesAt);
    w.Int32(shadersAt);
    w.Int32(stAt);
    w.Int32(xyzAt);
    w.Int32(surfaceEnd);
    for (size_t k = 0; k < s.shaders.size(); ++k) {
      w.Name(s.shaders[k], 64);
      w.Int32(static_cast<int32_t>(k));
    }
    for (const auto& t : s.triangles)
      for (int32_t index : t) w.Int32(index);
    for (const auto& st : s.st) {
      w.Float(st[0]);
      w.Float(st[1]);
    }
    for (int f = 0; f < model.numFrames; ++f) {
      for (int32_t k = 0; k < numVerts; ++k) {
        const bool have = static_cast<size_t>(f) < s.frames.size() && static_cast<size_t>(k) < s.frames[f].size();
        const Point p = have ? s.frames[f][k] : Point{0, 0, 0};
        w.Int16(ToFixed64(p[0]));
        w.Int16(ToFixed64(p[1]));
        w.Int16(ToFixed64(p[2]));
        w.Int16(0);  // packed normal: the engine computes its own
      }
    }
  }
  return out;
}

// Overwrites a little-endian value at `offset` in bytes already built; bytes that fall past the
// end are skipped silently, so a write near the end can be partial.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  uint32_t u;
  memcpy(&u, &value, 4);
  for (int i = 0; i < 4; ++i)
    if (offset + i < bytes.size()) bytes[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutInt16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
  const uint16_t u = static_cast<uint16_t>(value);
  if (offset < bytes.size()) bytes[offset] = static_cast<uint8_t>(u);
  if (offset + 1 < bytes.size()) bytes[offset + 1] = static_cast<uint8_t>(u >> 8);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) { return WriteBytesToFile(path, bytes); }

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool WriteSolidTga(const std::string& path, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The one-pixel frame on all four edges is drawn at three quarters of the colour.
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      rgb.push_back(border ? Darker(red) : red);
      rgb.push_back(border ? Darker(green) : green);
      rgb.push_back(border ? Darker(blue) : blue);
    }
  }
  return WriteTga(path, width, height, 3, rgb.data(), false);
}

Md3WriteModel MakeCharacterLower() {
  Md3WriteModel model;
  model.name = "lower";
  model.numFrames = kCharacterLowerFrames;
  for (int f = 0; f < model.numFrames; ++f) {
    // The hips bob and turn a little, so the torso follows an interpolated tag.
    model.tags.push_back({MakeTag("tag_torso", {0.0f, 0.0f, 2.0f + 0.5f * Swing(f, 8)}, 6.0f * Swing(f, 8))});
  }
  model.surfaces.push_back(
      BuildSurface("l_hips", model.numFrames, [](Md3WriteSurface& s, std::vector<Point>& v, int f) {
        AddBox(s, v, {-5, -8, -4}, {5, 8, 2}, f == 0);
      }));
  model.surfaces.push_back(
      BuildSurface("l_legs", model.numFrames, [](Md3WriteSurface& s, std::vector<Point>& v, int f) {
        // The legs swing up to 3 units along x in opposite directions and reach from z -22 up to
        // the bottom of the hips at -4.
        const float swing = 3.0f * Swing(f, 8);
        AddBox(s, v, {-3 + swing, 2, -22}, {3 + swing, 7, -4}, f == 0);
        AddBox(s, v, {-3 - swing, -7, -22}, {3 - swing, -2, -4}, f == 0);
      }));
  return model;
}

Md3WriteModel MakeCharacterUpper() {
  Md3WriteModel model;
  model.name = "upper";
  model.numFrames = kCharacterUpperFrames;
  for (int f = 0; f < model.numFrames; ++f) {
    // Two tags per frame in this order: the weapon tag stays put while the head tag turns by up to
    // 4 degrees over a 12-frame cycle.
    model.tags.push_back({MakeTag("tag_weapon", {0.0f, -11.0f, 10.0f}, 0.0f),
                          MakeTag("tag_head", {0.0f, 0.0f, 20.0f}, 4.0f * Swing(f, 12))});
  }
  model.surfaces.push_back(
      BuildSurface("u_torso", model.numFrames, [](Md3WriteSurface& s, std::vector<Point>& v, int f) {
        AddBox(s, v, {-5, -9, 0}, {5, 9, 20}, f == 0);
      }));
  model.surfaces.push_back(
      BuildSurface("u_arms", model.numFrames, [](Md3WriteSurface& s, std::vector<Point>& v, int f) {
        // The arms at y 9..13 and -13..-9 swing up to 2 units along x, opposite to each other.
        const float swing = 2.0f * Swing(f, 12);
        AddBox(s, v, {-2 + swing, 9, 4}, {2 + swing, 13, 19}, f == 0);
        AddBox(s, v, {-2 - swing, -13, 4}, {2 - swing, -9, 19}, f == 0);
      }));
  return model;
}

Md3WriteModel MakeCharacterHead() {
  Md3WriteModel model;
  model.name = "head";
  model.numFrames = 1;
  // A single frame, so the box gets its faces directly.
  model.tags.push_back({MakeTag("tag_head", {0.0f, 0.0f, 0.0f}, 0.0f)});
  model.surfaces.push_back(BuildSurface("h_head", 1, [](Md3WriteSurface& s, std::vector<Point>& v, int f) {
    AddBox(s, v, {-5, -5, 0}, {5, 5, 10}, true);
  }));
  return model;
}

Md3WriteModel MakeCoinModel() {
  Md3WriteModel model;
  model.name = "coins";
  model.numFrames = 1;
  Md3WriteSurface s;
  s.name = "coin";
  s.shaders.push_back("models/items/coins");
  // An upright disc in the x-z plane, 2 units thick along y, standing on z = 0.
  const int kSegments = 16;
  const float radius = 10.0f, centreZ = 10.0f, halfThickness = 1.0f;
  // Two rings, each a centre plus 16 rim points: vertices 0..16 at y = -1 and 17..33 at y = +1.
  // Both sides share a flat mapping of the disc onto the image, centred at (0.5, 0.5).
  std::vector<Point> v;
  for (int side = 0; side < 2; ++side) {
    const float y = side == 0 ? -halfThickness : halfThickness;
    v.push_back({0.0f, y, centreZ});
    s.st.push_back({0.5f, 0.5f});
    for (int k = 0; k < kSegments; ++k) {
      const float a = static_cast<float>(k) * 6.2831853f / kSegments;
      v.push_back({radius * std::cos(a), y, centreZ + radius * std::sin(a)});
      s.st.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
  }
  // `back` is the index of the second side's centre, so back + a is the rim point that matches a.
  const int32_t back = kSegments + 1;
  for (int k = 0; k < kSegments; ++k) {
    // b wraps to the first rim point after the last segment: k = 15 gives b = 1.
    const int32_t a = 1 + k, b = 1 + (k + 1) % kSegments;
    AddFacingTriangle(s, v, 0, a, b, {0, -1, 0});
    AddFacingTriangle(s, v, back, back + a, back + b, {0, 1, 0});
    // The rim faces outward along the radius at the segment's middle; its two triangles reuse the
    // side vertices and so their texture coordinates.
    const float mid = (static_cast<float>(k) + 0.5f) * 6.2831853f / kSegments;
    const Point out{std::cos(mid), 0.0f, std::sin(mid)};
    AddFacingTriangle(s, v, a, b, back + b, out);
    AddFacingTriangle(s, v, a, back + b, back + a, out);
  }
  s.frames.push_back(v);
  model.surfaces.push_back(std::move(s));
  return model;
}

// By that rule, LEGS_WALK at 40 minus the 22 torso frames (12..33) is frame 18 of the lower model,
// right after the 12 BOTH frames. A looping count equal to the frame count marks an animation that
// loops in full.
std::string CharacterAnimationConfig() {
  // Frame numbers count the torso frames before the legs frames; the lower model stores the
  // shared BOTH frames followed by the legs frames.
  return "// animation config file\n"
         "\n"
         "sex m\n"
         "\n"
         "headoffset 0 0 0\n"
         "footsteps normal\n"
         "\n"
         "// first frame, num frames, looping frames, frames per second\n"
         "\n"
         "0\t4\t0\t10\t\t// BOTH_DEATH1\n"
         "3\t1\t0\t10\t\t// BOTH_DEAD1\n"
         "4\t4\t0\t10\t\t// BOTH_DEATH2\n"
         "7\t1\t0\t10\t\t// BOTH_DEAD2\n"
         "8\t4\t0\t10\t\t// BOTH_DEATH3\n"
         "11\t1\t0\t10\t\t// BOTH_DEAD3\n"
         "\n"
         "12\t6\t0\t15\t\t// TORSO_GESTURE\n"
         "18\t4\t0\t15\t\t// TORSO_ATTACK\n"
         "22\t4\t0\t15\t\t// TORSO_ATTACK2\n"
         "26\t3\t0\t15\t\t// TORSO_DROP\n"
         "29\t3\t0\t15\t\t// TORSO_RAISE\n"
         "32\t1\t0\t15\t\t// TORSO_STAND\n"
         "33\t1\t0\t15\t\t// TORSO_STAND2\n"
         "\n"
         "34\t6\t6\t15\t\t// LEGS_WALKCR\n"
         "40\t8\t8\t15\t\t// LEGS_WALK\n"
         "48\t6\t6\t15\t\t// LEGS_RUN\n"
         "54\t6\t6\t15\t\t// LEGS_BACK\n"
         "60\t6\t6\t15\t\t// LEGS_SWIM\n"
         "66\t4\t0\t15\t\t// LEGS_JUMP\n"
         "70\t2\t0\t15\t\t// LEGS_LAND\n"
         "72\t4\t0\t15\t\t// LEGS_JUMPB\n"
         "76\t2\t0\t15\t\t// LEGS_LANDB\n"
         "78\t6\t6\t15\t\t// LEGS_IDLE\n"
         "84\t4\t4\t15\t\t// LEGS_IDLECR\n"
         "88\t4\t4\t15\t\t// LEGS_TURN\n";
}

bool WriteCharacter(const std::string& folder, const std::string& name) {
  const std::string prefix = folder + "/" + name;
  const std::string skinFolder = "models/" + name + "/";
  // The && chain stops at the first failed write and leaves earlier files in place. Each skin line
  // maps a surface name to models/<name>/<part>.tga, and tag names get an empty path.
  return WriteBytes(prefix + "_lower.md3", BuildMd3(MakeCharacterLower())) &&
         WriteBytes(prefix + "_upper.md3", BuildMd3(MakeCharacterUpper())) &&
         WriteBytes(prefix + "_head.md3", BuildMd3(MakeCharacterHead())) &&
         WriteText(prefix + "_lower.skin",
                   "tag_torso,\nl_hips," + skinFolder + "lower.tga\nl_legs," + skinFolder + "lower.tga\n") &&
         WriteText(prefix + "_upper.skin", "tag_head,\ntag_weapon,\nu_torso," + skinFolder + "upper.tga\nu_arms," +
                                               skinFolder + "upper.tga\n") &&
         WriteText(prefix + "_head.skin", "tag_head,\nh_head," + skinFolder + "head.tga\n") &&
         WriteText(prefix + "_animation.cfg", CharacterAnimationConfig()) &&
         WriteSolidTga(folder + "/lower.tga", 32, 32, 40, 160, 40) &&
         WriteSolidTga(folder + "/upper.tga", 32, 32, 200, 40, 40) &&
         WriteSolidTga(folder + "/head.tga", 32, 32, 40, 40, 200);
}

bool WriteCoin(const std::string& folder, const std::string& name) {
  // The coin's shader is always models/items/coins, whatever `name` is.
  return WriteBytes(folder + "/" + name + ".md3", BuildMd3(MakeCoinModel())) &&
         WriteSolidTga(folder + "/" + name + ".tga", 32, 32, 230, 190, 40);
}

}  // namespace tools
