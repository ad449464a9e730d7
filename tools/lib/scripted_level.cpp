// The real-world scripted level and its game folder.
#include "tools/lib/scripted_level.h"

#include <vector>

#include "tools/lib/image_writers.h"
#include "tools/lib/pk3_writer.h"

namespace lvl {

namespace {

// Mixes CRLF and LF line ends, letter cases ("SurfaceParm Sky"), and line and block comments.
// stone and floor, which the level uses, have no block here. The file gets this text without its
// terminating NUL.
const char kScripts[] =
    "// sky, fog and surfaces of the test set\r\n"
    "textures/real/tropicalsky\r\n{\r\n"
    "\tqer_editorimage textures/real/tropical_editor.tga\r\n"
    "\tsurfaceparm noimpact\r\n\tsurfaceparm nolightmap\r\n\tSurfaceParm Sky\r\n"
    "\tq3map_sun 1 .9 .8 140 45 60\r\n\tq3map_surfacelight 200\r\n"
    "\tskyparms env/tropical 512 -\r\n}\r\n"
    "textures/real/fog\n{\n"
    "\tqer_editorimage textures/real/fog_editor.tga\n"
    "\tsurfaceparm trans\n\tsurfaceparm nonsolid\n\tsurfaceparm fog\n\tsurfaceparm nolightmap\n"
    "\tfogparms ( .5 .4 .3 ) 768\n}\n"
    "textures/real/anim\n{\n\tq3map_lightimage textures/real/frame1.tga\n"
    "\t{\n\t\tanimMap 5 textures/real/frame1.tga textures/real/frame2.tga\n\t\trgbGen wave sin .5 .5 0 1\n\t}\n"
    "\t{\n\t\tmap $lightmap\n\t\tblendfunc filter\n\t}\n}\n"
    "textures/real/shiny\n{\n"
    "\t{\n\t\tmap textures/real/envmap.tga\n\t\ttcGen environment\n\t}\n"
    "\t{\n\t\tmap textures/real/metal.tga\n\t\tblendFunc GL_ONE_MINUS_SRC_ALPHA GL_SRC_ALPHA\n\t}\n"
    "\t{\n\t\tmap $lightmap\n\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t}\n}\n"
    "textures/real/noimage\n{\n\tqer_editorimage textures/real/noimage.tga\n\tsurfaceparm nomarks\n"
    "\t/* the image stage was left out */\n\t{\n\t\tmap $lightmap\n\t}\n}\n";

// Eight by eight pixels of three bytes each: 192 bytes, every pixel the colour c.
std::vector<uint8_t> SolidImage(ScriptedColour c) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), c.begin(), c.end());
  return rgb;
}

bool WriteImage(const std::string& path, ScriptedColour c) {
  const std::vector<uint8_t> rgb = SolidImage(c);
  return WriteTga(path, 8, 8, 3, rgb.data(), false);
}

}  // namespace

// Six walls, each a brush t = 16 units thick lying just outside the room and stretched t past it
// at both ends so the corners close. The room side of each wall also gets an inward-facing quad.
// The indices that AddShader returns are passed to both the brush and the quad.
LvlContents BuildScriptedLevel() {
  const V3 lo{0, 0, 0}, hi{1024, 1024, 512};
  const float t = 16;
  LevelBuilder b;
  const int sky = b.AddShader("textures/real/tropicalsky");
  const int stone = b.AddShader("textures/real/stone");
  const int anim = b.AddShader("textures/real/anim");
  const int shiny = b.AddShader("textures/real/shiny");
  const int noImage = b.AddShader("textures/real/noimage");
  const int floor = b.AddShader("textures/real/floor");
  const int fogShader = b.AddShader("textures/real/fog", 64);
  // The fog is both a shader, whose brush bounds the volume, and an effect, whose index a face
  // passes to AddQuad.
  const int fog = b.AddEffect("textures/real/fog");
  b.AddBrush({lo.x - t, lo.y - t, lo.z - t}, {hi.x + t, hi.y + t, lo.z}, floor);
  b.AddBrush({lo.x - t, lo.y - t, hi.z}, {hi.x + t, hi.y + t, hi.z + t}, noImage);
  b.AddBrush({lo.x - t, lo.y - t, lo.z}, {lo.x, hi.y + t, hi.z}, stone);
  b.AddBrush({hi.x, lo.y - t, lo.z}, {hi.x + t, hi.y + t, hi.z}, sky);
  b.AddBrush({lo.x, lo.y - t, lo.z}, {hi.x, lo.y, hi.z}, shiny);
  b.AddBrush({lo.x, hi.y, lo.z}, {hi.x, hi.y + t, hi.z}, anim);
  // The fog volume fills the west half of the room; the west wall lies inside it.
  b.AddBrush({lo.x, lo.y, lo.z}, {hi.x / 2, hi.y, hi.z}, fogShader);
  // Each quad's normal points into the room: (0, 0, 1) on the floor at z = 0 and (0, 0, -1) on the
  // ceiling at z = 512.
  b.AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{lo.x, hi.y, lo.z}}, {0, 0, 1}, floor);
  b.AddQuad({V3{lo.x, lo.y, hi.z}, V3{hi.x, lo.y, hi.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, 0, -1},
            noImage);
  // Only the west face names the fog effect, because that wall lies inside the fog brush, which
  // runs from x = 0 to 512.
  b.AddQuad({V3{lo.x, lo.y, lo.z}, V3{lo.x, hi.y, lo.z}, V3{lo.x, hi.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {1, 0, 0}, stone,
            -1, fog);
  b.AddQuad({V3{hi.x, lo.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{hi.x, lo.y, hi.z}}, {-1, 0, 0}, sky);
  b.AddQuad({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, lo.y, hi.z}, V3{lo.x, lo.y, hi.z}}, {0, 1, 0}, shiny);
  b.AddQuad({V3{lo.x, hi.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}}, {0, -1, 0}, anim);
  // One cluster spans the whole interior box.
  b.AddCluster(lo, hi);
  b.AddEntity({{"classname", "worldspawn"}});
  // The start sits above the floor's centre, 64 units up.
  b.AddEntity({{"classname", "info_player_start"}, {"origin", "512 512 64"}});
  return b.Build();
}

bool WriteScriptedLevelFolder(const std::string& folder) {
  const std::string base = folder + "/base/";
  // ok is chained with &&, so after the first failure every later write is skipped and the result
  // is false.
  bool ok = WriteImage(base + "textures/notfound.tga", kScriptedNotFound);
  for (const char* side : {"Bk", "Ft", "Bm", "Tp", "Lt", "Rt"})
    ok = ok && WriteImage(base + "env/default_" + side + ".tga", kScriptedSky);
  ok = ok && WriteImage(base + "textures/real/stone.tga", kScriptedStone) &&
       WriteImage(base + "textures/real/frame1.tga", kScriptedFrame) &&
       WriteImage(base + "textures/real/frame2.tga", {90, 90, 10}) &&
       WriteImage(base + "textures/real/envmap.tga", {250, 250, 0}) &&
       WriteImage(base + "textures/real/metal.tga", kScriptedMetal) &&
       WriteImage(base + "textures/real/floor.tga", kScriptedFloor);
  // noimage.tga exists only inside textures.pk3, never as a loose file. The archive is closed
  // within the chain, so its directory is written before the shader and level files.
  Pk3Writer archive;
  const std::vector<uint8_t> own = SolidImage(kScriptedOwn);
  ok = ok && archive.Open(base + "textures.pk3") &&
       archive.AddMember("textures/real/noimage.tga", EncodeTga(8, 8, 3, own.data(), false)) && archive.Close();
  ok = ok &&
       WriteBytesToFile(base + "shaders/real.shader", std::vector<uint8_t>(kScripts, kScripts + sizeof kScripts - 1));
  // The level is written last, after everything it names.
  ok = ok && WriteBytesToFile(base + "missions/scripted.lvl", WriteLvl(BuildScriptedLevel()));
  return ok;
}

}  // namespace lvl
