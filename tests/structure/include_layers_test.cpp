// The source tree's layers: every quoted include names a file of the same folder or of a folder
// on a lower floor, and no files include each other round in a circle. A file and its header
// are one room, as they are one unit of the program. The floors, lowest first, are the table
// below; a new folder gets its floor there, and engine/'s own root holds the shell alone.
// Circles are looked for below game/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Floor {
  const char* folder;  // with its trailing slash; a file takes the longest folder that holds it
  int floor;
};

const std::vector<Floor> kFloors = {
    {"platform/", 0},       {"engine/math/", 1},  {"engine/core/", 2},   {"engine/gl/", 3},
    {"engine/archive/", 4}, {"engine/image/", 5}, {"engine/draw/", 6},   {"engine/media/", 7},
    {"engine/ui/", 8},      {"engine/level/", 9}, {"engine/model/", 10}, {"engine/", 11},
    {"game/", 12},          {"main/", 13},        {"tools/", 13},        {"configurator/", 13},
};
// The only rooms at engine/'s root.
const std::set<std::string> kEngineRoot = {"engine/shell"};

// One room per file stem: "engine/level/trace" for trace.h and trace.cpp.
struct Tree {
  std::map<std::string, std::set<std::string>> arrows;  // room -> rooms it includes
};

std::string Stem(const std::string& path) { return path.substr(0, path.find_last_of('.')); }

Tree ReadTree(const fs::path& top, const std::vector<Floor>& floors) {
  Tree tree;
  for (const Floor& f : floors) {
    const fs::path folder = top / f.folder;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string rel = fs::relative(entry.path(), top).generic_string();
      // A file below a folder of its own floor is read with that folder, not again with its parent.
      const Floor* owner = nullptr;
      for (const Floor& g : floors)
        if (rel.rfind(g.folder, 0) == 0 && (!owner || std::string(g.folder).size() > std::string(owner->folder).size()))
          owner = &g;
      if (owner != &f) continue;
      const std::string room = Stem(rel);
      tree.arrows[room];
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) continue;
        const size_t word = line.find("include", hash);
        const size_t open = line.find('"', hash);
        if (word == std::string::npos || open == std::string::npos || open < word) continue;
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string target = line.substr(open + 1, close - open - 1);
        if (!fs::is_regular_file(top / target)) continue;  // a system or relative include
        const std::string to = Stem(target);
        if (to != room) tree.arrows[room].insert(to);
      }
    }
  }
  return tree;
}

int FloorOf(const std::string& room, const std::vector<Floor>& floors) {
  int best = -1;
  size_t length = 0;
  for (const Floor& f : floors) {
    const std::string folder = f.folder;
    if (room.rfind(folder, 0) == 0 && folder.size() > length) {
      best = f.floor;
      length = folder.size();
    }
  }
  return best;
}

// Every include that runs up to a higher floor, as "a includes b".
std::vector<std::string> ArrowsUp(const Tree& tree, const std::vector<Floor>& floors) {
  std::vector<std::string> found;
  for (const auto& [room, targets] : tree.arrows)
    for (const std::string& to : targets)
      if (FloorOf(to, floors) > FloorOf(room, floors)) found.push_back(room + " includes " + to);
  return found;
}

// Every circle of rooms (a strongly connected set of two or more), as its rooms.
std::vector<std::vector<std::string>> Circles(const Tree& tree) {
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> circles;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& room) {
    index[room] = low[room] = counter++;
    stack.push_back(room);
    onStack.insert(room);
    const auto it = tree.arrows.find(room);
    if (it != tree.arrows.end()) {
      for (const std::string& to : it->second) {
        if (!index.count(to)) {
          visit(to);
          low[room] = std::min(low[room], low[to]);
        } else if (onStack.count(to)) {
          low[room] = std::min(low[room], index[to]);
        }
      }
    }
    if (low[room] == index[room]) {
      std::vector<std::string> part;
      std::string top;
      do {
        top = stack.back();
        stack.pop_back();
        onStack.erase(top);
        part.push_back(top);
      } while (top != room);
      if (part.size() > 1) circles.push_back(part);
    }
  };
  for (const auto& entry : tree.arrows)
    if (!index.count(entry.first)) visit(entry.first);
  return circles;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  return text;
}

fs::path SourceDir() {
  const char* dir = std::getenv("BRIVAN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

TEST(IncludeLayers, NoIncludeRunsUpAndNoFilesCircle) {
  const fs::path top = SourceDir();
  ASSERT_TRUE(fs::is_directory(top / "engine")) << "BRIVAN_SOURCE_DIR is not the source tree";
  const Tree tree = ReadTree(top, kFloors);
  ASSERT_GT(tree.arrows.size(), 100u);
  EXPECT_TRUE(ArrowsUp(tree, kFloors).empty()) << "includes that run up a floor:\n" << Join(ArrowsUp(tree, kFloors));
  for (const auto& circle : Circles(tree)) {
    // The game's own files still use each other round (the mission, the scene and the
    // entities); the platform and the engine do not.
    const bool inGame = circle.front().rfind("game/", 0) == 0;
    if (!inGame) ADD_FAILURE() << "files that include each other round:\n" << Join(circle);
  }
  for (const auto& entry : tree.arrows) {
    const std::string& room = entry.first;
    const bool atEngineRoot = room.rfind("engine/", 0) == 0 && room.find('/', 7) == std::string::npos;
    if (atEngineRoot) {
      EXPECT_TRUE(kEngineRoot.count(room)) << room << " sits at engine/'s root: give it a subject folder";
    }
  }
}

// The check itself, on a small tree that has each fault once.
TEST(IncludeLayers, FindsAnIncludeUpAndACircle) {
  const fs::path top = fs::temp_directory_path() / ("brivan-layers-" + std::to_string(::getpid()));
  fs::remove_all(top);
  const auto write = [&](const std::string& path, const std::string& text) {
    fs::create_directories((top / path).parent_path());
    std::ofstream(top / path) << text;
  };
  write("low/a.h", "#pragma once\n#include \"high/b.h\"\n");  // runs up
  write("low/a.cpp", "#include \"low/a.h\"\n#include <vector>\n");
  write("high/b.h", "#pragma once\n");
  write("high/c.cpp", "#include \"high/d.h\"\n");  // c and d include each other
  write("high/c.h", "#pragma once\n");
  write("high/d.h", "#pragma once\n  #  include \"high/c.h\"\n");
  const std::vector<Floor> floors = {{"low/", 0}, {"high/", 1}};
  const Tree tree = ReadTree(top, floors);
  EXPECT_EQ(ArrowsUp(tree, floors), std::vector<std::string>{"low/a includes high/b"});
  const auto circles = Circles(tree);
  ASSERT_EQ(circles.size(), 1u);
  std::vector<std::string> rooms = circles[0];
  std::sort(rooms.begin(), rooms.end());
  EXPECT_EQ(rooms, (std::vector<std::string>{"high/c", "high/d"}));
  fs::remove_all(top);
}

}  // namespace
