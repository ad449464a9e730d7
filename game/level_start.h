#pragma once
// Turns a level name into a running level and places the player on a start point.
#include "engine/vec3.h"

// Always true when it returns; a level without a start point ends the program.
bool StartMap(const char* name);
