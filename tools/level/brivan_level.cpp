// brivan_level: what the engine makes of a level file, for people who bring their own.
//
//   brivan_level FILE.lvl [--base DIR] [--drop X Y Z]... [--drop-starts]
//
// Loads the level as the game does (without textures or a window) and prints, one per line:
// whether it loaded (or the loader's reason), its counts, with --base DIR (a folder holding
// base/) where each shader's and effect's texture comes from, and for each drop point (map
// coordinates, z up) and start point where the player's box lands when dropped straight down.
// --help prints the usage. Exit status: 0 loaded (or --help), 1 refused, 2 bad arguments.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/archive/pk3.h"
#include "engine/core/utils.h"
#include "engine/image/texture_lookup.h"
#include "engine/level/level_map.h"
#include "engine/level/shader_scripts.h"
#include "engine/level/spawners.h"
#include "engine/level/trace.h"
#include "engine/math/vec3.h"
#include "game/camera.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr float kMaxDrop = 10000.0f;

struct Options {
  std::string level;
  std::string base;         // empty: no texture report
  std::vector<Vec3> drops;  // map axes
  bool dropStarts = false;
  bool help = false;
};

constexpr char kUsage[] = "usage: %s FILE.lvl [--base DIR] [--drop X Y Z]... [--drop-starts]\n";

bool ReadNumber(const char* text, float& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtof(text, &end);
  return end != text && *end == '\0' && errno == 0 && std::isfinite(value);
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      options.help = true;
      return true;
    }
    if (arg == "--base") {
      if (i + 1 >= argc) return error = "--base needs a folder", false;
      options.base = argv[++i];
    } else if (arg == "--drop") {
      Vec3 p(0, 0, 0);
      if (i + 3 >= argc || !ReadNumber(argv[i + 1], p.x) || !ReadNumber(argv[i + 2], p.y) ||
          !ReadNumber(argv[i + 3], p.z)) {
        return error = "--drop needs three numbers", false;
      }
      options.drops.push_back(p);
      i += 3;
    } else if (arg == "--drop-starts") {
      options.dropStarts = true;
    } else if (!arg.empty() && arg[0] != '-' && options.level.empty()) {
      options.level = arg;
    } else {
      return error = "unknown argument: " + arg, false;
    }
  }
  if (options.level.empty()) return error = "no level file given", false;
  return true;
}

// The vertex count as the file states it, before the patches add theirs.
long CountFileVertices(const std::string& path) {
  FILE* file = platform::OpenFile(path.c_str(), "rb");
  if (!file) return 0;
  uint8_t header[kLvlHeaderBytes];
  const bool read = fread(header, 1, sizeof header, file) == sizeof header;
  fclose(file);
  if (!read) return 0;
  LumpEntry lump;
  memcpy(&lump, header + sizeof(LvlHeader) + kLumpVertices * sizeof(LumpEntry), sizeof lump);
  return lump.length / static_cast<long>(sizeof(MapVertex));
}

void PrintCounts(const LevelMap& map, long fileVertices) {
  std::printf("faces: %d\n", map.faceCount);
  std::printf("vertices: %ld\n", fileVertices);
  std::printf("patches: %d\n", map.patchCount);
  std::printf("shaders: %d\n", map.shaderCount);
  std::printf("lightmaps: %d\n", map.lightmapCount);
  std::printf("effects: %d\n", map.effectCount);
  std::printf("brushes: %d\n", map.brushCount);
  std::printf("entities: %d\n", map.entityList ? map.entityList->GetEntityCount() : 0);
  std::printf("starts: %d\n", gStartPointCount);
}

const char* SourceWord(TextureSourceKind kind) {
  switch (kind) {
    case TextureSourceKind::kFile: return "file";
    case TextureSourceKind::kArchive: return "archive";
    case TextureSourceKind::kScript: return "script";
    case TextureSourceKind::kNotFound: break;
  }
  return "not found";
}

// Which shader and effect textures the game draws: those of the faces the leaves hold (the
// faces of brush entities are in none), except faces left to the sky box, drawn untextured
// (fog) or never drawn (mirrors); a face in an effect with an image shows the effect's texture
// instead of its shader's.
void FindDrawnTextures(const LevelMap& map, std::vector<bool>& shaders, std::vector<bool>& effects) {
  shaders.assign(static_cast<size_t>(map.shaderCount), false);
  effects.assign(static_cast<size_t>(map.effectCount), false);
  for (const int32_t faceIndex : map.leafFaces) {
    const MapFace& face = map.faces[faceIndex];
    const int shader = face.shaderIndex;
    if (map.skyFlags[shader] || map.fogFlags[shader] || map.mirrorFlags[shader]) continue;
    if (map.FaceShowsEffectTexture(face)) {
      effects[face.effectIndex] = true;
    } else {
      shaders[shader] = true;
    }
  }
}

struct TextureTotals {
  int resolved = 0;
  int missing = 0;
};

// One texture line; a texture no face draws is marked so and left out of the totals.
void PrintTexture(const std::string& label, const TextureSource& source, const char* how, bool drawn,
                  TextureTotals& totals) {
  const char* notDrawn = drawn ? "" : ", not drawn";
  if (source.kind == TextureSourceKind::kNotFound) {
    std::printf("texture %s: not found%s\n", label.c_str(), notDrawn);
    if (drawn) ++totals.missing;
    return;
  }
  std::printf("texture %s: %s %s%s\n", label.c_str(), how, source.where.c_str(), notDrawn);
  if (drawn) ++totals.resolved;
}

// Each shader's and effect's texture as the load looks it up: by the very name the load hands
// LoadTexture, through the same chain. A shader whose texture is its script block's picture
// is reported as a script image.
void PrintTextures(const LevelMap& map) {
  std::vector<bool> drawnShaders, drawnEffects;
  FindDrawnTextures(map, drawnShaders, drawnEffects);
  TextureTotals totals;
  for (int i = 0; i < map.shaderCount; ++i) {
    const TextureSource source = FindTextureSource(map.ShaderTextureName(i).c_str());
    const char* how = map.ShaderShowsScriptPicture(i) ? "script" : SourceWord(source.kind);
    PrintTexture(RecordName(map.shaderRecords[i].name).text, source, how, drawnShaders[i], totals);
  }
  for (int i = 0; i < map.effectCount; ++i) {
    const TextureSource source = FindTextureSource(map.EffectTextureName(i).c_str());
    const std::string label = std::string(RecordName(map.effectRecords[i].name).text) + " (effect)";
    PrintTexture(label, source, SourceWord(source.kind), drawnEffects[i], totals);
  }
  std::printf("textures: %d resolved, %d not found\n", totals.resolved, totals.missing);
}

// Drops the player's box from a map point and says where it stops and on what: a sweep
// without the patches that stops at the same place met a brush.
void PrintDrop(LevelMap& map, Vec3 from) {
  const Vec3 start = MapToGlAxes(from);
  const Vec3 end(start.x, start.y - kMaxDrop, start.z);
  const TraceResult hit = map.TraceBox(start, end, gPlayerBoxMins, gPlayerBoxMaxs);
  const char* what = "nothing";
  if (hit.fraction < 1.0f) {
    PatchCollision patches;
    std::swap(patches, map.tracer.patchCollision);
    const TraceResult brushOnly = map.TraceBox(start, end, gPlayerBoxMins, gPlayerBoxMaxs);
    std::swap(patches, map.tracer.patchCollision);
    what = brushOnly.fraction == hit.fraction ? "brush" : "patch";
  }
  const float landed = hit.end.y;  // GL y is map z
  std::printf("drop %g %g %g: lands at %.2f, fell %.2f, on %s\n", from.x, from.y, from.z, landed, from.z - landed,
              what);
}

// Where the run takes place: the given game folder, or a folder of its own that the load's
// entity dump may write into and that goes away afterwards.
class WorkFolder {
public:
  bool Enter(const std::string& base, std::string& error) {
    std::error_code ec;
    if (!base.empty()) {
      if (!fs::is_directory(fs::path(base) / "base", ec)) return error = base + " holds no base/ folder", false;
      fs::current_path(base, ec);
      if (ec) return error = "cannot enter " + base, false;
      return true;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "brivan_level_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return error = "cannot make a working folder", false;
    scratch_ = pattern;
    fs::create_directories(scratch_ / "base" / "settings", ec);
    fs::current_path(scratch_, ec);
    if (ec) return error = "cannot enter a working folder", false;
    return true;
  }
  ~WorkFolder() {
    if (scratch_.empty()) return;
    std::error_code ec;
    fs::current_path(scratch_.parent_path(), ec);
    fs::remove_all(scratch_, ec);
  }

private:
  fs::path scratch_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "brivan_level: %s\n", error.c_str());
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
  if (options.help) {
    std::printf(kUsage, argv[0]);
    return 0;
  }
  // No message box may wait for a person: the loader's boxes go to standard error.
  setenv("BRIVAN_HEADLESS", "1", 1);
  std::error_code ec;
  const std::string level = fs::absolute(options.level, ec).string();

  WorkFolder folder;
  if (!folder.Enter(options.base, error)) {
    std::fprintf(stderr, "brivan_level: %s\n", error.c_str());
    return 2;
  }
  // The scripts read at start-up were those of wherever the program started.
  gShaderScripts.ClearShaderText();
  if (!options.base.empty()) {
    gShaderScripts.ReadShaderDirectory("base/shaders");
    if (FileExists("base/textures.pk3")) OpenPk3("base/textures.pk3");
  }

  ResetSpawnerTables();
  auto map = std::make_unique<LevelMap>();
  if (!map->LoadLevel(level.c_str(), LevelLoadMode::DataOnly)) {
    std::printf("loaded: no: %s\n", map->GetLoadError());
    return 1;
  }
  std::printf("loaded: yes\n");
  PrintCounts(*map, CountFileVertices(level));
  if (!options.base.empty()) PrintTextures(*map);
  for (const Vec3& drop : options.drops) PrintDrop(*map, drop);
  if (options.dropStarts) {
    for (int i = 0; i < gStartPointCount; ++i) PrintDrop(*map, gStartPoints[i]);
  }
  if (gPk3Archive) ClosePk3();
  return 0;
}
