/*
 * Collects shaders, brushes, quads and patches for a level builder and bakes their lightmaps in
 * Build. Brushes and shaders go to the builder at once. Brushes whose contents are solid are also
 * kept as boxes that Blocked tests shadow rays against. LightAt sums ambient_ with every point
 * light that reaches a point. Build packs each lit quad's tile onto shared pages, emits every quad
 * as a face with lightmap coordinates, then gives each patch a whole page before asking the
 * builder for the final contents. Solids and lights must already be in place, because sampling
 * reads them only during Build.
 */
#include "tools/lib/lit_level.h"

#include <algorithm>
#include <cmath>

namespace lvl {
namespace {

// A quad 100 units wide gets ceil(100 / 16) = 7 texels across.
constexpr float kTexelUnits = 16.0f;  // world units a lightmap texel covers, at most
constexpr int kMaxTileTexels = 64;
// Light of 1.0 becomes byte 73; anything above about 3.49 clamps to 255.
constexpr float kFullBright = 73.0f;  // the byte that the engine's brightening turns into 255

V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalise(V3 a) {
  const float l = Length(a);
  return l > 0 ? Mul(a, 1.0f / l) : V3{0, 0, 1};
}

// Corner order is (0,0), (1,0), (1,1), (0,1), the same order as the st table Build uses for
// lightmap coordinates.
V3 Bilinear(const std::array<V3, 4>& c, float s, float t) {
  return Add(Add(Mul(c[0], (1 - s) * (1 - t)), Mul(c[1], s * (1 - t))), Add(Mul(c[2], s * t), Mul(c[3], (1 - s) * t)));
}

// Texture coordinates projected on the two axes the face's normal does not lean on.
void PlanarCoordinates(FaceVertex& v, V3 normal, float repeat) {
  // Ties go to z first, then x, so a normal leaning equally on x and y projects onto y and z.
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  const V3 p = v.position;
  if (az >= ax && az >= ay) {
    v.u = p.x / repeat;
    v.v = p.y / repeat;
  } else if (ax >= ay) {
    v.u = p.y / repeat;
    v.v = p.z / repeat;
  } else {
    v.u = p.x / repeat;
    v.v = p.z / repeat;
  }
}

// A point on a biquadratic patch at s, t in 0..1 across the whole control grid.
V3 PatchPoint(int width, int height, const std::vector<V3>& c, float s, float t) {
  // across and down count 3 x 3 sub-patches, so a width of 5 gives 2. Clamping just below that
  // count keeps s = 1 inside the last sub-patch instead of stepping past the grid. Sub-patch su
  // starts at control column su * 2, so neighbours share an edge column.
  const int across = (width - 1) / 2, down = (height - 1) / 2;
  const float fu = std::min(s * across, across - 1e-4f), fv = std::min(t * down, down - 1e-4f);
  const int su = static_cast<int>(fu), sv = static_cast<int>(fv);
  const float u = fu - su, v = fv - sv;
  // Quadratic Bernstein weights; each row of three sums to 1.
  const float bu[3] = {(1 - u) * (1 - u), 2 * u * (1 - u), u * u};
  const float bv[3] = {(1 - v) * (1 - v), 2 * v * (1 - v), v * v};
  V3 p{0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) p = Add(p, Mul(c[(sv * 2 + j) * width + su * 2 + i], bu[i] * bv[j]));
  return p;
}

// Shelves of tiles on 128 x 128 pages.
class TilePacker {
public:
  // The tile's corner texel on its page; a new page is started when the tile does not fit.
  void Place(int w, int h, int* page, int* x, int* y) {
    // Starts a new shelf when the tile does not fit to the right. The pages_ == 0 test also covers
    // the first call.
    if (pages_ == 0 || cursorX_ + w > kLightmapSize) {
      cursorX_ = 0;
      shelfY_ += shelfHeight_;
      shelfHeight_ = 0;
    }
    // Starts a new page when the shelf does not fit below. Tiles are never split; Build's largest
    // tile, 64 plus a border, is 66 texels.
    if (pages_ == 0 || shelfY_ + h > kLightmapSize) {
      ++pages_;
      cursorX_ = shelfY_ = shelfHeight_ = 0;
    }
    *page = pages_ - 1;
    *x = cursorX_;
    *y = shelfY_;
    cursorX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
  }
  int pages() const { return pages_; }

private:
  int pages_ = 0, cursorX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

using Page = std::vector<std::array<uint8_t, 3>>;

// Scales each channel by kFullBright and clamps it to 0..255.
std::array<uint8_t, 3> ToTexel(const std::array<float, 3>& light) {
  std::array<uint8_t, 3> out{};
  for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, light[k] * kFullBright)));
  return out;
}

}  // namespace

// Repeat and contents are stored in call order, and AddBrush and Build look them up by the shader
// number passed to them.
int LitLevel::AddShader(const std::string& name, float repeat, int contents) {
  repeats_.push_back(repeat);
  contents_.push_back(contents);
  return builder_.AddShader(name, contents);
}

void LitLevel::AddBrush(V3 mins, V3 maxs, int shader) {
  builder_.AddBrush(mins, maxs, shader);
  // Only shaders with kContentsSolid cast shadows. An out-of-range shader still adds the brush but
  // no occluder.
  if (shader >= 0 && shader < static_cast<int>(contents_.size()) && (contents_[shader] & kContentsSolid))
    solids_.push_back({mins, maxs});
}

// Adds the brush plus one visible quad for each side set in the mask; unset sides get no face.
// Build fixes each quad's winding from its normal.
void LitLevel::AddBox(V3 lo, V3 hi, int shader, unsigned sides) {
  AddBrush(lo, hi, shader);
  if (sides & kSideMaxZ)
    AddQuad({V3{lo.x, lo.y, hi.z}, V3{hi.x, lo.y, hi.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 0, 1},
            shader);
  if (sides & kSideMinZ)
    AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{lo.x, hi.y, lo.z}}, {0, 0, -1},
            shader);
  if (sides & kSideMinX)
    AddQuad({V3{lo.x, lo.y, lo.z}, V3{lo.x, hi.y, lo.z}, V3{lo.x, hi.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {-1, 0, 0},
            shader);
  if (sides & kSideMaxX)
    AddQuad({V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{hi.x, lo.y, hi.z}}, {1, 0, 0},
            shader);
  if (sides & kSideMinY)
    AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, lo.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {0, -1, 0},
            shader);
  if (sides & kSideMaxY)
    AddQuad({V3{lo.x, hi.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 1, 0},
            shader);
}

// A quad with lit false gets no tile and is emitted with lightmap -1.
void LitLevel::AddQuad(const std::array<V3, 4>& corners, V3 normal, int shader, bool lit) {
  quads_.push_back({corners, normal, shader, lit});
}

void LitLevel::AddPatch(int width, int height, const std::vector<V3>& controls, int shader) {
  patches_.push_back({width, height, controls, shader});
}

// Returns true at the first solid box that the segment from-to passes through. Grazing a face or
// edge, where enter meets leave, and a parallel segment lying on a face plane both count as
// misses.
bool LitLevel::Blocked(V3 from, V3 to) const {
  const V3 d = Sub(to, from);
  for (const Solid& s : solids_) {
    // Slab test of the segment against the box.
    float enter = 0.0f, leave = 1.0f;
    bool miss = false;
    for (int axis = 0; axis < 3 && !miss; ++axis) {
      const float o = axis == 0 ? from.x : axis == 1 ? from.y : from.z;
      const float v = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
      const float lo = axis == 0 ? s.mins.x : axis == 1 ? s.mins.y : s.mins.z;
      const float hi = axis == 0 ? s.maxs.x : axis == 1 ? s.maxs.y : s.maxs.z;
      if (std::fabs(v) < 1e-6f) {
        if (o <= lo || o >= hi) miss = true;
        continue;
      }
      // t0 and t1 are where the segment crosses the slab's two planes. The interval is clipped to
      // 0..1 so boxes beyond either end do not block.
      float t0 = (lo - o) / v, t1 = (hi - o) / v;
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter >= leave) miss = true;
    }
    if (!miss) return true;
  }
  return false;
}

// Starts from ambient_ and adds each light within its radius that faces the point and is not
// blocked, scaled by facing * (1 - d / r)^2. At distance 100 from a light of radius 200, facing
// straight on, that is 0.25 times the light's colour.
std::array<float, 3> LitLevel::LightAt(V3 point, V3 normal, bool twoSided) const {
  std::array<float, 3> sum = ambient_;
  for (const PointLight& light : lights_) {
    V3 toLight = Sub(light.origin, point);
    const float distance = Length(toLight);
    // Points almost on the light are skipped, avoiding the division below.
    if (distance >= light.radius || distance < 1e-3f) continue;
    toLight = Mul(toLight, 1.0f / distance);
    float facing = Dot(toLight, normal);
    // Two-sided sampling serves patches, whose derived normal may point either way.
    if (twoSided) facing = std::fabs(facing);
    if (facing <= 0) continue;
    // The shadow ray starts 1.5 units off the surface, on the side facing the light, so the
    // surface's own brush does not shadow it.
    const V3 start = Add(point, Mul(twoSided && Dot(toLight, normal) < 0 ? Mul(normal, -1) : normal, 1.5f));
    if (Blocked(start, light.origin)) continue;
    const float fade = 1.0f - distance / light.radius;
    const float amount = facing * fade * fade;
    sum[0] += light.red * amount;
    sum[1] += light.green * amount;
    sum[2] += light.blue * amount;
  }
  return sum;
}

LvlContents LitLevel::Build() {
  TilePacker packer;
  std::vector<Page> pages;
  auto pageAt = [&](int page) -> Page& {
    while (static_cast<int>(pages.size()) <= page)
      pages.emplace_back(kLightmapSize * kLightmapSize, std::array<uint8_t, 3>{0, 0, 0});
    return pages[page];
  };

  struct Placed {
    int page, x, y, nx, ny;
  };
  // page -1 marks quads that got no tile.
  std::vector<Placed> placed(quads_.size(), Placed{-1, 0, 0, 0, 0});
  for (size_t q = 0; q < quads_.size(); ++q) {
    const Quad& quad = quads_[q];
    if (!quad.lit) continue;
    const float width = Length(Sub(quad.corners[1], quad.corners[0]));
    const float height = Length(Sub(quad.corners[3], quad.corners[0]));
    // Tile size is the edge length over kTexelUnits, rounded up and clamped to 2..64: a 100 x 20
    // quad gets 7 x 2 texels.
    Placed p{0, 0, 0, std::clamp(static_cast<int>(std::ceil(width / kTexelUnits)), 2, kMaxTileTexels),
             std::clamp(static_cast<int>(std::ceil(height / kTexelUnits)), 2, kMaxTileTexels)};
    // Two extra texels each way make a one-texel border around the tile.
    packer.Place(p.nx + 2, p.ny + 2, &p.page, &p.x, &p.y);
    Page& page = pageAt(p.page);
    const V3 normal = Normalise(quad.normal);
    // Interior texels, then a border that repeats its neighbour so filtering stays inside.
    for (int ty = -1; ty <= p.ny; ++ty) {
      for (int tx = -1; tx <= p.nx; ++tx) {
        // Border texels clamp to the nearest interior texel and repeat its light. Samples sit at
        // texel centres, (c + 0.5) / n.
        const int cx = std::clamp(tx, 0, p.nx - 1), cy = std::clamp(ty, 0, p.ny - 1);
        const V3 point = Bilinear(quad.corners, (cx + 0.5f) / p.nx, (cy + 0.5f) / p.ny);
        // The +1 steps past the border, so tx = -1 lands on the tile's corner column p.x.
        page[(p.y + 1 + ty) * kLightmapSize + p.x + 1 + tx] = ToTexel(LightAt(point, normal, false));
      }
    }
    placed[q] = p;
  }
  for (const auto& page : pages) {
    builder_.AddLightmap([&page](int x, int y) { return page[y * kLightmapSize + x]; });
  }

  for (size_t q = 0; q < quads_.size(); ++q) {
    const Quad& quad = quads_[q];
    std::array<V3, 4> c = quad.corners;
    std::array<std::array<float, 2>, 4> st{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // Front faces run clockwise for the engine's culling.
    if (Dot(Cross(Sub(c[1], c[0]), Sub(c[2], c[0])), quad.normal) > 0) {
      std::swap(c[1], c[3]);
      std::swap(st[1], st[3]);
    }
    const Placed& p = placed[q];
    std::vector<FaceVertex> vertices(4);
    for (int i = 0; i < 4; ++i) {
      vertices[i].position = c[i];
      vertices[i].normal = Normalise(quad.normal);
      // repeats_ is indexed by the shader, which must come from AddShader.
      PlanarCoordinates(vertices[i], quad.normal, repeats_[quad.shader]);
      if (p.page >= 0) {
        // Coordinates span only the interior: st 0 maps to p.x + 1 and st 1 to p.x + 1 + nx,
        // leaving the border outside the face.
        vertices[i].lightU = (p.x + 1 + st[i][0] * p.nx) / kLightmapSize;
        vertices[i].lightV = (p.y + 1 + st[i][1] * p.ny) / kLightmapSize;
      }
    }
    // Two triangles, 0-1-2 and 0-2-3.
    builder_.AddFace(vertices, {0, 1, 2, 0, 2, 3}, quad.shader, quad.lit ? p.page : -1);
  }

  // Each patch gets a page of its own, spread over the part that the builder's patch
  // coordinates cover (texels 8 to 120).
  for (size_t k = 0; k < patches_.size(); ++k) {
    const Patch& patch = patches_[k];
    Page page(kLightmapSize * kLightmapSize);
    for (int y = 0; y < kLightmapSize; ++y) {
      for (int x = 0; x < kLightmapSize; ++x) {
        // Texel centres map onto 0..1 across texels 8 to 120, so texel 8 gives about 0.0045;
        // texels outside that band clamp to the patch edge.
        const float s = std::clamp((x + 0.5f - 8.0f) / 112.0f, 0.0f, 1.0f);
        const float t = std::clamp((y + 0.5f - 8.0f) / 112.0f, 0.0f, 1.0f);
        // Central differences of width 2e, clamped at 0 and 1, give the two surface tangents whose
        // cross product is the normal.
        const float e = 0.01f;
        const V3 point = PatchPoint(patch.width, patch.height, patch.controls, s, t);
        const V3 du = Sub(PatchPoint(patch.width, patch.height, patch.controls, std::min(s + e, 1.0f), t),
                          PatchPoint(patch.width, patch.height, patch.controls, std::max(s - e, 0.0f), t));
        const V3 dv = Sub(PatchPoint(patch.width, patch.height, patch.controls, s, std::min(t + e, 1.0f)),
                          PatchPoint(patch.width, patch.height, patch.controls, s, std::max(t - e, 0.0f)));
        page[y * kLightmapSize + x] = ToTexel(LightAt(point, Normalise(Cross(du, dv)), true));
      }
    }
    const int lightmap = builder_.AddLightmap([&page](int x, int y) { return page[y * kLightmapSize + x]; });
    builder_.AddPatch(patch.width, patch.height, patch.controls, patch.shader, lightmap);
  }
  return builder_.Build();
}

}  // namespace lvl
