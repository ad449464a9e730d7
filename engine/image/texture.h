#pragma once
// One OpenGL texture made from a TGA, BMP or JPEG image, found by name through files,
// shader scripts and the pk3 archive. Held by value; never cached; the GL name is not deleted.
#include <cstdint>
#include <string>

#include "engine/image/texture_record.h"

extern Texture gBlackTexture;
extern Texture gNotFoundTexture;
// The anisotropy the last upload asked for: the driver's maximum, or 1 on a software rasterizer.
extern float gMaxAnisotropy;

// Finds the image for name (extension in the name, files on disk, the shader scripts, the
// pk3 archive) and uploads it. False when the texture fell back to gNotFoundTexture's name.
// A name or script image that would lead out of base/ is refused with a log line, never
// opened: the texture takes gNotFoundTexture's name and is marked missing.
bool LoadTexture(Texture& texture, const char* name);
// Skins and shader scripts name images with an extension that is often not the one on disk
// (skin.jpg beside skin.tga), or in capitals, which LoadTexture does not take for an extension.
// Such a name comes back without its extension, so that LoadTexture tries every image
// extension, the shader scripts and the archive in turn; a lower-case name of a file that
// exists, and every other name, comes back as it is. A name that would leave base/ is not
// probed (it comes back without its extension, for LoadTexture to refuse).
std::string ImageNameToLoad(const std::string& name);
// The readers of one format: a file that is missing or refused (too large, cut short, not of
// the format) is logged by name and leaves the texture on gNotFoundTexture's name.
bool LoadTgaTexture(Texture& texture, const char* path);
bool LoadBmpTexture(Texture& texture, const char* path);
bool LoadJpgTexture(Texture& texture, const char* path);
// Makes the mipmapped GL texture from width, height, channels and pixels, then frees pixels.
void UploadTexture(Texture& texture);
void UploadJpgTexture(Texture& texture, const char* path);
void FreeTexturePixels(Texture& texture);
