#pragma once
// The main menu: what the program shows until a level runs. The shell calls InitMainMenu
// once, then on every menu pass RunMenuFrame, DrawMainMenu, the console and EndMenuFrame.
#include <cstdint>

class MainMenu {
public:
  void InitMainMenu();
  void RunMenuFrame();
  void DrawMainMenu();
  void EndMenuFrame(uint32_t frameTime);  // advances the menu clock and swaps the buffers
  bool StartInput();                      // initialises the input manager for the window
  void DeleteInputManager();              // destroys the input manager at shutdown
};

extern MainMenu gMainMenu;
