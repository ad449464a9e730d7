#pragma once
// Where a texture name's image comes from, decided without reading or uploading anything:
// an extension in the name, the files beside the name, the shader scripts' image, the pk3
// archive, in that order (a name whose block names no image that can be found is still looked
// for in the archive). A name, or a script's image, that would lead out of base/ is refused
// before anything is looked for (engine/image/image_name.h); a script's image is read below
// base/ with its leading slashes dropped, as scripts write "/textures/x" for base/textures/x.
// LoadTexture reads what this answers and the level tool prints it, so the two cannot
// disagree. Needs no GL context.
#include <string>

enum class TextureSourceKind { kFile, kArchive, kScript, kNotFound };
enum class ImageReader { kJpg, kTga, kBmp };

struct TextureSource {
  TextureSourceKind kind = TextureSourceKind::kNotFound;
  // kFile: the file's path; kArchive: the member's name; kScript: the script's image as a
  // file path or, when fromArchive, as a member name.
  std::string where;
  ImageReader reader = ImageReader::kTga;
  // The name carries its extension: its reader is handed the name even when no such file
  // exists (kind is then kNotFound).
  bool named = false;
  bool fromArchive = false;  // where is a member of the pk3 archive, to be extracted first
  bool hasBlock = false;     // a shader block answered for the name
  bool clamp = false;        // that block has a clampmap
  // The name, or its block's image (then where holds that image), would lead out of base/:
  // nothing was looked for, and kind is kNotFound.
  bool refused = false;
};

// What the shader scripts answer for a name. The image layer reads no scripts itself: the
// scripts' owner hands it a lookup.
struct ScriptImage {
  bool hasBlock = false;  // a block answers the name
  std::string picture;    // the block's picture as its script writes it ("" when it names none)
  bool clamp = false;     // the block has a clampmap
};
using ScriptImageLookup = ScriptImage (*)(const char* name);

// The lookup asked where no other is handed in (LoadTexture, and FindTextureSource without
// one). Until the scripts' owner installs one, no block answers.
void SetScriptImageLookup(ScriptImageLookup scripts);

// scripts may be null: no block answers.
TextureSource FindTextureSource(const char* name, ScriptImageLookup scripts);
TextureSource FindTextureSource(const char* name);  // with the installed lookup

// The name without an image extension (".tga", ".jpg", ".bmp" in any letter case): scripts
// and skins name their images with one, while script blocks and the candidates carry none.
std::string WithoutImageExtension(const std::string& name);
