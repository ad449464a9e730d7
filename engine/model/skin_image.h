#pragma once
// Where the image that a skin line (or a surface's own shader record) names is found. Skins
// written for other characters point into those characters' folders, and some name a shader
// script block instead of a file, so the name as written is tried below base/ and in the
// scripts before the file name alone in the character's own folder.
#include <string>

// The name to hand LoadTexture for image, in this order: "base/<image>" when image has folders
// (files in any letter case and with any image extension, then the pk3 archive); the shader
// script block named image (without its extension), when it gives a picture or one that would
// leave base/ (which LoadTexture then refuses); the file name alone in directory (always the
// answer when nothing before it is found). An image that would itself leave base/
// (StaysInsideBase) is refused with a log line: the answer is then empty.
std::string FindSkinImage(const std::string& image, const std::string& directory);
