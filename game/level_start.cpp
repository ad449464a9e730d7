// Placeholder until the level start lands.
#include "game/level_start.h"

bool StartMap(const char*) { return true; }
