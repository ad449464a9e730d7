#pragma once
// The demo's two missions and what their surfaces need.
//
// "test": a low stone hall with a fire on its hearth, a pool, a pacing gork and coins, joined
// by stairs under a curved arch and by a ramp to a taller plastered room with columns, a
// brazier, a wavy patch floor under a skylight, a lava basin and a light panel. "hall": a long
// fogged hall of pillars with six braziers, four gorks and a trail of coins. Both are lit by
// their own lamps, fires and windows with baked lightmaps; both start looking into the level.
#include <string>
#include <vector>

#include "tools/lib/lvl_writer.h"
#include "tools/lib/mission_writer.h"

namespace demo {

lvl::LvlContents BuildTestMissionLevel();
lvl::LvlContents BuildHallMissionLevel();

// The hall's mission file: the menu form, in a light fog.
MissionFileSettings HallMissionSettings();

// The images of every shader the two levels name (materials, detail, sky box), the shader
// script "base/shaders/brivan.shader" that gives them their detail, water and sky settings.
bool WriteMaterialImages(const std::string& base);
// The image names (below base/, without extension) that WriteMaterialImages writes.
std::vector<std::string> MaterialImageNames();

// Shader names, shared by the levels and the images.
extern const char kStoneShader[];
extern const char kMetalShader[];
extern const char kWoodShader[];
extern const char kTilesShader[];
extern const char kPlasterShader[];
extern const char kWaterShader[];
extern const char kLavaShader[];
extern const char kPanelShader[];
extern const char kSkyShader[];

}  // namespace demo
