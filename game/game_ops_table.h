#pragma once
// The game's entries in the engine's table of game operations: the main menu's start-up and
// passes, the message box, the input's start and stop, and the scene's game passes. The
// program registers this table before it starts the shell.
#include "engine/core/game_ops.h"

GameOps MakeGameOps();
