// Level load speed without textures: levels_load_bench [file.lvl]
// Without an argument it builds a large level (about 50,000 faces) in a temporary folder.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/level/level_map.h"
#include "engine/level/spawners.h"
#include "level_test_support.h"
#include "platform/files.h"
#include "tools/lib/lvl_writer.h"

// A relative argument is joined to folder.previous() so that it still names the intended file
// after the work folder is set up. Without an argument, a generated level is written and timed on
// its own, so its build time is not counted in the load times.
int main(int argc, char** argv) {
  leveltest::TempWorkFolder folder;  // the loader writes base/settings/entities.def
  std::string path;
  if (argc > 1) {
    path = argv[1];
    if (!path.empty() && path[0] != '/') path = folder.previous() + "/" + path;
  } else {
    path = folder.path() + "/base/missions/large.lvl";
    const auto start = std::chrono::steady_clock::now();
    const lvl::LvlContents contents = lvl::BuildLargeLevel(50000);
    if (!lvl::SaveLvl(path, contents)) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("built a level of %zu faces, %zu brushes, %zu leaves in %.1f ms\n", contents.faces.size(),
           contents.brushes.size(), contents.leaves.size(), ms);
  }
  std::vector<unsigned char> bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  // The file size in MiB is the basis for throughput: for example, 12 MB loaded in a best time of
  // 40 ms prints 300 MB/s.
  const double megabytes = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);

  // Ten loads are made. best is the fastest single load and the mean is total / runs. Throughput
  // is computed from the best time.
  const int runs = 10;
  double best = 1e30, total = 0;
  LevelMap* last = nullptr;
  for (int run = 0; run < runs; ++run) {
    // LoadLevel runs the spawners, whose tables append and stop at 128, so they are reset before
    // every load to make each run do the same work.
    ResetSpawnerTables();
    LevelMap* map = new LevelMap();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = map->LoadLevel(path.c_str(), LevelLoadMode::DataOnly);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      fprintf(stderr, "%s was refused\n", path.c_str());
      delete map;
      return 1;
    }
    best = ms < best ? ms : best;
    total += ms;
    // The previous map is freed only after the new one has been timed, so the freeing stays out of
    // the measurement and the final map survives for the report. On the first pass last is null
    // and the delete does nothing.
    delete last;
    last = map;
  }
  printf("%s: %.2f MB\n", path.c_str(), megabytes);
  printf("load without textures: best %.2f ms (%.1f MB/s), mean %.2f ms over %d runs\n", best,
         megabytes / (best / 1000.0), total / runs, runs);
  printf("faces %d vertices %d mesh indices %d shaders %d lightmaps %d effects %d patches %d\n", last->faceCount,
         last->vertexCount, last->meshIndexCount, last->shaderCount, last->lightmapCount, last->effectCount,
         last->patchCount);
  // The entity count falls back to 0 when the load made no entity list.
  printf(
      "nodes %d leaves %d leaf faces %d planes %d brushes %d brush sides %d leaf brushes %d clusters %d entities %d\n",
      last->nodeCount, last->leafCount, last->leafFaceCount, last->planeCount, last->brushCount, last->brushSideCount,
      last->leafBrushCount, last->clusterCount, last->entityList ? last->entityList->GetEntityCount() : 0);
  delete last;
  return 0;
}
