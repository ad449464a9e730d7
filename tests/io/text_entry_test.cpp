// Keyboard text entry: the modes, the code tables, Enter and the pass counter, the limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "engine/ui/text_entry.h"
#include "platform/key_numbers.h"

namespace {

// A fresh entry whose pass counter allows a start.
void Type(TextEntry& entry, const std::string& keys) {
  for (char c : keys) entry.HandleTextEntryKey(static_cast<unsigned char>(c));
}

}  // namespace

TEST(TextEntry, StartsIdle) {
  TextEntry entry;
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  Type(entry, "ABC");
  EXPECT_STREQ(entry.GetTextEntryText(), "") << "keys before an entry starts are not typed";
}

TEST(TextEntry, StringModeAcceptsExactlyItsCodes) {
  std::set<int> accepted;
  for (int code = 0; code < 256; ++code) {
    if (code == VK_RETURN || code == VK_BACK) continue;
    TextEntry entry;
    ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
    entry.HandleTextEntryKey(code);
    if (entry.GetTextEntryLength() == 1) {
      EXPECT_EQ(static_cast<unsigned char>(entry.GetTextEntryText()[0]), code);
      accepted.insert(code);
    } else {
      EXPECT_EQ(entry.GetTextEntryLength(), 0) << code;
    }
  }
  std::set<int> expected{VK_SPACE};
  for (int c = '0'; c <= 'Z'; ++c) expected.insert(c);
  for (int c = VK_MULTIPLY; c <= VK_DIVIDE; ++c) expected.insert(c);
  for (int c = VK_OEM_1; c <= VK_OEM_3; ++c) expected.insert(c);
  for (int c = VK_OEM_4; c <= VK_OEM_7; ++c) expected.insert(c);
  EXPECT_EQ(accepted, expected);
}

TEST(TextEntry, CodesOutsideTheTablesAreIgnored) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  for (int code : {256, 300, 0x10000, INT_MAX, -1, -200, INT_MIN}) EXPECT_TRUE(entry.HandleTextEntryKey(code));
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  EXPECT_FALSE(entry.IsTextEntryDone());
}

TEST(TextEntry, RepeatsBackspaceAndEnter) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  Type(entry, "AAA B");
  entry.HandleTextEntryKey(VK_MULTIPLY);  // keypad '*' is stored as its code, which reads as 'j'
  EXPECT_STREQ(entry.GetTextEntryText(), "AAA Bj");
  entry.HandleTextEntryKey(VK_BACK);
  entry.HandleTextEntryKey(VK_BACK);
  EXPECT_STREQ(entry.GetTextEntryText(), "AAA ");
  EXPECT_EQ(entry.GetTextEntryLength(), 4);
  for (int i = 0; i < 10; ++i) entry.HandleTextEntryKey(VK_BACK);
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  Type(entry, "OK");
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_STREQ(entry.GetTextEntryText(), "OK");
  Type(entry, "X");
  EXPECT_STREQ(entry.GetTextEntryText(), "OK") << "finished: no more typing";
  char out[8];
  EXPECT_TRUE(entry.TakeTextEntryString(out, sizeof out));
  EXPECT_STREQ(out, "OK");
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  EXPECT_FALSE(entry.TakeTextEntryString(out, sizeof out));
}

TEST(TextEntry, HoldsAtMost999CharactersAndEnterStaysInside) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  for (int i = 0; i < 1500; ++i) entry.HandleTextEntryKey('A' + i % 26);
  EXPECT_EQ(entry.GetTextEntryLength(), 999);
  EXPECT_EQ(strlen(entry.GetTextEntryText()), 999u);
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_EQ(strlen(entry.GetTextEntryText()), 999u);
  // A small destination gets a terminated prefix.
  char small[5];
  EXPECT_TRUE(entry.TakeTextEntryString(small, sizeof small));
  EXPECT_STREQ(small, "ABCD");
}

TEST(TextEntry, EnterBlocksANewEntryForTwoPasses) {
  TextEntry entry;
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryString)) << "the pass of the Enter";
  entry.TickTextEntry();
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryString)) << "the next pass";
  entry.TickTextEntry();
  EXPECT_TRUE(entry.BeginTextEntry(kTextEntryString));
  EXPECT_FALSE(entry.IsTextEntryDone());
  // Ticking stops once a new entry began.
  for (int i = 0; i < 5; ++i) entry.TickTextEntry();
  entry.HandleTextEntryKey(VK_RETURN);
  entry.TickTextEntry();
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryNumber));
}

TEST(TextEntry, TakingALineStartsTheNextOneAtOnce) {
  TextEntry entry;
  char out[8] = "unset";
  EXPECT_FALSE(entry.TakeTextEntryLine(out, sizeof out)) << "idle";
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
  Type(entry, "ECHO");
  EXPECT_FALSE(entry.TakeTextEntryLine(out, sizeof out)) << "no Enter yet";
  EXPECT_STREQ(out, "unset");
  EXPECT_STREQ(entry.GetTextEntryText(), "ECHO");
  Type(entry, " ABCDEF");
  entry.HandleTextEntryKey(VK_RETURN);
  ASSERT_TRUE(entry.TakeTextEntryLine(out, sizeof out));
  EXPECT_STREQ(out, "ECHO AB") << "cut to the destination";
  // In the pass of the Enter itself the next line already takes keys.
  EXPECT_FALSE(entry.IsTextEntryDone());
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryString);
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  Type(entry, "HI");
  entry.HandleTextEntryKey(VK_RETURN);
  ASSERT_TRUE(entry.TakeTextEntryLine(out, sizeof out));
  EXPECT_STREQ(out, "HI");
  // The pass counter still runs from the last Enter: a start two passes on is not refused.
  entry.StopTextEntry();
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryString));
  entry.TickTextEntry();
  entry.TickTextEntry();
  EXPECT_TRUE(entry.BeginTextEntry(kTextEntryString));
  // A finished number is not a line.
  TextEntry number;
  ASSERT_TRUE(number.BeginTextEntry(kTextEntryNumber));
  Type(number, "42");
  number.HandleTextEntryKey(VK_RETURN);
  EXPECT_FALSE(number.TakeTextEntryLine(out, sizeof out));
  EXPECT_TRUE(number.IsTextEntryDone());
}

TEST(TextEntry, ModesOutOfRangeStopTheEntry) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  EXPECT_FALSE(entry.BeginTextEntry(4));
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_FALSE(entry.BeginTextEntry(-1));
  EXPECT_EQ(entry.GetTextEntryLength(), -1);
}

TEST(TextEntry, NumberMode) {
  struct Case {
    const char* keys;  // '-' is the minus key, '<' backspace
    int number;
  } cases[] = {
      {"123", 123},
      {"-42", -42},
      {"4-2", 42},
      {"0-7", -7},
      {"12<3", 13},
      {"<<5", 5},
      {"AB9", 9},
      {"99999999999", 999999999},
      {"-2147483647", -2147483647},
  };
  for (const Case& c : cases) {
    TextEntry entry;
    ASSERT_TRUE(entry.BeginTextEntry(kTextEntryNumber));
    for (const char* k = c.keys; *k; ++k) entry.HandleTextEntryKey(*k == '-' ? VK_OEM_MINUS : *k == '<' ? VK_BACK : *k);
    int out = 1;
    EXPECT_FALSE(entry.TakeTextEntryNumber(&out)) << "not finished";
    EXPECT_EQ(out, 0);
    entry.HandleTextEntryKey(VK_RETURN);
    EXPECT_TRUE(entry.TakeTextEntryNumber(&out));
    EXPECT_EQ(out, c.number) << c.keys;
    EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  }
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryNumber);
  Type(entry, "77");
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_EQ(entry.GetTextEntryNumber(), 77);
  EXPECT_EQ(entry.GetTextEntryNumber(), 0) << "taken";
}

TEST(TextEntry, KeyModeKeepsTheLastKeyBeforeEnter) {
  TextEntry entry;
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryKey));
  Type(entry, "QW");
  entry.HandleTextEntryKey(VK_SPACE);  // not a key this mode takes
  uint8_t key = 1;
  EXPECT_FALSE(entry.TakeTextEntryKey(&key));
  EXPECT_EQ(key, 0);
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_EQ(entry.GetTextEntryKey(), 'W');
  EXPECT_EQ(entry.GetTextEntryKey(), 0);
}

TEST(TextEntry, ClearAndStop) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  Type(entry, "HELLO");
  entry.ClearTextEntryText();
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  entry.StopTextEntry();
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_EQ(entry.GetTextEntryLength(), -1);
}
