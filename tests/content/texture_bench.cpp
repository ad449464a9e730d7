// How long the demo textures take to load: decoding (the readers alone) and the upload to GL
// (mipmaps included), printed per format. Prints figures; never fails on speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/content_test_util.h"
#include "engine/archive/pk3.h"
#include "engine/image/image_readers.h"
#include "engine/image/texture.h"
#include "engine/level/shader_scripts.h"
#include "support/brivan_process.h"
#include "support/gl_test_context.h"

#include <GL/gl.h>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 20;
  const std::string buildDir = e2e::BuildDir();
  GlTestContext gl;
  if (!gl.ok()) {
    fprintf(stderr, "no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  TempFolder folder;
  const std::string builder = buildDir + "/brivan_content";
  if (system((builder + " . > /dev/null").c_str()) != 0) {
    fprintf(stderr, "brivan_content failed\n");
    return 1;
  }

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("base/textures"))
    if (entry.is_regular_file()) files.push_back(entry.path().generic_string());
  std::sort(files.begin(), files.end());

  // One load of each first: the driver sets up its paths for each format on first use.
  for (const std::string& path : files) {
    Texture texture;
    LoadTexture(texture, path.c_str());
    glDeleteTextures(1, &texture.glName);
  }
  glFinish();

  printf("texture loading, %d rounds over %zu demo files\n", rounds, files.size());
  printf("%-36s %8s %12s %12s\n", "file", "bytes", "decode ms", "load ms");
  double decodeTotal = 0, loadTotal = 0;
  for (const std::string& path : files) {
    const auto size = std::filesystem::file_size(path);
    const std::string ext = path.substr(path.size() - 4);
    // Decode only.
    const auto decodeStart = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      Texture texture;
      BmpInfoHeader info;
      if (ext == ".tga") ReadTgaFile(texture, path.c_str());
      if (ext == ".bmp") ReadBmpFile(texture, path.c_str(), info);
      if (ext == ".jpg") ReadJpgFile(path.c_str());
    }
    const double decode = Milliseconds(Clock::now() - decodeStart) / rounds;
    // The whole load: decode, brightness, upload with mipmaps.
    const auto loadStart = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      Texture texture;
      LoadTexture(texture, path.c_str());
      glDeleteTextures(1, &texture.glName);
    }
    glFinish();
    const double load = Milliseconds(Clock::now() - loadStart) / rounds;
    printf("%-36s %8ju %12.3f %12.3f\n", path.c_str(), static_cast<uintmax_t>(size), decode, load);
    decodeTotal += decode;
    loadTotal += load;
  }
  printf("%-36s %8s %12.3f %12.3f  (upload = %.3f ms)\n", "all demo textures", "", decodeTotal, loadTotal,
         loadTotal - decodeTotal);

  // The archive route: members read into memory and decoded from there.
  OpenPk3("base/textures.pk3");
  gShaderScripts.ClearShaderText();
  gShaderScripts.ReadShaderDirectory("base/shaders");
  const auto archiveStart = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    Texture crate, marble;
    LoadTexture(crate, "textures/demo/crate");
    LoadTexture(marble, "textures/demo/marble");
    glDeleteTextures(1, &crate.glName);
    glDeleteTextures(1, &marble.glName);
  }
  glFinish();
  printf("%-36s %8s %12s %12.3f\n", "two archived textures via shaders", "", "",
         Milliseconds(Clock::now() - archiveStart) / rounds);
  ClosePk3();
  return 0;
}
