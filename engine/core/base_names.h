#pragma once
// Where a name below base/ may lead. Levels, shader scripts, skins, model files and mission
// files are content that may come from anyone, and the console's commands take names that a
// person types: each of them names a file below base/, and one that would lead out of base/ is
// neither looked for nor opened, so no content and no typed line can make the program read or
// write a file elsewhere on the machine.
#include <string_view>

// True when path, read below base/, stays there: it is relative (no leading slash or
// backslash, no drive letter) and no ".." climbs above base/. Backslashes count as slashes
// (content made on Windows writes them); a ".." that stays inside ("textures/a/../b") is fine.
bool StaysInsideBase(std::string_view path);

// Whether path names a drive or the root: a leading slash or backslash, or a drive letter.
bool IsAbsoluteName(std::string_view path);

// A shader script's image name as a name below base/. Scripts write their images either way,
// "textures/x.tga" or "/textures/x.tga", and both mean base/textures/x.tga: the leading
// slashes and backslashes are dropped. What is left still answers to StaysInsideBase, so
// "/../x" stays refused.
std::string_view ScriptImageBelowBase(std::string_view name);
