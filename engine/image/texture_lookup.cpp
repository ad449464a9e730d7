// The texture lookup chain as a question: which file, archive member or script image a name
// resolves to, and which reader takes it.
#include "engine/image/texture_lookup.h"

#include <strings.h>

#include <cstring>

#include "engine/archive/pk3.h"
#include "engine/core/utils.h"
#include "engine/image/image_name.h"

namespace {

ScriptImageLookup gScriptImageLookup = nullptr;

// Candidate names are built in buffers of this size; longer names resolve to nothing.
constexpr size_t kNameBufferSize = 256;
constexpr char kBasePrefix[] = "base/";
constexpr size_t kBasePrefixLength = sizeof kBasePrefix - 1;

struct Extension {
  const char* text;
  ImageReader reader;
};
// The order the files and archive members are tried in.
const Extension kCandidateOrder[3] = {
    {".jpg", ImageReader::kJpg}, {".tga", ImageReader::kTga}, {".bmp", ImageReader::kBmp}};
// The order an extension written in the name is recognised in.
const Extension kNamedOrder[3] = {
    {".tga", ImageReader::kTga}, {".jpg", ImageReader::kJpg}, {".bmp", ImageReader::kBmp}};

// The archive holds what lies below base/: its member name is the candidate without a real
// "base/" prefix.
std::string MemberName(const std::string& candidate) {
  if (candidate.compare(0, kBasePrefixLength, kBasePrefix) == 0) return candidate.substr(kBasePrefixLength);
  return candidate;
}

bool FindFile(const std::string& stem, TextureSource& source) {
  for (const Extension& extension : kCandidateOrder) {
    if (FileExists((stem + extension.text).c_str())) {
      source.where = stem + extension.text;
      source.reader = extension.reader;
      return true;
    }
  }
  return false;
}

bool FindMember(const std::string& stem, TextureSource& source) {
  if (!gPk3Archive) return false;
  for (const Extension& extension : kCandidateOrder) {
    const std::string member = MemberName(stem + extension.text);
    if (Pk3MemberExists(member.c_str())) {
      source.where = member;
      source.reader = extension.reader;
      source.fromArchive = true;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string WithoutImageExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || name.size() - dot != 4 || name.find('/', dot) != std::string::npos) return name;
  for (const Extension& extension : kCandidateOrder) {
    if (strcasecmp(name.c_str() + dot, extension.text) == 0) return name.substr(0, dot);
  }
  return name;
}

void SetScriptImageLookup(ScriptImageLookup scripts) { gScriptImageLookup = scripts; }

TextureSource FindTextureSource(const char* name) { return FindTextureSource(name, gScriptImageLookup); }

TextureSource FindTextureSource(const char* name, ScriptImageLookup scripts) {
  TextureSource source;
  if (!name || strlen(name) + 4 >= kNameBufferSize) return source;
  const std::string plain = name;
  if (!ImageNameStaysInsideBase(plain)) {
    source.refused = true;
    source.where = plain;
    return source;
  }

  // An extension anywhere in the name picks the reader; the file is not looked for elsewhere.
  for (const Extension& extension : kNamedOrder) {
    if (StringContains(plain, extension.text)) {
      source.named = true;
      source.reader = extension.reader;
      source.where = plain;
      if (FileExists(name)) source.kind = TextureSourceKind::kFile;
      return source;
    }
  }
  if (FindFile(plain, source)) {
    source.kind = TextureSourceKind::kFile;
    return source;
  }

  const ScriptImage scripted = scripts != nullptr ? scripts(name) : ScriptImage();
  if (scripted.hasBlock) {
    source.hasBlock = true;
    source.clamp = scripted.clamp;
    // Scripts name their images below base/ ("map", "clampMap", the first of "animMap"),
    // with or without a leading slash.
    const std::string picture(ScriptImageBelowBase(scripted.picture));
    if (!StaysInsideBase(picture)) {
      source.refused = true;
      source.where = picture;
      return source;
    }
    const std::string image = kBasePrefix + WithoutImageExtension(picture);
    if (!picture.empty() && image.size() + 4 < kNameBufferSize &&
        (FindFile(image, source) || FindMember(image, source))) {
      source.kind = TextureSourceKind::kScript;
      return source;
    }
    // A block that names no image to be had (only fog or sky settings, or an image that is
    // nowhere) leaves the name's own image: its files were tried above, the archive is left.
  }

  if (FindMember(plain, source)) source.kind = TextureSourceKind::kArchive;
  return source;
}
