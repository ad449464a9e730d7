// The entity list's tokenizer and lookups, and the spawners' tables and defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/level/entity_list.h"
#include "engine/level/spawners.h"

namespace {

// Runs ParseEntities over exactly the string's bytes and checks its result against expectComplete,
// putting the text in any failure message. It returns the same list so a test can parse and then
// read from it.
EntityList& Parse(EntityList& list, const std::string& text, bool expectComplete = true) {
  EXPECT_EQ(list.ParseEntities(static_cast<int>(text.size()), text.data()), expectComplete) << text;
  return list;
}

// Keys match case-sensitively, so "Classname" finds nothing. A missing key reads as "" and,
// through GetEntityFloat, as 0.0f. The global gEntityCount follows the list after a parse, and the
// pair count here is 2 for the one entity's two pairs.
TEST(EntityList, StandardLayoutLookups) {
  EntityList list;
  Parse(list, "{\n\"classname\" \"item_coin\"\n\"origin\" \"1 2 3\"\n}\n");
  EXPECT_EQ(gEntityCount, 1);
  EXPECT_EQ(list.GetPairCount(), 2);
  EXPECT_STREQ(list.GetEntityValue(0, "classname"), "item_coin");
  EXPECT_STREQ(list.GetEntityValue(0, "Classname"), "");
  EXPECT_STREQ(list.GetEntityValue(0, "missing"), "");
  EXPECT_EQ(list.GetEntityFloat(0, "missing"), 0.0f);
  const Vec3 origin = list.GetEntityVector(0, "origin");
  EXPECT_EQ(origin.x, 1.0f);
  EXPECT_EQ(origin.y, 2.0f);
  EXPECT_EQ(origin.z, 3.0f);
  // Out-of-range entities read as missing keys.
  EXPECT_STREQ(list.GetEntityValue(-1, "classname"), "");
  EXPECT_STREQ(list.GetEntityValue(1, "classname"), "");
}

// With a duplicated key, the lookup returns the pair that comes first in the text.
TEST(EntityList, RepeatedKeyGivesTheFirstValue) {
  EntityList list;
  Parse(list, "{\n\"a\" \"1\"\n\"a\" \"2\"\n}\n");
  EXPECT_STREQ(list.GetEntityValue(0, "a"), "1");
}

// An absent key gives kMissingEntityVector, whose x is negative so callers can tell it apart. A
// value with fewer than three numbers fills the rest with zero ("4 5" gives 4, 5, 0). A
// non-numeric value reads as 0.
TEST(EntityList, MissingAndShortVectors) {
  EntityList list;
  Parse(list, "{\n\"two\" \"4 5\"\n\"bad\" \"x\"\n}\n");
  const Vec3 missing = list.GetEntityVector(0, "origin");
  EXPECT_LT(missing.x, 0.0f);
  EXPECT_EQ(missing.x, kMissingEntityVector.x);
  const Vec3 two = list.GetEntityVector(0, "two");
  EXPECT_EQ(two.x, 4.0f);
  EXPECT_EQ(two.y, 5.0f);
  EXPECT_EQ(two.z, 0.0f);
  const Vec3 bad = list.GetEntityVector(0, "bad");
  EXPECT_EQ(bad.x, 0.0f);
}

// "{ }" still counts as an entity, so indices follow the order of the brace blocks: the empty
// block is entity 0 and has no classname.
TEST(EntityList, EmptyEntityHasNoPairs) {
  EntityList list;
  Parse(list, "{\n}\n{\n\"classname\" \"misc_fire\"\n}\n");
  ASSERT_EQ(list.GetEntityCount(), 2);
  EXPECT_STREQ(list.GetEntityValue(0, "classname"), "");
  EXPECT_STREQ(list.GetEntityValue(1, "classname"), "misc_fire");
}

// One parser input together with what should come back: the completion result, the entity count,
// and entity 0's classname ("" when there is no entity or it has no classname).
struct TextCase {
  const char* name;
  std::string text;
  bool complete;
  int entities;
  const char* firstClass;
};

// complete is false whenever the text ends inside an entity or holds something outside brace
// blocks. Entities read before that point stay countable: "unterminated quote" keeps both
// entities, "stray close" keeps none, and "nested open" keeps one entity without a classname. In
// "trailing NUL" the NUL ends the text, so the garbage after it is never parsed.
TEST(EntityList, ToleratesAndStopsSafely) {
  const TextCase cases[] = {
      {"crlf", "{\r\n\"classname\" \"a\"\r\n}\r\n{\r\n\"classname\" \"b\"\r\n}\r\n", true, 2, "a"},
      {"no final line feed", "{\n\"classname\" \"a\"\n}", true, 1, "a"},
      {"one line", "{ \"classname\" \"a\" } { \"classname\" \"b\" }", true, 2, "a"},
      {"leading blanks and tabs", "  {\n\t\"classname\"   \"a\"\n  }\n", true, 1, "a"},
      {"braces inside values", "{\n\"classname\" \"a{b}\"\n\"x\" \"}\"\n}\n", true, 1, "a{b}"},
      {"empty text", "", true, 0, ""},
      {"trailing NUL", std::string("{\n\"classname\" \"a\"\n}\n") + std::string(1, '\0') + "garbage", true, 1, "a"},
      {"unterminated quote", "{\n\"classname\" \"a\"\n}\n{\n\"classname\" \"b", false, 2, "a"},
      {"key without value", "{\n\"classname\" \"a\"\n\"lonely\"\n}\n", false, 1, "a"},
      {"missing close", "{\n\"classname\" \"a\"\n", false, 1, "a"},
      {"stray word", "{\n\"classname\" \"a\"\n}\nworldspawn\n", false, 1, "a"},
      {"stray close", "}\n{\n\"classname\" \"a\"\n}\n", false, 0, ""},
      {"only a quote", "\"", false, 0, ""},
      {"nested open", "{\n{\n\"classname\" \"a\"\n}\n", false, 1, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EntityList list;
    // The parser gets exactly the bytes, without a terminator beyond them.
    std::vector<char> exact(c.text.begin(), c.text.end());
    EXPECT_EQ(list.ParseEntities(static_cast<int>(exact.size()), exact.data()), c.complete);
    EXPECT_EQ(list.GetEntityCount(), c.entities);
    // The global count matches the list's count even when parsing stops early.
    EXPECT_EQ(gEntityCount, c.entities);
    EXPECT_STREQ(list.GetEntityValue(0, "classname"), c.firstClass);
  }
}

// The first 20 bytes are exactly "{", line feed, the classname pair, line feed, "}", line feed, so
// only entity "a" falls inside the length. A negative length reads as empty text: it succeeds with
// zero entities.
TEST(EntityList, LengthBoundsTheText) {
  // Only the first length bytes count, even when more text follows in memory.
  const char text[] = "{\n\"classname\" \"a\"\n}\n{\n\"classname\" \"b\"\n}\n";
  EntityList list;
  EXPECT_TRUE(list.ParseEntities(20, text));
  EXPECT_EQ(list.GetEntityCount(), 1);
  EXPECT_TRUE(list.ParseEntities(-5, text));
  EXPECT_EQ(list.GetEntityCount(), 0);
}

// "2.9" reads as 2.9f and a word as 0. "1e300" overflows float and comes back as infinity instead
// of being clamped.
TEST(EntityList, NonNumericFloatsAndHugeValues) {
  EntityList list;
  Parse(list, "{\n\"amount\" \"2.9\"\n\"big\" \"1e300\"\n\"word\" \"abc\"\n}\n");
  EXPECT_FLOAT_EQ(list.GetEntityFloat(0, "amount"), 2.9f);
  EXPECT_EQ(list.GetEntityFloat(0, "word"), 0.0f);
  EXPECT_TRUE(std::isinf(list.GetEntityFloat(0, "big")));
}

// The spawn tables are globals that append across calls, so they are reset before and after each
// test to keep counts from leaking between tests. RunAll ignores the parse result and then runs
// every spawner over list_.
class Spawners : public ::testing::Test {
protected:
  void SetUp() override { ResetSpawnerTables(); }
  void TearDown() override { ResetSpawnerTables(); }
  void RunAll(const std::string& text) {
    list_.ParseEntities(static_cast<int>(text.size()), text.data());
    SpawnDrakirEnemies(list_);
    SpawnStartPoints(list_);
    SpawnFireEmitters(list_);
    SpawnSmokeEmitters(list_);
    SpawnBotTestPoints(list_);
    SpawnCoins(list_);
  }
  EntityList list_;
};

// When a key is absent, fire takes size 7, emit rate 175, speed 250 and a zero colour. A colour
// whose first component is negative (-0.1 1 1) is dropped to zero as a whole, while a negative
// second component (0.5 -1 2) is kept. For smoke, size 0 takes the default 16 and the other
// defaults are 75 and 85, but a size of -3 is kept as written.
TEST_F(Spawners, FireAndSmokeDefaults) {
  RunAll(
      "{\n\"classname\" \"misc_fire\"\n\"origin\" \"1 2 3\"\n}\n"
      "{\n\"classname\" \"misc_fire\"\n\"_color\" \"0.5 -1 2\"\n\"size\" \"3\"\n\"emit\" \"9\"\n\"speed\" \"4\"\n}\n"
      "{\n\"classname\" \"misc_fire\"\n\"_color\" \"-0.1 1 1\"\n}\n"
      "{\n\"classname\" \"misc_smoke\"\n\"size\" \"0\"\n}\n"
      "{\n\"classname\" \"misc_smoke\"\n\"size\" \"-3\"\n}\n");
  ASSERT_EQ(gFireCount, 3);
  EXPECT_EQ(gFireOrigins[0].x, 1.0f);
  EXPECT_EQ(gFireOrigins[0].z, 3.0f);
  EXPECT_EQ(gFireSizes[0], 7.0f);
  EXPECT_EQ(gFireEmitRates[0], 175.0f);
  EXPECT_EQ(gFireSpeeds[0], 250.0f);
  EXPECT_EQ(gFireColours[0].x, 0.0f);
  EXPECT_EQ(gFireColours[0].y, 0.0f);
  EXPECT_EQ(gFireColours[0].z, 0.0f);
  EXPECT_EQ(gFireColours[1].x, 0.5f);
  EXPECT_EQ(gFireColours[1].y, -1.0f);
  EXPECT_EQ(gFireColours[1].z, 2.0f);
  EXPECT_EQ(gFireSizes[1], 3.0f);
  EXPECT_EQ(gFireEmitRates[1], 9.0f);
  EXPECT_EQ(gFireSpeeds[1], 4.0f);
  EXPECT_EQ(gFireColours[2].x, 0.0f);
  EXPECT_EQ(gFireColours[2].y, 0.0f);
  ASSERT_EQ(gSmokeCount, 2);
  EXPECT_EQ(gSmokeSizes[0], 16.0f);
  EXPECT_EQ(gSmokeEmitRates[0], 75.0f);
  EXPECT_EQ(gSmokeSpeeds[0], 85.0f);
  EXPECT_EQ(gSmokeSizes[1], -3.0f);
}

// A coin's amount is truncated toward zero (2.9 gives 2, -2.9 gives -2), is 0 when missing, and
// saturates at 2147483647 for 1e20. Both player-start classes fill gStartPoints in entity order.
// bot_test and bot_test_waypoint go to separate tables. "Item_coin" matches nothing, which leaves
// four coins.
TEST_F(Spawners, CoinsStartPointsBotsAndDrakir) {
  RunAll(
      "{\n\"classname\" \"item_coin\"\n\"amount\" \"2.9\"\n\"origin\" \"5 6 7\"\n}\n"
      "{\n\"classname\" \"item_coin\"\n}\n"
      "{\n\"classname\" \"item_coin\"\n\"amount\" \"-2.9\"\n}\n"
      "{\n\"classname\" \"item_coin\"\n\"amount\" \"1e20\"\n}\n"
      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"1 0 0\"\n}\n"
      "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"2 0 0\"\n}\n"
      "{\n\"classname\" \"bot_test_waypoint\"\n\"origin\" \"9 0 0\"\n}\n"
      "{\n\"classname\" \"bot_test\"\n\"origin\" \"8 0 0\"\n}\n"
      "{\n\"classname\" \"enemy_drakir\"\n\"origin\" \"0 0 7\"\n}\n"
      "{\n\"classname\" \"Item_coin\"\n}\n");
  ASSERT_EQ(gCoinCount, 4);
  EXPECT_EQ(gCoinAmounts[0], 2);
  EXPECT_EQ(gCoinOrigins[0].y, 6.0f);
  EXPECT_EQ(gCoinAmounts[1], 0);
  EXPECT_EQ(gCoinAmounts[2], -2);
  EXPECT_EQ(gCoinAmounts[3], 2147483647);
  ASSERT_EQ(gStartPointCount, 2);
  EXPECT_EQ(gStartPoints[0].x, 1.0f);  // entity order, both classes
  EXPECT_EQ(gStartPoints[1].x, 2.0f);
  ASSERT_EQ(gBotTestCount, 1);
  EXPECT_EQ(gBotTestOrigins[0].x, 8.0f);
  ASSERT_EQ(gWaypointCount, 1);
  EXPECT_EQ(gWaypointOrigins[0].x, 9.0f);
  ASSERT_EQ(gDrakirCount, 1);
  EXPECT_EQ(gDrakirOrigins[0].z, 7.0f);
}

// The first run fills 100 slots, so the second run has room for only 28 more: slot 100 holds that
// run's amount 0 and slot 127 holds 27. The third run adds nothing.
TEST_F(Spawners, CountersAppendAcrossRunsAndStopAt128) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "{\n\"classname\" \"item_coin\"\n\"amount\" \"" + std::to_string(i) + "\"\n}\n";
  RunAll(text);
  EXPECT_EQ(gCoinCount, 100);
  RunAll(text);  // a second run without a reset appends
  EXPECT_EQ(gCoinCount, kMaxSpawnedEntities);
  EXPECT_EQ(gCoinAmounts[99], 99);
  EXPECT_EQ(gCoinAmounts[100], 0);
  EXPECT_EQ(gCoinAmounts[127], 27);
  RunAll(text);
  EXPECT_EQ(gCoinCount, kMaxSpawnedEntities);
}

// There are 200 entities of each class, and each table stops at 128 on its own. The start points
// come from info_player_deathmatch alone.
TEST_F(Spawners, EveryTableStopsAt128) {
  const char* classes[] = {"misc_fire",    "misc_smoke", "bot_test", "bot_test_waypoint", "info_player_deathmatch",
                           "enemy_drakir", "item_coin"};
  std::string text;
  for (const char* c : classes) {
    for (int i = 0; i < 200; ++i) text += std::string("{\n\"classname\" \"") + c + "\"\n}\n";
  }
  RunAll(text);
  EXPECT_EQ(gFireCount, 128);
  EXPECT_EQ(gSmokeCount, 128);
  EXPECT_EQ(gBotTestCount, 128);
  EXPECT_EQ(gWaypointCount, 128);
  EXPECT_EQ(gStartPointCount, 128);
  EXPECT_EQ(gDrakirCount, 128);
  EXPECT_EQ(gCoinCount, 128);
}

}  // namespace

namespace {

TEST(DrakirBehavior, ShowsTheFirstDrakirsText) {
  // Headless, the box goes to standard error and answers at once.
  EntityList list;
  // The behavior value holds printf directives; the check on stderr shows it is written out as
  // text rather than used as a format.
  const std::string text = "{\n\"classname\" \"enemy_drakir\"\n\"behavior\" \"%s%n patrol\"\n}\n";
  list.ParseEntities(static_cast<int>(text.size()), text.data());
  testing::internal::CaptureStderr();
  ShowFirstDrakirBehavior(list);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("%s%n patrol"), std::string::npos) << shown;
  // A list with no entities has no drakir; the call only has to return.
  EntityList none;
  ShowFirstDrakirBehavior(none);
}

}  // namespace
