#pragma once
// A level builder that bakes its own lightmaps. Boxes, quads and Bezier patches are collected
// with the lights of the level; Build() gives every lit face a tile of a lightmap page, lights
// each texel (an ambient term plus, for each light, its colour fading with distance and with
// the angle to the surface, unless one of the level's brushes stands in between) and hands the
// faces and pages to a LevelBuilder, which makes the file.
//
// Coordinates are map axes (z up). Lightmap values are written so that the engine's 3.5
// brightening gives 1.0 (the texture as painted) at a value of 1.0.
#include <array>
#include <string>
#include <vector>

#include "tools/lib/lvl_writer.h"

namespace lvl {

struct PointLight {
  V3 origin;
  float radius = 300;                  // no light at this distance and beyond
  float red = 1, green = 1, blue = 1;  // 1.0: full brightness at the light
};

// Sides of a box, for the faces a box shows.
enum BoxSide : unsigned {
  kSideMinX = 1,
  kSideMaxX = 2,
  kSideMinY = 4,
  kSideMaxY = 8,
  kSideMinZ = 16,
  kSideMaxZ = 32,
  kAllSides = 63,
  kNoBottom = 63 & ~16u,
};

class LitLevel {
public:
  // A shader whose texture repeats every repeat units on the faces that use it.
  int AddShader(const std::string& name, float repeat = 128.0f, int contents = kContentsSolid);
  void SetAmbient(float red, float green, float blue) { ambient_ = {red, green, blue}; }
  void AddLight(const PointLight& light) { lights_.push_back(light); }

  // A brush without faces; it casts shadows when its shader is solid.
  void AddBrush(V3 mins, V3 maxs, int shader);
  // A solid box: its brush and the faces of the given sides, looking out of it.
  void AddBox(V3 mins, V3 maxs, int shader, unsigned sides = kNoBottom);
  // A quad seen from the side its normal points to; lit false draws it at full brightness.
  void AddQuad(const std::array<V3, 4>& corners, V3 normal, int shader, bool lit = true);
  // A Bezier patch (width x height control points, both odd), lit from both of its sides.
  void AddPatch(int width, int height, const std::vector<V3>& controls, int shader);

  // Clusters, visibility and entities go straight to the underlying builder.
  LevelBuilder& builder() { return builder_; }

  LvlContents Build();

private:
  struct Quad {
    std::array<V3, 4> corners;
    V3 normal;
    int shader;
    bool lit;
  };
  struct Patch {
    int width, height;
    std::vector<V3> controls;
    int shader;
  };
  struct Solid {
    V3 mins, maxs;
  };

  std::array<float, 3> LightAt(V3 point, V3 normal, bool twoSided) const;
  bool Blocked(V3 from, V3 to) const;

  LevelBuilder builder_;
  std::vector<float> repeats_;
  std::vector<int> contents_;
  std::vector<PointLight> lights_;
  std::array<float, 3> ambient_{0.12f, 0.12f, 0.13f};
  std::vector<Quad> quads_;
  std::vector<Patch> patches_;
  std::vector<Solid> solids_;
};

}  // namespace lvl
