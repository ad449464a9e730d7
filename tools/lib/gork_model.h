#pragma once
// The demo's gork: a three-part MD3 character made of rounded pieces (hips and legs; a torso
// with arms; a head with snout, horns and a painted face), a skin painted by the builder, tags
// that join the parts, and animations that look different: standing and idling, walking with
// swinging legs, a flinch for the gestures and attacks, and falling down dead.
//
// The files have the frame counts and animation.cfg layout of the test character
// (md3_writer.h), so the game reads them the same way.
#include <string>

#include "tools/lib/md3_writer.h"

namespace tools {

Md3WriteModel MakeGorkLower();
Md3WriteModel MakeGorkUpper();
Md3WriteModel MakeGorkHead();

// <folder>/<name>_{lower,upper,head}.{md3,skin}, <name>_animation.cfg, skin.tga and face.tga.
bool WriteGork(const std::string& folder, const std::string& name);

}  // namespace tools
