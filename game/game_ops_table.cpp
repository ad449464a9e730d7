// The game's table of operations for the engine's shell, each entry one call into the game.
#include "game/game_ops_table.h"

#include "game/console_commands.h"
#include "game/main_menu.h"
#include "game/menu_message_box.h"
#include "game/scene.h"

GameOps MakeGameOps() {
  GameOps ops{};
  ops.initMenu = [] {
    RegisterGameCommands();
    gMainMenu.InitMainMenu();
  };
  ops.initMessageBox = InitMessageBox;
  ops.startInput = [] { gMainMenu.StartInput(); };
  ops.stopInput = [] { gMainMenu.DeleteInputManager(); };
  ops.runMenuFrame = [] { gMainMenu.RunMenuFrame(); };
  ops.drawMenu = [] { gMainMenu.DrawMainMenu(); };
  ops.endMenuFrame = [](uint32_t passTime) { gMainMenu.EndMenuFrame(passTime); };
  ops.beginFrame = BeginFrame;
  ops.renderWorld = RenderWorld;
  ops.endFrame = EndFrame;
  return ops;
}
