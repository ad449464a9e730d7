// The demo models: the gork character and the coin.
#include <filesystem>
#include <string>

#include "tools/content/content_step.h"
#include "tools/lib/gork_model.h"
#include "tools/lib/md3_writer.h"

// Registers at rank 60, after the levels (50) and before the game world (70); errors from
// create_directories are ignored, so only the writers' results decide success.
static ContentStep step("models", 60, [](const std::string& base) {
  const std::string gork = base + "/models/gork";
  const std::string items = base + "/models/items";
  std::error_code error;
  std::filesystem::create_directories(gork, error);
  std::filesystem::create_directories(items, error);
  return tools::WriteGork(gork, "gork") && tools::WriteCoin(items, "coins");
});
