// Brivan: the engine with the game. The game's table of operations is registered with the
// engine first, then WinMain runs the shell, which ends a failed start-up or a loader that
// throws with its own status and reason.
#include "engine/core/game_ops.h"
#include "engine/shell.h"
#include "game/game_ops_table.h"

int main(int argc, char** argv) {
  RegisterGameOps(MakeGameOps());
  return WinMain(JoinCommandLine(argc, argv).c_str());
}
