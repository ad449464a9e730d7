// Real-world shader scripts: nested multi-stage blocks, many per file, many files.
#include "tools/lib/shader_writer.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/lib/image_writers.h"

// Three stages in order: the lightmap, the image multiplied over it, and a white additive detail
// stage scaled 9 by 9. A '{' sits in a line comment after blendfunc. Each block ends in "}\n\n",
// which WriteGameShaderFolder searches for.
std::string MultiStageShaderBlock(const std::string& name, const std::string& image, bool clamp) {
  std::string text;
  text += name + "\t// made by the editor\n";
  text += "{\n";
  text += "\tqer_editorimage " + image + "\n";
  text += "\tsurfaceparm nolightmap\n";
  text += "\t{\n\t\tmap $lightmap\n\t\trgbGen identity\n\t}\n";
  text += "\t{\n\t\t" + std::string(clamp ? "clampMap " : "map ") + image + "\n";
  text += "\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t\trgbGen identity\n\t}\n";
  text += "\t{\n\t\tmap $whiteimage\n\t\tblendfunc add // { a brace in a comment\n";
  text += "\t\tdetail\n\t\ttcMod scale 9 9\n\t}\n";
  text += "}\n\n";
  return text;
}

bool WriteGameShaderFolder(const std::string& folder, int files, int blocksPerFile, bool unclosedLast) {
  std::error_code error;
  // Errors here are ignored; a missing folder shows up as the first failed write.
  std::filesystem::create_directories(folder, error);
  for (int f = 0; f < files; ++f) {
    char set[32], path[64];
    snprintf(set, sizeof set, "textures/set%03d/", f);
    snprintf(path, sizeof path, "/script%03d.shader", f);
    std::string text = "// scripts of one texture set\n\n";
    for (int b = 0; b < blocksPerFile; ++b) {
      char surface[32], image[32];
      snprintf(surface, sizeof surface, "surface%04d", b);
      snprintf(image, sizeof image, "image%04d.tga", b);
      // Names look like "textures/set007/surface0012". Blocks 3, 10, 17 and so on of each file use
      // clampMap.
      text += MultiStageShaderBlock(set + std::string(surface), set + std::string(image), b % 7 == 3);
    }
    // With unclosedLast, files 4, 9, 14 and so on lose their final "}\n\n", so they end on the
    // last stage's closing brace. A file with no blocks has no match and is left unchanged.
    if (unclosedLast && f % 5 == 4) {
      const size_t last = text.rfind("}\n\n");
      if (last != std::string::npos) text.erase(last);  // the file ends inside its last block
    }
    // Stops at the first failed file; the files written before it stay on disk.
    if (!WriteBytesToFile(folder + path, std::vector<uint8_t>(text.begin(), text.end()))) return false;
  }
  return true;
}
