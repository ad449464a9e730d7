#pragma once
// The crafts' content: the drakir craft and its missile as three-part MD3 characters, the
// explosion frames "exp1_01" .. "exp1_08" and the edit box image.
#include <string>

namespace tools {

constexpr int kExplosionFrames = 8;

// base/sprites/exp1/exp1_01.tga .. exp1_08.tga: a fire ball that grows and fades, on black.
bool WriteExplosionFrames(const std::string& base);
// <folder>/<name>_{lower,upper,head}.{md3,skin}, <name>_animation.cfg and the textures.
bool WriteDrakirCraft(const std::string& folder, const std::string& name);
bool WriteCraftMissile(const std::string& folder, const std::string& name);
// base/menu/edit.tga: a light field with a dark frame.
bool WriteEditBoxImage(const std::string& base);
// Everything above under base/: models/crafts/drakir, models/weapons/ffmissile,
// sprites/exp1 and, unless it already exists, menu/edit.
bool WriteCraftContent(const std::string& base);

}  // namespace tools
