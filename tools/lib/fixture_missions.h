#pragma once
// The plain missions that tests load as fixtures: the standard test level (lvl_writer.h) as
// "base/missions/test.lvl" with its one-colour and checkered 64 x 64 images and sky box,
// the pillar grid BuildLargeLevel(2000) as "base/missions/hall.lvl" and the fogged
// DemoHallMission() as "hall.cnt". Written over a demo tree, they replace its missions with
// levels whose every position and colour the tests know.
#include <string>

namespace lvl {

bool WriteFixtureMissions(const std::string& base);

}  // namespace lvl
