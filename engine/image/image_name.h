#pragma once
// Where an image name that content gives may lead. Levels, shader scripts, skins and model
// files name their images below base/, and those files may come from anyone: a name that
// would lead out of base/ is never looked for, so a level or a model cannot show (or make the
// program open) a file elsewhere on the machine.
#include <string_view>

#include "engine/core/base_names.h"  // StaysInsideBase, the rule itself

// The same rule for a name as the texture lookup takes it, relative to the working folder.
// The engine hands every name that content gives to the lookup below "base/" (a level's
// "base/<shader>", a script's image, a skin's "base/<image>", a model's folder below
// base/models): after a first folder "base" (in any letter case, since files are matched so;
// "./" before it changes nothing) the rest must stay inside base/. A name that does not begin
// there is the caller's own path (a test's folder, the MD2 reader's "data/") and passes.
bool ImageNameStaysInsideBase(std::string_view name);
