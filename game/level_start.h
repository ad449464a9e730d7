#pragma once
// Turns a level name into a running level and places the player on a start point.
#include "engine/vec3.h"

// False when the mission's level file is missing or refused: an Error box names the file and
// the loader's reason, and the log keeps it. A level that loads without a start point ends
// the program (status 0) after the current pass; StartMap then returns false too.
bool StartMap(const char* name);
