#pragma once
// A game folder whose level names its surfaces the way real levels do, with the scripts and
// images beside it: a sky shader known only by its block ("surfaceparm sky" on a name without
// "sky" in a folder of its own), a wall inside a fog volume whose block holds fog settings
// alone, an animated surface ("animMap"), a reflection overlay over a later stage's picture,
// and a block that names no image (its name's own image lies in the archive). The scripts
// carry comments, CRLF line ends, compiler keywords and keywords in any letter case.
#include <array>
#include <cstdint>
#include <string>

#include "tools/lib/lvl_writer.h"

namespace lvl {

using ScriptedColour = std::array<uint8_t, 3>;

// The one colour of each image the folder holds.
constexpr ScriptedColour kScriptedNotFound = {255, 0, 255};  // base/textures/notfound
constexpr ScriptedColour kScriptedSky = {20, 40, 220};       // the six sky box images
constexpr ScriptedColour kScriptedStone = {30, 160, 30};     // west wall, inside the fog
constexpr ScriptedColour kScriptedFrame = {200, 60, 40};     // north wall: the first frame
constexpr ScriptedColour kScriptedMetal = {60, 60, 160};     // south wall, under the overlay
constexpr ScriptedColour kScriptedOwn = {20, 180, 180};      // ceiling: its name's own image
constexpr ScriptedColour kScriptedFloor = {120, 120, 120};   // floor

// The room: 1024 x 1024 x 512 map units from the origin, its middle at (512, 512, 256); the
// east wall is the sky. Shaders in this order: tropicalsky, stone, anim, shiny, noimage,
// floor, fog (the fog volume's own brush, drawn by no face); one effect, the fog.
LvlContents BuildScriptedLevel();
// Writes base/missions/scripted.lvl and everything it names below folder/base. True when all
// was written.
bool WriteScriptedLevelFolder(const std::string& folder);

}  // namespace lvl
