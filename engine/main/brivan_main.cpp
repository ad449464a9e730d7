// Brivan: the engine with the game.
#include "engine/shell.h"

int main(int argc, char** argv) {
  const std::string commandLine = JoinCommandLine(argc, argv);
  return WinMain(commandLine.c_str());
}
