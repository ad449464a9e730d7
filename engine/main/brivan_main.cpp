// Brivan: the engine with the game.
#include <exception>

#include "engine/engine_log.h"
#include "engine/shell.h"
#include "platform/message_box.h"

int main(int argc, char** argv) {
  const std::string commandLine = JoinCommandLine(argc, argv);
  try {
    return WinMain(commandLine.c_str());
  } catch (const std::exception& error) {
    // The font loader reports a missing or broken face file this way: say so and stop
    // with a failure instead of aborting.
    gEngineLog.WriteEngineLog("Fatal: %s", error.what());
    platform::ShowMessageBox(error.what(), "Error");
    return 1;
  }
}
