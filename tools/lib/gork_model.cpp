#include "tools/lib/gork_model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/lib/image_writers.h"
#include "tools/lib/material_images.h"

namespace tools {
namespace {

using Point = std::array<float, 3>;
constexpr float kDegrees = 3.1415927f / 180.0f;
constexpr int kSegments = 10, kRings = 7;

Point Add(Point a, Point b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point Sub(Point a, Point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Mul(Point a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Dot(Point a, Point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point Cross(Point a, Point b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point Normalise(Point a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0 ? Mul(a, 1.0f / l) : Point{0, 0, 1};
}

// A direction hanging from a joint: straight down, swung forward (towards +x) by pitch and
// out to the side (towards +y) by spread, both in degrees.
Point Hanging(float pitch, float spread) {
  const float p = pitch * kDegrees, s = spread * kDegrees;
  return Normalise({std::sin(p), std::sin(s) * std::cos(p), -std::cos(p) * std::cos(s)});
}

// A rounded piece: an ellipsoid whose long axis runs along axis, with its half-lengths.
struct Piece {
  Point centre;
  Point axis;   // unit
  Point radii;  // across (two) and along the axis
};

Piece Limb(Point joint, Point direction, float length, float thickness) {
  return {Add(joint, Mul(direction, length / 2)), direction, {thickness, thickness, length / 2 + thickness * 0.4f}};
}

Piece Blob(Point centre, Point radii) { return {centre, {0, 0, 1}, radii}; }

// Appends the piece's vertices; for the first frame also its texture coordinates and its
// triangles, wound clockwise seen from outside as the engine expects.
void AddPiece(Md3WriteSurface& s, std::vector<Point>& v, const Piece& piece, bool firstFrame) {
  const Point w = piece.axis;
  // For an upright piece u is +x (forward), so the middle of the image looks forward.
  Point u = Cross({0, 1, 0}, w);
  if (Dot(u, u) < 1e-4f) u = Cross({1, 0, 0}, w);
  u = Normalise(u);
  const Point side = Cross(w, u);
  const int32_t base = static_cast<int32_t>(v.size());
  for (int r = 0; r <= kRings; ++r) {
    const float polar = 3.1415927f * r / kRings;  // 0 at the bottom end
    for (int k = 0; k <= kSegments; ++k) {
      const float around = 2 * 3.1415927f * k / kSegments - 3.1415927f;  // the middle faces +u
      const float ring = std::sin(polar);
      const Point local = {std::cos(around) * ring * piece.radii[0], std::sin(around) * ring * piece.radii[1],
                           -std::cos(polar) * piece.radii[2]};
      v.push_back(Add(piece.centre, Add(Add(Mul(u, local[0]), Mul(side, local[1])), Mul(w, local[2]))));
      if (firstFrame)
        s.st.push_back(
            {static_cast<float>(k) / kSegments, static_cast<float>(r) / kRings});  // t up with z, as the image
    }
  }
  if (!firstFrame) return;
  const int columns = kSegments + 1;
  for (int r = 0; r < kRings; ++r) {
    for (int k = 0; k < kSegments; ++k) {
      const int32_t a = base + r * columns + k, b = a + 1, c = a + columns + 1, d = a + columns;
      for (const std::array<int32_t, 3>& t : {std::array<int32_t, 3>{a, b, c}, std::array<int32_t, 3>{a, c, d}}) {
        const Point n = Cross(Sub(v[t[1]], v[t[0]]), Sub(v[t[2]], v[t[0]]));
        const Point out = Sub(Mul(Add(Add(v[t[0]], v[t[1]]), v[t[2]]), 1.0f / 3), piece.centre);
        if (Dot(n, n) < 1e-10f) continue;  // the collapsed corners at the poles
        if (Dot(n, out) > 0) s.triangles.push_back({t[0], t[2], t[1]});
        else s.triangles.push_back(t);
      }
    }
  }
}

// A surface whose pieces come frame by frame from pose(frame).
Md3WriteSurface BuildPieces(const char* name, const std::string& shader, int frames,
                            const std::function<std::vector<Piece>(int)>& pose) {
  Md3WriteSurface s;
  s.name = name;
  s.shaders.push_back(shader);
  for (int f = 0; f < frames; ++f) {
    std::vector<Point> v;
    for (const Piece& piece : pose(f)) AddPiece(s, v, piece, f == 0);
    s.frames.push_back(std::move(v));
  }
  return s;
}

// A tag at origin, turned by pitch degrees about the side axis (positive leans back).
Md3WriteTag PitchedTag(const char* name, Point origin, float pitch) {
  Md3WriteTag tag;
  tag.name = name;
  tag.origin = origin;
  const float p = pitch * kDegrees;
  tag.axes = {{{std::cos(p), 0.0f, std::sin(p)}, {0.0f, 1.0f, 0.0f}, {-std::sin(p), 0.0f, std::cos(p)}}};
  return tag;
}

// How far into a death the frame is: 0 standing, 1 lying (frames 0..11 are three deaths of
// four frames each, the last of each the dead pose).
float DeathProgress(int frame) { return std::min(1.0f, static_cast<float>(frame % 4) / 3.0f); }

struct LegPose {
  float leftSwing = 0, rightSwing = 0, leftKnee = 0, rightKnee = 0;
  float bob = 0, torsoLean = 0, torsoDrop = 0;
};

// Frames of the lower part: 0..11 deaths, then the legs animations (the configuration's
// frame minus 22).
LegPose LegsAt(int frame) {
  LegPose pose;
  if (frame < 12) {
    const float p = DeathProgress(frame);
    pose.leftKnee = pose.rightKnee = 100 * p;
    pose.leftSwing = pose.rightSwing = 70 * p;
    pose.torsoLean = 80 * p;
    pose.torsoDrop = 17 * p;
    return pose;
  }
  const int config = frame + 22;
  if (config >= 34 && config < 60) {  // crouched walk, walk, run, back: a stride cycle
    const int first = config < 40 ? 34 : config < 48 ? 40 : config < 54 ? 48 : 54;
    const int length = config < 40 ? 6 : config < 48 ? 8 : 6;
    const float phase = 2 * 3.1415927f * (config - first) / length;
    const float stride = config < 48 ? 32.0f : 40.0f;
    pose.leftSwing = stride * std::sin(phase);
    pose.rightSwing = -stride * std::sin(phase);
    pose.leftKnee = 30 * std::max(0.0f, -std::cos(phase));
    pose.rightKnee = 30 * std::max(0.0f, std::cos(phase));
    pose.bob = 1.2f * std::fabs(std::sin(phase));
    pose.torsoLean = -8;
    return pose;
  }
  // Idle and the rest: a slow breath of the hips.
  pose.bob = 0.6f * std::sin(2 * 3.1415927f * (config % 6) / 6.0f);
  return pose;
}

std::vector<Piece> LegPieces(int frame) {
  const LegPose pose = LegsAt(frame);
  const float drop = pose.torsoDrop;
  std::vector<Piece> pieces;
  pieces.push_back(Blob({0, 0, 0.5f + pose.bob - drop}, {6.5f, 9.0f, 5.0f}));
  for (int side = 0; side < 2; ++side) {
    const float y = side == 0 ? 5.0f : -5.0f;
    const float swing = side == 0 ? pose.leftSwing : pose.rightSwing;
    const float knee = side == 0 ? pose.leftKnee : pose.rightKnee;
    const Point hip = {0, y, -1.0f + pose.bob - drop};
    const Point thighDir = Hanging(swing, side == 0 ? 6.0f : -6.0f);
    const Point kneeAt = Add(hip, Mul(thighDir, 11.0f));
    const Point shinDir = Hanging(swing - knee, side == 0 ? 3.0f : -3.0f);
    const Point ankle = Add(kneeAt, Mul(shinDir, 10.5f));
    pieces.push_back(Limb(hip, thighDir, 11.0f, 3.6f));
    pieces.push_back(Limb(kneeAt, shinDir, 10.5f, 2.8f));
    pieces.push_back(Blob(Add(ankle, {2.5f, 0, -0.5f}), {5.0f, 2.8f, 1.8f}));
  }
  return pieces;
}

struct ArmPose {
  float leftPitch = 10, rightPitch = 10, spread = 14, elbow = 25, lean = 0, head = 0;
};

// Frames of the upper part: 0..11 deaths, 12..17 gesture, 18..21 attack, 22..25 a flinch as
// if hurt, 26..31 drop and raise, 32 and 33 the two stands.
ArmPose ArmsAt(int frame) {
  ArmPose pose;
  if (frame < 12) {
    const float p = DeathProgress(frame);
    pose.leftPitch = pose.rightPitch = 10 + 150 * p;
    pose.spread = 14 + 30 * p;
    pose.elbow = 25 - 20 * p;
    pose.head = 30 * p;
  } else if (frame < 18) {  // waving the right arm overhead
    const float t = std::sin(3.1415927f * (frame - 12) / 5.0f);
    pose.rightPitch = 40 + 120 * t;
    pose.elbow = 25 + 40 * t;
  } else if (frame < 22) {  // both claws thrust forward
    const float t = std::sin(3.1415927f * (frame - 18) / 3.0f);
    pose.leftPitch = pose.rightPitch = 10 + 80 * t;
    pose.elbow = 25 - 20 * t;
    pose.lean = 10 * t;
  } else if (frame < 26) {  // flinching back with the arms up before the face
    const float t = std::sin(3.1415927f * (frame - 22) / 3.0f);
    pose.leftPitch = pose.rightPitch = 10 + 60 * t;
    pose.elbow = 25 + 90 * t;
    pose.lean = -25 * t;
    pose.head = -25 * t;
  } else if (frame < 32) {
    const float t = std::sin(3.1415927f * (frame - 26) / 5.0f);
    pose.leftPitch = 10 + 50 * t;
    pose.spread = 14 - 8 * t;
  } else if (frame == 33) {
    pose.leftPitch = pose.rightPitch = 25;
    pose.elbow = 45;
  }
  return pose;
}

Point LeanPoint(Point p, float lean) {
  const float a = lean * kDegrees;
  return {p[0] * std::cos(a) + p[2] * std::sin(a), p[1], -p[0] * std::sin(a) + p[2] * std::cos(a)};
}

std::vector<Piece> TorsoPieces(int frame) {
  const ArmPose pose = ArmsAt(frame);
  std::vector<Piece> pieces;
  Piece belly = Blob({0.5f, 0, 9}, {7.0f, 10.0f, 10.0f});
  belly.centre = LeanPoint(belly.centre, pose.lean);
  pieces.push_back(belly);
  Piece chest = Blob({1.5f, 0, 17}, {6.0f, 12.0f, 5.5f});
  chest.centre = LeanPoint(chest.centre, pose.lean);
  pieces.push_back(chest);
  return pieces;
}

std::vector<Piece> ArmPieces(int frame) {
  const ArmPose pose = ArmsAt(frame);
  std::vector<Piece> pieces;
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;
    const Point shoulder = LeanPoint({1.0f, 12.5f * sign, 18.0f}, pose.lean);
    const float pitch = side == 0 ? pose.leftPitch : pose.rightPitch;
    const Point upperDir = Hanging(pitch, pose.spread * sign);
    const Point elbow = Add(shoulder, Mul(upperDir, 9.0f));
    const Point foreDir = Hanging(pitch + pose.elbow, pose.spread * sign * 0.5f);
    const Point wrist = Add(elbow, Mul(foreDir, 9.0f));
    pieces.push_back(Limb(shoulder, upperDir, 9.0f, 2.9f));
    pieces.push_back(Limb(elbow, foreDir, 9.0f, 2.4f));
    pieces.push_back(Blob(Add(wrist, Mul(foreDir, 1.5f)), {3.0f, 3.0f, 3.0f}));
  }
  return pieces;
}

}  // namespace

Md3WriteModel MakeGorkLower() {
  Md3WriteModel model;
  model.name = "lower";
  model.numFrames = kCharacterLowerFrames;
  for (int f = 0; f < model.numFrames; ++f) {
    const LegPose pose = LegsAt(f);
    model.tags.push_back({PitchedTag("tag_torso", {0, 0, 3.0f + pose.bob - pose.torsoDrop}, pose.torsoLean)});
  }
  model.surfaces.push_back(BuildPieces("l_legs", "models/gork/skin", model.numFrames, LegPieces));
  return model;
}

Md3WriteModel MakeGorkUpper() {
  Md3WriteModel model;
  model.name = "upper";
  model.numFrames = kCharacterUpperFrames;
  for (int f = 0; f < model.numFrames; ++f) {
    const ArmPose pose = ArmsAt(f);
    model.tags.push_back({PitchedTag("tag_head", LeanPoint({1.5f, 0, 21.0f}, pose.lean), pose.lean + pose.head)});
  }
  model.surfaces.push_back(BuildPieces("u_torso", "models/gork/skin", model.numFrames, TorsoPieces));
  model.surfaces.push_back(BuildPieces("u_arms", "models/gork/skin", model.numFrames, ArmPieces));
  return model;
}

Md3WriteModel MakeGorkHead() {
  Md3WriteModel model;
  model.name = "head";
  model.numFrames = 1;
  model.tags.push_back({PitchedTag("tag_head", {0, 0, 0}, 0)});
  // The skull carries the face image (its middle looks forward, along +x).
  Piece skull{{1.5f, 0, 6.5f}, {0, 0, 1}, {7.5f, 7.0f, 7.5f}};
  model.surfaces.push_back(
      BuildPieces("h_head", "models/gork/face", 1, [skull](int) { return std::vector<Piece>{skull}; }));
  model.surfaces.push_back(BuildPieces("h_horns", "models/gork/skin", 1, [](int) {
    return std::vector<Piece>{Limb({1, 4.5f, 11}, Normalise({-0.3f, 0.5f, 1}), 7.0f, 1.6f),
                              Limb({1, -4.5f, 11}, Normalise({-0.3f, -0.5f, 1}), 7.0f, 1.6f),
                              Blob({8.0f, 0, 4.0f}, {3.0f, 4.0f, 2.6f})};
  }));
  return model;
}

bool WriteGork(const std::string& folder, const std::string& name) {
  const std::string prefix = folder + "/" + name;
  const std::string skin = "models/" + name + "/skin.tga";
  const std::string face = "models/" + name + "/face.tga";
  const materials::Rgb skinImage = materials::MakeGorkSkin(256);
  const materials::Rgb faceImage = materials::MakeGorkFace(256);
  return WriteBytes(prefix + "_lower.md3", BuildMd3(MakeGorkLower())) &&
         WriteBytes(prefix + "_upper.md3", BuildMd3(MakeGorkUpper())) &&
         WriteBytes(prefix + "_head.md3", BuildMd3(MakeGorkHead())) &&
         WriteText(prefix + "_lower.skin", "tag_torso,\nl_legs," + skin + "\n") &&
         WriteText(prefix + "_upper.skin", "tag_head,\nu_torso," + skin + "\nu_arms," + skin + "\n") &&
         WriteText(prefix + "_head.skin", "tag_head,\nh_head," + face + "\nh_horns," + skin + "\n") &&
         WriteText(prefix + "_animation.cfg", CharacterAnimationConfig()) &&
         WriteTga(folder + "/skin.tga", 256, 256, 3, skinImage.data(), false) &&
         WriteTga(folder + "/face.tga", 256, 256, 3, faceImage.data(), false);
}

}  // namespace tools
