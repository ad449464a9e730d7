// Brivan: the engine with the game. WinMain ends a failed start-up or a loader that throws
// with its own status and reason.
#include "engine/shell.h"

int main(int argc, char** argv) { return WinMain(JoinCommandLine(argc, argv).c_str()); }
