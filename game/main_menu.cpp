// Until the menu's widgets, scene and loading stages are in, a menu frame is a cleared
// screen: the loop, the clocks and the buffer swaps run as they will with the full menu.
#include "game/main_menu.h"

#include <GL/gl.h>

#include "engine/input.h"
#include "engine/shell.h"
#include "game/scene.h"

MainMenu gMainMenu;

char gMissionNames[kMaxMissionNames][128];
int32_t gMissionCount = 0;
MenuButton gMenuButtons[kMenuButtonCount];
int32_t gSelectedMission = 0;
int32_t gLoadingProgress = 0;
uint8_t gCreditsShown = 0;
uint8_t gSceneStarted = 0, gGlStateSet = 0, gMapStarted = 0;
GlyphFont gMenuFont;
Texture gMenuBackTexture, gLoadScreenTexture, gLoadBackTexture, gLoadBarTexture, gMenuFont2Texture;
const char* const gCreditsLines[17] = {};

void MainMenu::InitMainMenu() {}

void MainMenu::RunMenuFrame() { UpdateMainMenu(); }

void MainMenu::UpdateMainMenu() {
  if (gInput) gInput->UpdateInput();  // held keys for the menu and the console's Enter
}

void MainMenu::DrawMainMenu() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void MainMenu::EndMenuFrame(uint32_t frameTime) {
  gMenuClock += static_cast<float>(frameTime);
  platform::SwapBuffers(gDeviceContext);
}

bool MainMenu::StartInput() {
  if (!gInput) return false;
  return gInput->InitInput(gMainWindow, gInstance, 0);
}

void MainMenu::DeleteInputManager() {
  delete gInput;
  gInput = nullptr;
}
