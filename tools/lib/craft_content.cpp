/*
 * Writes the crafts' content to disk: explosion sprite frames drawn pixel by pixel, two box-built
 * three-part MD3 characters with their skins, animation config and solid textures, and a framed
 * edit-box image. AddBox puts box corners and triangles into one surface, OnePartModel gathers a
 * part's boxes and tags into a one-frame model, and WriteStillCharacter writes the lower, upper
 * and head parts under one folder. WriteCraftContent chains the writers with &&, so the first
 * failure stops the rest and leaves earlier files in place; the edit box image is written only
 * when it does not exist yet.
 */
#include "tools/lib/craft_content.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/lib/image_writers.h"
#include "tools/lib/md3_writer.h"

namespace tools {
namespace {

using Point = std::array<float, 3>;

// An axis-aligned box appended to a one-frame surface, every face wound to face outward.
void AddBox(Md3WriteSurface& s, Point lo, Point hi) {
  // Every box goes into frame 0, which is created on first use.
  if (s.frames.empty()) s.frames.emplace_back();
  std::vector<std::array<float, 3>>& v = s.frames[0];
  // Index of this box's first corner, so the triangle indices stay right when earlier boxes
  // already share the surface.
  const int32_t base = static_cast<int32_t>(v.size());
  for (int k = 0; k < 8; ++k) {
    // The bits of k pick lo or hi per axis (bit 0 x, bit 1 y, bit 2 z); k = 6, binary 110, gives
    // (lo.x, hi.y, hi.z).
    const int xi = k & 1, yi = (k >> 1) & 1, zi = (k >> 2) & 1;
    v.push_back({xi ? hi[0] : lo[0], yi ? hi[1] : lo[1], zi ? hi[2] : lo[2]});
    // One texture coordinate is pushed with each corner: s from the x bit, t from y XOR z, so k =
    // 6 gets (0, 0).
    s.st.push_back({static_cast<float>(xi), static_cast<float>(yi ^ zi)});
  }
  // Each face: four corners in order around it and the axis it faces.
  static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Outward direction of each kFaces row; row 0's corners 0, 2, 3, 1 all have z bit 0, so they lie
  // on lo.z and face -z.
  static const float kOut[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    // Each quad becomes two triangles sharing its first corner: t = 0 takes corners 0, 1, 2 and t
    // = 1 takes 0, 2, 3.
    for (int t = 0; t < 2; ++t) {
      const int32_t a = base + kFaces[f][0], b = base + kFaces[f][1 + t], c = base + kFaces[f][2 + t];
      const Point& pa = v[a];
      const Point& pb = v[b];
      const Point& pc = v[c];
      const Point e1{pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
      const Point e2{pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
      const Point n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      // The sign of the cross product against kOut gives the winding. For lo (0,0,0), hi (1,1,1),
      // face 0, t = 0: a = (0,0,0), b = (0,1,0), c = (1,1,0), n = (0,0,-1), facing = 1, so {a, c,
      // b} is stored. A flat box (lo equal to hi on an axis) gives facing 0 and keeps a, b, c.
      const float facing = n[0] * kOut[f][0] + n[1] * kOut[f][1] + n[2] * kOut[f][2];
      // Clockwise seen from outside, as the engine's normals expect.
      if (facing > 0.0f) s.triangles.push_back({a, c, b});
      else s.triangles.push_back({a, b, c});
    }
  }
}

Md3WriteTag Tag(const char* name, Point origin) {
  Md3WriteTag tag;
  tag.name = name;
  tag.origin = origin;
  return tag;
}

// Opposite corners as handed to AddBox; nothing checks that lo is below hi.
struct Box {
  Point lo, hi;
};

// A single-frame part: the tag list becomes the only entry of model.tags, matching numFrames = 1,
// and all boxes share one surface with one shader.
Md3WriteModel OnePartModel(const char* modelName, const char* surfaceName, const std::string& shader,
                           std::vector<Md3WriteTag> tags, const std::vector<Box>& boxes) {
  Md3WriteModel model;
  model.name = modelName;
  model.numFrames = 1;
  model.tags.push_back(std::move(tags));
  Md3WriteSurface s;
  s.name = surfaceName;
  s.shaders.push_back(shader);
  for (const Box& box : boxes) AddBox(s, box.lo, box.hi);
  model.surfaces.push_back(std::move(s));
  return model;
}

// Per part: its boxes, its texture colour, and where it carries the next part (torsoTag on lower,
// headTag on upper).
struct CharacterParts {
  std::vector<Box> lower, upper, head;
  Point torsoTag, headTag;
  std::array<uint8_t, 3> lowerColour, upperColour, headColour;
};

// A still character: one frame, one animation that every part plays.
bool WriteStillCharacter(const std::string& folder, const std::string& name, const CharacterParts& parts) {
  // The error_code overload keeps create_directories from throwing; its result is not looked at
  // here.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // prefix names the files written here, while skins is the path the shaders and .skin files refer
  // to: for name "drakir" the lower part names "models/drakir/lower.tga".
  const std::string prefix = folder + "/" + name;
  const std::string skins = "models/" + name + "/";
  const Md3WriteModel lower =
      OnePartModel("lower", "c_lower", skins + "lower", {Tag("tag_torso", parts.torsoTag)}, parts.lower);
  const Md3WriteModel upper =
      OnePartModel("upper", "c_upper", skins + "upper", {Tag("tag_head", parts.headTag)}, parts.upper);
  // The head carries tag_head at its own origin, matching the tag its .skin file lists.
  const Md3WriteModel head = OnePartModel("head", "c_head", skins + "head", {Tag("tag_head", {0, 0, 0})}, parts.head);
  const auto& l = parts.lowerColour;
  const auto& u = parts.upperColour;
  const auto& h = parts.headColour;
  // Written in order; the animation line gives first frame 0, one frame, one looping frame and 10
  // per second.
  return WriteBytes(prefix + "_lower.md3", BuildMd3(lower)) && WriteBytes(prefix + "_upper.md3", BuildMd3(upper)) &&
         WriteBytes(prefix + "_head.md3", BuildMd3(head)) &&
         WriteText(prefix + "_lower.skin", "tag_torso,\nc_lower," + skins + "lower.tga\n") &&
         WriteText(prefix + "_upper.skin", "tag_head,\nc_upper," + skins + "upper.tga\n") &&
         WriteText(prefix + "_head.skin", "tag_head,\nc_head," + skins + "head.tga\n") &&
         WriteText(prefix + "_animation.cfg",
                   "// animation config file\n\n// first frame, num frames, looping frames, frames per second\n\n"
                   "0\t1\t1\t10\t\t// BOTH_FLY\n") &&
         WriteSolidTga(folder + "/lower.tga", 32, 32, l[0], l[1], l[2]) &&
         WriteSolidTga(folder + "/upper.tga", 32, 32, u[0], u[1], u[2]) &&
         WriteSolidTga(folder + "/head.tga", 32, 32, h[0], h[1], h[2]);
}

}  // namespace

bool WriteExplosionFrames(const std::string& base) {
  const std::string folder = base + "/sprites/exp1";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  constexpr int kSize = 64;
  for (int frame = 1; frame <= kExplosionFrames; ++frame) {
    // The ball grows while its heat fades; additive drawing makes black transparent.
    const float radius = 8.0f + 3.0f * static_cast<float>(frame);
    // radius runs from 11 at frame 1 to 32 at frame 8, half the image; heat falls by ninths from 1
    // to about 0.22 and never reaches zero.
    const float heat = 1.0f - static_cast<float>(frame - 1) / (kExplosionFrames + 1);
    std::vector<uint8_t> rgb;
    rgb.reserve(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Distance from the image centre, measured at pixel centres.
        const float dx = static_cast<float>(x) + 0.5f - kSize / 2.0f;
        const float dy = static_cast<float>(y) + 0.5f - kSize / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy) / radius;
        // Falls off as 1 - d² inside the radius and is zero outside, so glow stays in 0..1.
        const float glow = d >= 1.0f ? 0.0f : (1.0f - d * d) * heat;
        // Red grows linearly, green with the square, blue with the cube: the centre of frame 1 is
        // (255, 200, 80) and the rim shades to red.
        rgb.push_back(static_cast<uint8_t>(255.0f * glow));
        rgb.push_back(static_cast<uint8_t>(200.0f * glow * glow));
        rgb.push_back(static_cast<uint8_t>(80.0f * glow * glow * glow));
      }
    }
    char name[64];
    snprintf(name, sizeof(name), "/exp1_%02d.tga", frame);
    // A failed write returns at once, leaving earlier frames on disk.
    if (!WriteTga(folder + name, kSize, kSize, 3, rgb.data(), false)) return false;
  }
  return true;
}

bool WriteDrakirCraft(const std::string& folder, const std::string& name) {
  CharacterParts parts;
  parts.lower = {{{-22, -5, -4}, {22, 5, 4}}, {{-22, -2, 4}, {-14, 2, 12}}};  // hull and tail fin
  parts.torsoTag = {0, 0, 4};
  parts.upper = {{{-8, -30, 0}, {8, 30, 2}}};  // wings
  parts.headTag = {10, 0, 2};
  parts.head = {{{-4, -3, 0}, {4, 3, 5}}};  // cockpit
  parts.lowerColour = {90, 80, 110};
  parts.upperColour = {170, 40, 40};
  parts.headColour = {60, 200, 220};
  return WriteStillCharacter(folder, name, parts);
}

bool WriteCraftMissile(const std::string& folder, const std::string& name) {
  CharacterParts parts;
  parts.lower = {{{-8, -1.5f, -1.5f}, {8, 1.5f, 1.5f}}};  // body
  parts.torsoTag = {-6, 0, 0};
  parts.upper = {{{-2, -4, -0.3f}, {2, 4, 0.3f}}, {{-2, -0.3f, -4}, {2, 0.3f, 4}}};  // fins
  parts.headTag = {14, 0, 0};
  parts.head = {{{0, -1, -1}, {3, 1, 1}}};  // nose
  parts.lowerColour = {200, 200, 190};
  parts.upperColour = {60, 60, 60};
  parts.headColour = {230, 120, 30};
  return WriteStillCharacter(folder, name, parts);
}

bool WriteEditBoxImage(const std::string& base) {
  std::error_code error;
  std::filesystem::create_directories(base + "/menu", error);
  constexpr int kWidth = 256, kHeight = 32;
  std::vector<uint8_t> rgb;
  rgb.reserve(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A border two pixels wide, coloured (70, 70, 90) around a (235, 235, 240) field.
      const bool frame = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
      const uint8_t v = frame ? 70 : 235;
      rgb.insert(rgb.end(), {v, v, static_cast<uint8_t>(frame ? 90 : 240)});
    }
  return WriteTga(base + "/menu/edit.tga", kWidth, kHeight, 3, rgb.data(), false);
}

bool WriteCraftContent(const std::string& base) {
  bool ok = WriteExplosionFrames(base) && WriteDrakirCraft(base + "/models/crafts/drakir", "drakir") &&
            WriteCraftMissile(base + "/models/weapons/ffmissile", "ffmissile");
  // The menu's own step may already have written the edit box image.
  std::error_code error;
  // exists reports false when it fails, so an error here leads to writing the image.
  if (ok && !std::filesystem::exists(base + "/menu/edit.tga", error)) ok = WriteEditBoxImage(base);
  return ok;
}

}  // namespace tools
