// The mission: its settings file, its level map and the fog the file asks for.
#define GL_GLEXT_PROTOTYPES
#include "game/mission.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <string>

#include "engine/core/base_names.h"
#include "engine/core/errors.h"
#include "engine/core/settings.h"
#include "engine/core/utils.h"
#include "engine/gl/gl_state.h"
#include "engine/level/level_map.h"
#include "game/camera.h"
#include "platform/files.h"

Mission gMission;

namespace {

// Paths are built in buffers of this size; a name that does not fit is refused rather than cut.
constexpr size_t kPathSize = 256;

// The NV fog-distance parameters: eye-radial distance instead of the plane distance.
constexpr GLenum kFogDistanceModeNv = 0x855A;
constexpr GLint kEyeRadialNv = 0x855C;

// Formats into a 256-byte path buffer; false when the result would not fit.
bool FormatPath(char (&path)[kPathSize], const char* format, const char* name) {
  const int written = snprintf(path, sizeof path, format, name);
  return written >= 0 && static_cast<size_t>(written) < sizeof path;
}

// The file's own name in a path: what follows its last slash or backslash.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '/' || *c == '\\') name = c + 1;
  }
  return name;
}

// The keys after "level", each read where the previous read stopped. A key that does not
// match stops that read at the first differing character, and the later reads start there.
// String values are single words; the reads take at most 63 characters into the 64-byte fields.
void ReadMissionSettings(FILE* file, Mission& mission) {
  static_assert(sizeof(mission.music) == 64, "the music field holds 63 characters and the terminator");
  int enemycount = 0;
  int fog = 0;
  float density = 0.0f;
  float colour[3] = {0.0f, 0.0f, 0.0f};
  // Each result is only looked at to know what was stored; a failed read stores nothing.
  (void)fscanf(file, "music: %63s\n", mission.music);
  if (fscanf(file, "enemycount: %d\n", &enemycount) == 1) mission.enemycount = enemycount;
  // Read as a whole int, kept as the one-byte flag: any nonzero value means fog.
  if (fscanf(file, "fog: %d\n", &fog) == 1) mission.fog = fog != 0 ? 1 : 0;
  if (fscanf(file, "fogdensity: %f\n", &density) == 1) mission.fogDensity = density;
  const int colours = fscanf(file, "fogcolor: %f %f %f\n", &colour[0], &colour[1], &colour[2]);
  if (colours >= 1) mission.fogColour.x = colour[0];
  if (colours >= 2) mission.fogColour.y = colour[1];
  if (colours >= 3) mission.fogColour.z = colour[2];
}

// The NV fog-distance extension of the driver in use.
bool HasFogDistanceExtension() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions != nullptr && strstr(extensions, "GL_NV_fog_distance") != nullptr;
}

}  // namespace

// A level map being read on its own thread, and the file it reads.
struct Mission::LevelReadAhead {
  std::string file;
  std::future<std::unique_ptr<LevelMap>> map;
};

bool LevelNameStaysInsideBase(const char* name) {
  return name != nullptr && !IsAbsoluteName(name) && StaysInsideBase(std::string("missions/") + name);
}

namespace {

// The reason a level name is not looked for.
constexpr char kReachesOut[] = "the name reaches out of base/";

// The level file LoadMission(name) loads, as it builds the name; false when it loads none (the
// menu-less form without its mission file, or a name that cannot be a path). Nothing is shown.
bool MissionLevelPath(const Mission& mission, const char* name, char (&path)[kPathSize]) {
  if (name == nullptr) name = "";
  if (!gMenuRun) {
    char missionPath[kPathSize];
    FILE* file = FormatPath(missionPath, "base/missions/%s.cnt", name) ? platform::OpenFile(missionPath, "r") : nullptr;
    if (file == nullptr) return false;
    char level[sizeof mission.level];
    memcpy(level, mission.level, sizeof level);
    (void)fscanf(file, "level: %63s\n", level);
    fclose(file);
    return LevelNameStaysInsideBase(level) && FormatPath(path, "base/missions/%s.lvl", level);
  }
  return LevelNameStaysInsideBase(name) && FormatPath(path, "base/missions/%s", name);
}

// The map read ahead for path, its read done; null when none was read for that file (a read of
// another file is waited for and dropped).
std::unique_ptr<LevelMap> TakeLevelReadAhead(std::unique_ptr<Mission::LevelReadAhead>& ahead, const char* path) {
  if (!ahead) return nullptr;
  std::unique_ptr<LevelMap> map = ahead->map.get();
  const bool same = ahead->file == path;
  ahead.reset();
  return same ? std::move(map) : nullptr;
}

}  // namespace

Mission::Mission() = default;

Mission::~Mission() {
  if (levelMap != nullptr) delete levelMap;
  levelMap = nullptr;
}

void Mission::ReadLevelAhead(const char* name) {
  levelReadAhead.reset();  // an earlier read that nobody took is waited for and dropped
  char path[kPathSize];
  if (!MissionLevelPath(*this, name, path)) return;
  auto ahead = std::make_unique<LevelReadAhead>();
  ahead->file = path;
  ahead->map = std::async(std::launch::async, [file = ahead->file] {
    auto map = std::make_unique<LevelMap>();
    map->ReadLevel(file.c_str());
    return map;
  });
  levelReadAhead = std::move(ahead);
}

// Only one level is held: a new map replaces (and frees) the one before it.
static void ReplaceLevelMap(Mission& mission) {
  delete mission.levelMap;
  mission.levelMap = nullptr;
  mission.levelMap = new LevelMap();
}

// Loads the level file at path into the mission's map and remembers why it failed, if it did.
static void LoadMissionLevel(Mission& mission, const char* path) {
  snprintf(mission.levelFile, sizeof mission.levelFile, "%s", path);
  if (std::unique_ptr<LevelMap> ahead = TakeLevelReadAhead(mission.levelReadAhead, path)) {
    delete mission.levelMap;
    mission.levelMap = ahead.release();
  }
  if (!mission.levelMap->LoadLevel(path)) {
    snprintf(mission.levelError, sizeof mission.levelError, "%s", mission.levelMap->GetLoadError());
    mission.levelErrorShown = mission.levelMap->LoadErrorShown();
  }
}

bool Mission::LoadMission(const char* name) {
  if (name == nullptr) name = "";
  char path[kPathSize];
  levelFile[0] = '\0';
  levelError[0] = '\0';
  levelErrorShown = false;
  missionFileMissing = false;

  if (!gMenuRun) {
    FILE* file = FormatPath(path, "base/missions/%s.cnt", name) ? platform::OpenFile(path, "r") : nullptr;
    if (file == nullptr) {
      ShowErrorBox("Mission file not found!", "Error");
      missionFileMissing = true;
      levelReadAhead.reset();
      return false;
    }
    ReplaceLevelMap(*this);
    // Without a level line the level keeps its earlier name (empty for a fresh mission).
    (void)fscanf(file, "level: %63s\n", level);
    char levelPath[kPathSize];
    if (!LevelNameStaysInsideBase(level)) {
      // Refused as a missing level is: the level start shows why and the mission is not played.
      snprintf(levelFile, sizeof levelFile, "base/missions/%s.lvl", level);
      snprintf(levelError, sizeof levelError, "%s", kReachesOut);
    } else if (FormatPath(levelPath, "base/missions/%s.lvl", level)) {
      LoadMissionLevel(*this, levelPath);
    }
    ReadMissionSettings(file, *this);
    fclose(file);
    levelReadAhead.reset();  // a read of a file this mission does not load
    return true;
  }

  // Menu form: name is a level file name with its extension, below base/missions; the mission
  // file beside it has the same file name up to its first dot, with ".cnt". The console passes
  // typed names here, so a name that leads out of base/ is refused like one too long for the
  // path.
  const bool inside = LevelNameStaysInsideBase(name);
  const bool nameFits = inside && FormatPath(path, "base/missions/%s", name);
  if (nameFits) {
    char missionPath[kPathSize];
    // The dot is looked for in the file's own name: a folder on the way may hold one too.
    const size_t folderLength = strlen(path) - strlen(FileNamePart(path));
    memcpy(missionPath, path, folderLength);
    StripExtension(path + folderLength, missionPath + folderLength, sizeof missionPath - folderLength);
    const size_t length = strlen(missionPath);
    if (length + 4 < sizeof missionPath) {
      memcpy(missionPath + length, ".cnt", 5);
      if (FILE* file = platform::OpenFile(missionPath, "r")) {
        ReadMissionSettings(file, *this);
        fclose(file);
      }
    }
  }
  ReplaceLevelMap(*this);
  if (nameFits) {
    LoadMissionLevel(*this, path);
  } else {
    snprintf(levelFile, sizeof levelFile, "base/missions/%s", name);
    snprintf(levelError, sizeof levelError, "%s", !inside ? kReachesOut : "the name is too long for a path");
  }
  levelReadAhead.reset();
  return true;
}

void Mission::DrawMission() {
  const Vec3 p = gCamera.GetCameraPosition();
  if (fog) {
    SetGlCap(GlCap::Fog, true);
    const GLfloat colour[4] = {fogColour.x, fogColour.y, fogColour.z, 1.0f};
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_DENSITY, fogDensity / 1000.0f);
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 500.0f);
    // Radial eye distance where the driver has it; elsewhere the parameter is an error, so
    // it is not sent.
    static const bool fogDistance = HasFogDistanceExtension();
    if (fogDistance) glFogf(kFogDistanceModeNv, static_cast<GLfloat>(kEyeRadialNv));
  }
  SetGlCap(GlCap::Light0, false);
  SetGlCap(GlCap::Lighting, false);
  glPushMatrix();
  if (levelMap != nullptr) levelMap->RenderLevel(p, fog);
  glPopMatrix();
  SetGlCap(GlCap::Light0, true);
  SetGlCap(GlCap::Lighting, true);
  for (int unit : {2, 1, 0}) SetGlTextureUnit(unit, false);
}

void Mission::UnloadMissionLevel() {
  if (levelMap != nullptr) levelMap->UnloadLevel();
}

TraceResult TraceMapByValue(Vec3 start, Vec3 end) {
  if (gMission.levelMap != nullptr) return gMission.levelMap->TraceRay(start, end);
  // No level: the sweep meets nothing and ends where it was aimed.
  TraceResult miss;
  miss.fraction = 1.0f;
  miss.end = end;
  gTraceResult = miss;
  return miss;
}
