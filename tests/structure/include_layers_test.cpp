// The source tree's layers: every include that names a file of the project, in whatever form it
// is written, names a file of the same folder or of a folder on a lower floor, and no files
// include each other round in a circle. A file and its header are one room, as they are one unit
// of the program. The floors, lowest first, are the table below; a new folder gets its floor
// there, and engine/'s own root holds the shell alone. Circles are looked for below game/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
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

bool IsSource(const fs::path& file) {
  static const std::set<std::string> kExtensions = {".h",   ".hh", ".hpp", ".hxx", ".inl",
                                                    ".inc", ".c",  ".cc",  ".cpp", ".cxx"};
  return kExtensions.count(file.extension().string()) > 0;
}

// The file of the project an include names, relative to the top, or "" when it names none (a
// system header such as <vector> or <SDL.h>, a missing file, a file outside the tree). The
// compiler looks for "name" beside the including file first and then on the include path, <name>
// on the include path alone; every target has the source root, and only it, on that path.
std::string Resolve(const fs::path& top, const std::string& from, char open, const std::string& name) {
  std::vector<fs::path> places;
  if (open == '"') places.push_back(top / fs::path(from).parent_path() / name);
  places.push_back(top / name);
  for (const fs::path& place : places) {
    if (!fs::is_regular_file(place)) continue;
    const fs::path rel = fs::canonical(place).lexically_relative(fs::canonical(top));
    const bool inside = !rel.empty() && *rel.begin() != "..";
    return inside ? rel.generic_string() : std::string();
  }
  return {};
}

// The lines of a file as the compiler sees them: a line ending in a backslash goes on in the next.
std::vector<std::string> SplicedLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line, joined;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\\') {
      joined += line.substr(0, line.size() - 1);
      continue;
    }
    lines.push_back(joined + line);
    joined.clear();
  }
  if (!joined.empty()) lines.push_back(joined);
  return lines;
}

// Every file of the project that a file includes, in any form: "x/y.h" or <x/y.h>, with spaces
// or none around the hash, with ./ and ../ in the name.
std::vector<std::string> IncludedFiles(const fs::path& top, const std::string& from) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re");
  std::vector<std::string> files;
  for (const std::string& line : SplicedLines(top / from)) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    const bool quoted = m[1].matched;
    const std::string target = Resolve(top, from, quoted ? '"' : '<', quoted ? m[1].str() : m[2].str());
    if (!target.empty()) files.push_back(target);
  }
  return files;
}

Tree ReadTree(const fs::path& top, const std::vector<Floor>& floors) {
  Tree tree;
  for (const Floor& f : floors) {
    const fs::path folder = top / f.folder;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string rel = fs::relative(entry.path(), top).generic_string();
      // A file below a folder of its own floor is read with that folder, not again with its parent.
      const Floor* owner = nullptr;
      for (const Floor& g : floors)
        if (rel.rfind(g.folder, 0) == 0 && (!owner || std::string(g.folder).size() > std::string(owner->folder).size()))
          owner = &g;
      if (owner != &f) continue;
      const std::string room = Stem(rel);
      tree.arrows[room];
      for (const std::string& target : IncludedFiles(top, rel)) {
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

// Every fault of the layers, one line each: an include up a floor, a circle outside the game, a
// room at engine/'s root other than the shell.
std::vector<std::string> Faults(const Tree& tree, const std::vector<Floor>& floors) {
  std::vector<std::string> faults = ArrowsUp(tree, floors);
  for (std::vector<std::string> circle : Circles(tree)) {
    // The game's own files still use each other round (the mission, the scene and the
    // entities); the platform and the engine do not.
    const bool inGame =
        std::all_of(circle.begin(), circle.end(), [](const std::string& room) { return room.rfind("game/", 0) == 0; });
    if (inGame) continue;
    std::sort(circle.begin(), circle.end());
    std::string rooms;
    for (const std::string& room : circle) rooms += (rooms.empty() ? "" : ", ") + room;
    faults.push_back("files that include each other round: " + rooms);
  }
  for (const auto& entry : tree.arrows) {
    const std::string& room = entry.first;
    const bool atEngineRoot = room.rfind("engine/", 0) == 0 && room.find('/', 7) == std::string::npos;
    if (atEngineRoot && !kEngineRoot.count(room)) faults.push_back(room + " sits at engine/'s root");
  }
  return faults;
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
  const std::vector<std::string> faults = Faults(tree, kFloors);
  EXPECT_TRUE(faults.empty()) << "the layers are broken (an include runs up a floor, files circle, or a file "
                                 "sits at engine/'s root that needs a subject folder):\n"
                              << Join(faults);
}

// The check itself, on small trees with the real floors: each form of include is planted once
// where it runs up a floor or closes a circle, and once more where it is fine.
struct Planted {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // path, text
  std::vector<std::string> faults;
};

const std::vector<Planted> kPlanted = {
    // Includes up a floor.
    {"quoted, from the top",
     {{"engine/math/bad.h", "#include \"engine/shell.h\"\n"}},
     {"engine/math/bad includes engine/shell"}},
    {"angle brackets, from the top",
     {{"engine/math/bad.h", "#include <engine/shell.h>\n"}},
     {"engine/math/bad includes engine/shell"}},
    {"no space before the name",
     {{"engine/math/bad.h", "#include<engine/shell.h>\n#include\"engine/ui/console.h\"\n"}},
     {"engine/math/bad includes engine/shell", "engine/math/bad includes engine/ui/console"}},
    {"spaces and tabs around the hash",
     {{"engine/math/bad.h", " \t#  include \t<engine/shell.h>\n\t# include \"engine/ui/console.h\"\n"}},
     {"engine/math/bad includes engine/shell", "engine/math/bad includes engine/ui/console"}},
    {"a directive continued on the next line",
     {{"engine/math/bad.h", "#\\\ninclude \"engine/shell.h\"\n#include \\\n<engine/ui/console.h>\n"}},
     {"engine/math/bad includes engine/shell", "engine/math/bad includes engine/ui/console"}},
    {"../ beside the file",
     {{"engine/math/bad.h", "#include \"../shell.h\"\n"}},
     {"engine/math/bad includes engine/shell"}},
    {"./ then ../ beside the file",
     {{"engine/math/bad.h", "#include \"./../ui/console.h\"\n"}},
     {"engine/math/bad includes engine/ui/console"}},
    {"two folders up into the game",
     {{"engine/core/bad.cpp", "#include \"../../game/mission.h\"\n"}},
     {"engine/core/bad includes game/mission"}},
    {"./ from the top",
     {{"engine/math/bad.h", "#include \"./engine/shell.h\"\n"}},
     {"engine/math/bad includes engine/shell"}},
    {"../ inside a name from the top, angle brackets",
     {{"engine/math/bad.h", "#include <engine/math/../shell.h>\n"}},
     {"engine/math/bad includes engine/shell"}},
    {"the platform into the game, ../ inside a quoted name from the top",
     {{"platform/bad.cpp", "#include \"engine/core/../../game/mission.h\"\n"}},
     {"platform/bad includes game/mission"}},
    {"the platform into the engine, angle brackets",
     {{"platform/bad.h", "#include <engine/core/log.h>\n"}},
     {"platform/bad includes engine/core/log"}},
    {"the platform into the engine, ../ beside the file",
     {{"platform/bad.cpp", "#include \"../engine/shell.h\"\n"}},
     {"platform/bad includes engine/shell"}},
    {"from a header of another extension",
     {{"engine/math/bad.inl", "#include <game/mission.h>\n"}},
     {"engine/math/bad includes game/mission"}},
    // Circles.
    {"a circle of names beside each other",
     {{"engine/core/a.h", "#include \"b.h\"\n"}, {"engine/core/b.h", "#include \"./a.h\"\n"}},
     {"files that include each other round: engine/core/a, engine/core/b"}},
    {"a circle through angle brackets and ../",
     {{"engine/ui/c.h", "#include <engine/ui/d.h>\n"}, {"engine/ui/d.h", "#include \"../ui/c.h\"\n"}},
     {"files that include each other round: engine/ui/c, engine/ui/d"}},
    // A room at engine/'s root.
    {"a file at engine/'s root",
     {{"engine/extra.cpp", "#include <engine/core/log.h>\n"}},
     {"engine/extra sits at engine/'s root"}},
    // Not faults.
    {"system headers and names found nowhere",
     {{"platform/ok.cpp", "#include <vector>\n#include <SDL.h>\n#include <GL/gl.h>\n#include \"nowhere.h\"\n"}},
     {}},
    {"includes down a floor in every form",
     {{"engine/ui/ok.cpp",
       "#include \"console.h\"\n#include \"../math/vec.h\"\n#include <engine/core/log.h>\n"
       "  #  include \"engine/math/vec.h\"\n#include<engine/ui/../core/log.h>\n"}},
     {}},
    {"a file beside the including one is found before the top's",
     {{"engine/math/ok.h", "#include \"engine/shell.h\"\n"}, {"engine/math/engine/shell.h", "#pragma once\n"}},
     {}},
    {"includes in comments",
     {{"engine/math/ok.h", "// #include <engine/shell.h>\n/* #include \"../shell.h\" */\n"}},
     {}},
    {"the game's own circle", {{"game/a.h", "#include \"b.h\"\n"}, {"game/b.h", "#include <game/a.h>\n"}}, {}},
};

TEST(IncludeLayers, FindsEveryFormOfIncludeUpAndEveryCircle) {
  const fs::path top = fs::temp_directory_path() / ("brivan-layers-" + std::to_string(::getpid()));
  for (const Planted& c : kPlanted) {
    SCOPED_TRACE(c.what);
    fs::remove_all(top);
    const auto write = [&](const std::string& path, const std::string& text) {
      fs::create_directories((top / path).parent_path());
      std::ofstream(top / path) << text;
    };
    // The files the cases include, one on each floor they need.
    for (const char* path : {"engine/shell.h", "engine/math/vec.h", "engine/core/log.h", "engine/ui/console.h",
                             "game/mission.h", "platform/window.h"})
      write(path, "#pragma once\n");
    for (const auto& [path, text] : c.files) write(path, text);
    EXPECT_EQ(Faults(ReadTree(top, kFloors), kFloors), c.faults);
  }
  fs::remove_all(top);
}

}  // namespace
