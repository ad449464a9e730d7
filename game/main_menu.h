#pragma once
// The main menu: what the program shows until a level runs. The shell calls InitMainMenu
// once, then on every menu pass RunMenuFrame, DrawMainMenu, the console and EndMenuFrame.
#include <cstdint>

#include "engine/gl/font.h"
#include "engine/image/texture.h"
#include "game/menu_button.h"

class MainMenu {
public:
  void InitMainMenu();
  void RunMenuFrame();
  void UpdateMainMenu();
  void DrawMainMenu();
  void EndMenuFrame(uint32_t frameTime);  // advances the menu clock and swaps the buffers
  bool StartInput();                      // initialises the input manager for the window
  void DeleteInputManager();              // destroys the input manager at shutdown
};

extern MainMenu gMainMenu;

constexpr int kMaxMissionNames = 500;
constexpr int kMenuButtonCount = 100;
// Missions that get a button: the rest of the array holds an empty slot, Credits and Exit.
constexpr int kMaxMissionButtons = kMenuButtonCount - 3;
extern char gMissionNames[kMaxMissionNames][128];
extern int32_t gMissionCount;
extern int32_t gMissionButtonCount;  // the first ones of the list, at most kMaxMissionButtons
extern MenuButton gMenuButtons[kMenuButtonCount];
extern int32_t gSelectedMission;
extern int32_t gLoadingProgress;
extern uint8_t gCreditsShown;
extern uint8_t gSceneStarted, gGlStateSet, gMapStarted;
extern GlyphFont gMenuFont;  // "base/menu/font.fnt" at 12: all menu text
extern Texture gMenuBackTexture, gLoadScreenTexture, gLoadBackTexture, gLoadBarTexture, gMenuFont2Texture;
extern const char* const gCreditsLines[17];

// A level on its way: set while the loading screen runs its stages. A level asked for with the
// console's "load" or "map" is played instead of the selected mission.
extern uint8_t gLoadingLevel;
extern uint8_t gConsoleLevelRequested;
extern char gConsoleLevelName[256];  // "<name>.lvl"

// The console asks for the level <name>.lvl: the menu starts loading it on its next pass.
void RequestConsoleLevel(const char* name);

// Where a credits line starts on a screen of the configured width: the line's middle sits
// 50 units right of the screen's middle, at 11 units a character.
int CreditsLineX(int screenWidth, const char* line);
// The loading bar's fill for a progress count.
int LoadingBarWidth(int progress);
