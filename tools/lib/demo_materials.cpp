// The demo levels' images: the materials in the three formats the engine reads, the detail
// grain, the sky box, and the shader script that binds detail, water and sky to them.
#include <string>
#include <vector>

#include "tools/lib/demo_levels.h"
#include "tools/lib/image_writers.h"
#include "tools/lib/material_images.h"

namespace demo {

// Each shader name is also the image path below base, without extension.
const char kStoneShader[] = "textures/materials/stone_blocks";
const char kMetalShader[] = "textures/materials/metal_plates";
const char kWoodShader[] = "textures/materials/wood_boards";
const char kTilesShader[] = "textures/materials/floor_tiles";
const char kPlasterShader[] = "textures/materials/rough_plaster";
const char kWaterShader[] = "textures/materials/pool_water";
const char kLavaShader[] = "textures/materials/glowing_lava";
const char kPanelShader[] = "textures/materials/light_panel";
const char kSkyShader[] = "textures/sky/opening";

namespace {

// Every image is 256 by 256, the size given both to the generators and to the writers.
constexpr int kSize = 256;
const char kDetail[] = "textures/detail/grain";

// Each shader name appears in the script once, as the head of its own block, so that the
// engine's search for a name finds that block.
std::string ShaderScript() {
  // Only stone, tiles and water get blocks: the first two add the detail grain, water is marked
  // WATER with no detail and a rotating texture.
  const std::string stone = kStoneShader, tiles = kTilesShader, water = kWaterShader;
  return "// Demo level surfaces\n" + stone + "\n{\n\tmap " + stone + "\n\tdetail " + kDetail + "\n}\n" + tiles +
         "\n{\n\tmap " + tiles + "\n\tdetail " + kDetail + "\n}\n" + water + "\n{\n\tsurfaceparm WATER\n\tmap " +
         water + "\n\tdetail none\n\ttcMod rotate 4\n}\n";
}

enum class Format { kTga, kRleTga, kJpeg, kBmp };

// The extension follows the format: .tga for both TGA kinds, .jpg at quality 88, .bmp.
bool WriteImage(const std::string& base, const std::string& name, Format format, const materials::Rgb& rgb) {
  const std::string path = base + "/" + name;
  switch (format) {
    case Format::kTga: return WriteTga(path + ".tga", kSize, kSize, 3, rgb.data(), false);
    case Format::kRleTga: return WriteTga(path + ".tga", kSize, kSize, 3, rgb.data(), true);
    case Format::kJpeg: return WriteJpeg(path + ".jpg", kSize, kSize, rgb.data(), 88);
    case Format::kBmp: return WriteBmp(path + ".bmp", kSize, kSize, rgb.data());
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

// Six faces, written in this order by the loop in WriteMaterialImages with the index passed to
// MakeSkyFace.
const char* const kSkyFaces[6] = {"env/default_Bk", "env/default_Ft", "env/default_Bm",
                                  "env/default_Tp", "env/default_Lt", "env/default_Rt"};

}  // namespace

// The shader images and the detail grain, then the six sky faces, as WriteMaterialImages writes
// them.
std::vector<std::string> MaterialImageNames() {
  std::vector<std::string> names = {kStoneShader, kMetalShader, kWoodShader,  kTilesShader, kPlasterShader,
                                    kWaterShader, kLavaShader,  kPanelShader, kSkyShader,   kDetail};
  for (const char* face : kSkyFaces) names.push_back(face);
  return names;
}

bool WriteMaterialImages(const std::string& base) {
  using namespace materials;
  // The && chain stops at the first failed write; later images are then not written.
  bool ok = WriteImage(base, kStoneShader, Format::kJpeg, MakeStoneBlocks(kSize)) &&
            WriteImage(base, kMetalShader, Format::kTga, MakeMetalPlates(kSize)) &&
            WriteImage(base, kWoodShader, Format::kBmp, MakeWoodBoards(kSize)) &&
            WriteImage(base, kTilesShader, Format::kRleTga, MakeFloorTiles(kSize)) &&
            WriteImage(base, kPlasterShader, Format::kJpeg, MakePlaster(kSize)) &&
            WriteImage(base, kWaterShader, Format::kJpeg, MakeWater(kSize)) &&
            WriteImage(base, kLavaShader, Format::kTga, MakeLava(kSize)) &&
            WriteImage(base, kPanelShader, Format::kBmp, MakeLightPanel(kSize)) &&
            WriteImage(base, kSkyShader, Format::kJpeg, MakeSkyFace(kSize, 3)) &&
            WriteImage(base, kDetail, Format::kJpeg, MakeDetailGrain(kSize));
  // The loop condition checks ok each time, so a failed face ends it.
  for (int face = 0; ok && face < 6; ++face)
    ok = WriteImage(base, kSkyFaces[face], Format::kTga, MakeSkyFace(kSize, face));
  const std::string script = ShaderScript();
  // The script goes out only when every image was written, as its bytes with no terminator.
  return ok && WriteBytesToFile(base + "/shaders/brivan.shader", std::vector<uint8_t>(script.begin(), script.end()));
}

}  // namespace demo
