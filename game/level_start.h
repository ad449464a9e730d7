#pragma once
// Turns a level name into a running level and places the player on a start point.
#include "engine/math/vec3.h"

// False when the mission file (menu-less form) or the level file is missing, or the level is
// refused. The log names the level file and the loader's reason; the person sees one box for
// the one failure: the loader's or the mission's own when it showed one, else an Error box
// with the file and the reason. A level that loads without a start point ends the program
// (status 0) after the current pass; StartMap then returns false too.
bool StartMap(const char* name);
// Starts reading the level that StartMap(name) will play while the loading screen draws
// (Mission::ReadLevelAhead); StartMap finishes it.
void ReadMapAhead(const char* name);
