#pragma once
// Material images for the demo levels, computed from tileable value noise: every image is a
// square RGB picture, bottom row first (the order the image writers take), that repeats
// seamlessly on both axes. The same size always gives the same bytes.
#include <cstdint>
#include <vector>

namespace materials {

using Rgb = std::vector<uint8_t>;

// Stone blocks in courses with light mortar between them.
Rgb MakeStoneBlocks(int size);
// Worn metal plates: brushed streaks, dark seams, rivets at the corners and rust patches.
Rgb MakeMetalPlates(int size);
// Wooden boards with grain, knots and dark gaps between the boards.
Rgb MakeWoodBoards(int size);
// Floor tiles in two glazes with grout lines.
Rgb MakeFloorTiles(int size);
// Rough plaster: a warm off-white with blotches and fine grain.
Rgb MakePlaster(int size);
// Water: deep blue with crossing ripples and light glints.
Rgb MakeWater(int size);
// Lava: a dark crust broken by glowing orange cracks.
Rgb MakeLava(int size);
// A light panel: a bright pale face in a metal frame.
Rgb MakeLightPanel(int size);
// A detail image: mid grey (the neutral value of the doubled detail blend) with fine grain.
Rgb MakeDetailGrain(int size);
// The sky box: face 0 back, 1 front, 2 bottom, 3 top, 4 left, 5 right. Side faces fade from
// a pale horizon to blue with clouds; the top is clouds on blue; the bottom is dark ground.
Rgb MakeSkyFace(int size, int face);
// The gork's skin: a green hide with scales and darker patches.
Rgb MakeGorkSkin(int size);
// The gork's face: the skin with two glowing eyes and a dark mouth, laid out so that the
// head's front faces take the middle of the image.
Rgb MakeGorkFace(int size);

}  // namespace materials
