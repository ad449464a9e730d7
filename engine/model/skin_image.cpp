#include "engine/model/skin_image.h"

#include "engine/archive/pk3.h"
#include "engine/core/engine_log.h"
#include "engine/image/image_name.h"
#include "engine/image/texture.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/shader_scripts.h"
#include "platform/files.h"

namespace {

constexpr char kContentRoot[] = "base/";

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FindSkinImage(const std::string& image, const std::string& directory) {
  if (!StaysInsideBase(image)) {
    gEngineLog.WriteEngineLog("Skin image outside base/ refused: %s", image.c_str());
    return std::string();
  }
  const size_t slash = image.find_last_of('/');
  // Each probe of a missing file searches its folders for other letter cases: a folder that is
  // not there (and no archive that could hold it) is not probed file by file.
  if (slash != std::string::npos && (gPk3Archive || platform::IsFolder(kContentRoot + image.substr(0, slash)))) {
    const std::string written = ImageNameToLoad(kContentRoot + image);
    if (FindTextureSource(written.c_str(), ShaderScriptImage).kind != TextureSourceKind::kNotFound) return written;
  }
  const std::string block = WithoutImageExtension(image);
  if (!block.empty() && *gShaderScripts.FindShaderBlock(block.c_str())) {
    const TextureSource scripted = FindTextureSource(block.c_str(), ShaderScriptImage);
    // A block whose image would leave base/ is still the answer: the load refuses it.
    if (scripted.hasBlock && (scripted.kind != TextureSourceKind::kNotFound || scripted.refused)) return block;
  }
  return ImageNameToLoad(directory + "/" + FileNameOf(image));
}
