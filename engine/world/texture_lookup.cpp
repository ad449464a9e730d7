// The texture lookup chain as a question: which file, archive member or script image a name
// resolves to. It follows LoadTexture's order step for step.
#include "engine/world/texture_lookup.h"

#include <cstring>

#include "engine/utils.h"
#include "engine/world/pk3.h"
#include "engine/world/shader_scripts.h"

namespace {

// LoadTexture builds its candidates in buffers of this size and refuses longer names.
constexpr size_t kNameBufferSize = 256;
constexpr char kBasePrefix[] = "base/";
constexpr size_t kBasePrefixLength = sizeof kBasePrefix - 1;
const char* const kExtensions[3] = {".jpg", ".tga", ".bmp"};

std::string MemberName(const std::string& candidate) {
  if (candidate.compare(0, kBasePrefixLength, kBasePrefix) == 0) return candidate.substr(kBasePrefixLength);
  return candidate;
}

bool FindFile(const std::string& stem, std::string& found) {
  for (const char* extension : kExtensions) {
    if (FileExists((stem + extension).c_str())) {
      found = stem + extension;
      return true;
    }
  }
  return false;
}

bool FindMember(const std::string& stem, std::string& found) {
  if (!gPk3Archive) return false;
  for (const char* extension : kExtensions) {
    const std::string member = MemberName(stem + extension);
    if (Pk3MemberExists(member.c_str())) {
      found = member;
      return true;
    }
  }
  return false;
}

}  // namespace

TextureSource FindTextureSource(const char* name) {
  TextureSource source;
  if (!name || strlen(name) + 4 >= kNameBufferSize) return source;
  const std::string plain = name;

  // A name with an image extension goes straight to its reader: it resolves when it exists.
  for (const char* extension : {".tga", ".jpg", ".bmp"}) {
    if (StringContains(plain, extension)) {
      if (FileExists(name)) source = {TextureSourceKind::kFile, plain};
      return source;
    }
  }
  if (FindFile(plain, source.where)) {
    source.kind = TextureSourceKind::kFile;
    return source;
  }

  const char* found = gShaderScripts.FindShaderBlock(name);
  if (*found) {
    const std::string block = found;
    const std::string image = kBasePrefix + std::string(gShaderScripts.GetShaderKeyword(block.c_str(), "map"));
    if (image.size() + 4 < kNameBufferSize && (FindFile(image, source.where) || FindMember(image, source.where))) {
      source.kind = TextureSourceKind::kScript;
    }
    return source;
  }

  if (FindMember(plain, source.where)) source.kind = TextureSourceKind::kArchive;
  return source;
}
