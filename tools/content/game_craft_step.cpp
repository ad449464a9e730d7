// The crafts' content: the drakir craft, its missile, the explosion frames and the edit box.
#include <string>

#include "tools/content/content_step.h"
#include "tools/lib/craft_content.h"

static ContentStep step("crafts", 85, [](const std::string& base) { return tools::WriteCraftContent(base); });
