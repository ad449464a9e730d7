#pragma once
// The game's console commands: "load" and "map" ask the menu for a level, "timefactor" sets
// the game's speed. Registered with the console when the game's operations start.
void RegisterGameCommands();
