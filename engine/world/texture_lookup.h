#pragma once
// Where LoadTexture would find a name's image, without reading or uploading anything: the
// same chain (an extension in the name, the files beside the name, the shader scripts' image,
// the pk3 archive), answered with the place it ends at. Needs no GL context.
#include <string>

enum class TextureSourceKind { kFile, kArchive, kScript, kNotFound };

struct TextureSource {
  TextureSourceKind kind = TextureSourceKind::kNotFound;
  // kFile: the file's path; kArchive: the member's name; kScript: the script's image as a
  // file path or, when it comes from the archive, as a member name.
  std::string where;
};

TextureSource FindTextureSource(const char* name);
