#pragma once
// The load of a level file into a LevelData, in two halves. The first reads the file once,
// checks every count and index on its bytes and only then fills the data, converts it to GL
// axes and tessellates the patches: it needs no GL and touches nothing but the level and the
// record of its load, so it may run on a thread of its own. The second runs where GL and the
// engine's shared tables are: it reports a file that failed, writes the log lines, dumps and
// parses the entity text, runs the spawners, sets up the shaders' flags and loads their
// textures, uploads the lightmaps and looks up the effects. A file that fails a check leaves
// the level empty and has no other effect.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "engine/level/patch.h"

// How much of a level LoadLevel brings in. DataOnly reads and checks everything, runs the
// spawners and tessellates the patches but loads no texture and uploads no lightmap, so it
// needs no GL context (tools, benchmarks and tests without a display).
enum class LevelLoadMode { Full, DataOnly };

// The record of one level's load: what the first half hands the second, and what the load
// found.
struct LevelLoad {
  enum class Failure { kNone, kMissing, kTooLarge, kRefused };

  std::string fileName;      // the file the first half read
  bool readPending = false;  // the first half has run and the second has not
  Failure failure = Failure::kNone;
  // The file's bytes, kept for the lightmaps (brightened in place when they are uploaded).
  std::vector<uint8_t> fileBytes;
  size_t lightmapOffset = 0;
  std::vector<char> entityText;  // lump 0 plus a terminator
  int32_t entityLength = 0;
  int32_t fileVertexCount = 0;  // the file's own, before the patches added theirs
  PatchBudget patches;
  // Why the load failed, in words ("" after a load that succeeded).
  char error[256] = "";
  // The failure was shown to the person in its own box (a file that cannot be opened).
  bool errorShown = false;
};

// The first half: empties nothing, so level must be empty (UnloadLevelData). Afterwards
// load.readPending is set and load.failure says whether the file was a level.
void ReadLevelData(LevelData& level, LevelLoad& load, const char* fileName);
// The second half, on the thread that owns GL and the engine's tables. False (with the reason
// in the log and on the console, or in the box of a file that cannot be opened) when the first
// half found no level; the level then stays empty.
bool FinishLevelLoad(LevelData& level, LevelLoad& load, LevelLoadMode mode);
// Releases every array and object of the level, its GL textures included; the counts go back
// to 0 and the patch budget is whole again.
void UnloadLevelData(LevelData& level, LevelLoad& load);
