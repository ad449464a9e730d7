// Loading a mission again and again under a real GL context: every load replaces the one
// before it, so the entities, the live texture names and the memory stay those of one load.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/level/spawners.h"
#include "tests/gameworld/gameworld_support.h"
#include "tests/support/gl_test_context.h"

namespace {

struct Census {
  int coins, fires, smokes, bots, starts, entities, liveTextures;
  bool operator==(const Census& o) const {
    return coins == o.coins && fires == o.fires && smokes == o.smokes && bots == o.bots && starts == o.starts &&
           entities == o.entities && liveTextures == o.liveTextures;
  }
};

std::ostream& operator<<(std::ostream& out, const Census& c) {
  return out << c.coins << " coins, " << c.fires << " fires, " << c.smokes << " smokes, " << c.bots << " bots, "
             << c.starts << " starts, " << c.entities << " entities, " << c.liveTextures << " live textures";
}

// Names GL has handed out so far that still name a texture.
int CountLiveTextures() {
  GLuint probe = 0;
  glGenTextures(1, &probe);
  int live = 0;
  for (GLuint name = 1; name < probe; ++name) live += glIsTexture(name) ? 1 : 0;
  glDeleteTextures(1, &probe);
  return live;
}

Census TakeCensus() {
  return {gCoinCount,         gFireCount,
          gSmokeCount,        gBotTestCount,
          gStartPointCount,   gMission.levelMap->entityList ? gMission.levelMap->entityList->GetEntityCount() : -1,
          CountLiveTextures()};
}

long ResidentKb() {
  long pages = 0, resident = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<GLuint> LevelTextureNames(const LevelMap& map) {
  std::vector<GLuint> names;
  for (int i = 0; i < map.shaderCount; ++i) names.push_back(map.shaderTextures[i].glName);
  for (int i = 0; i < map.lightmapCount; ++i) names.push_back(map.lightmapTextures[i].glName);
  for (const Texture& sky : map.skyTextures) names.push_back(sky.glName);
  return names;
}

TEST(MissionReload, FiftyLoadsLeaveWhatOneLoadLeaves) {
  GlTestContext gl;
  ASSERT_TRUE(gl.ok()) << gl.error();
  GameWorldFolder folder;
  ASSERT_TRUE(folder.ok());
  const char* build = getenv("BRIVAN_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  ASSERT_EQ(system((std::string(build) + "/brivan_content . > /dev/null").c_str()), 0);
  ResetMission();
  ResetSpawnerTables();
  gMenuRun = 1;

  ASSERT_TRUE(gMission.LoadMission("test.lvl"));
  const Census once = TakeCensus();
  ASSERT_GT(once.coins, 0);
  ASSERT_GT(once.fires, 0);
  ASSERT_GT(once.liveTextures, 0);
  const std::vector<GLuint> firstNames = LevelTextureNames(*gMission.levelMap);

  long residentAfterWarmUp = 0;
  for (int load = 2; load <= 50; ++load) {
    ASSERT_TRUE(gMission.LoadMission("test.lvl"));
    ASSERT_EQ(TakeCensus(), once) << "after load " << load;
    if (load == 2) {
      for (GLuint name : firstNames) EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " of the first load";
    }
    if (load == 10) residentAfterWarmUp = ResidentKb();
  }
  const long grownKb = ResidentKb() - residentAfterWarmUp;
  printf("resident memory after 10 loads %ld KB, after 50 loads %+ld KB\n", residentAfterWarmUp, grownKb);
  // One load's textures are about 0.5 MB: forty kept loads would be 20 MB. Under
  // AddressSanitizer freed memory waits in its quarantine, so there the figure says nothing.
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(grownKb, 4 * 1024);
#endif
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ResetMission();
  ResetSpawnerTables();
  EXPECT_EQ(CountLiveTextures(), 0);
}

}  // namespace
