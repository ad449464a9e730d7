// Placeholder until the HUD lands.
#include "game/hud.h"

Hud gHud;

void Hud::LoadHud() {}
void Hud::DrawFps() {}
void Hud::DrawDebugOverlay() {}
void Hud::DrawRuntimeClock() {}
