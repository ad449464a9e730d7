// Keyboard text entry: the modes, the code tables, Enter and the pass counter, the limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/text_entry.h"
#include "platform/key_numbers.h"

namespace {

// A fresh entry whose pass counter allows a start.
void Type(TextEntry& entry, const std::string& keys) {
  // Passes each character's byte as a key code with no Shift, so capital letters type lower case
  // and digits type themselves.
  for (char c : keys) entry.HandleTextEntryKey(static_cast<unsigned char>(c));
}

}  // namespace

TEST(TextEntry, StartsIdle) {
  TextEntry entry;
  // An unused entry counts as done, with mode none and empty text.
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  Type(entry, "ABC");
  EXPECT_STREQ(entry.GetTextEntryText(), "") << "keys before an entry starts are not typed";
}

// A string holds what the keys type on a US layout, with Shift and without; every other key
// types nothing.
TEST(TextEntry, StringModeTypesTheCharactersOfTheKeys) {
  // One table row: a key code and what it types without Shift and with Shift.
  struct Key {
    int code;
    char plain, shifted;
  };
  std::vector<Key> keys = {
      {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
      {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},
      {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
      {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},
      {VK_OEM_7, '\'', '"'},
  };
  const std::string digits = "0123456789", shiftedDigits = ")!@#$%^&*(";
  // Digit keys use the codes '0' to '9'; with Shift they give the US symbols above them.
  for (int i = 0; i < 10; ++i) keys.push_back({'0' + i, digits[i], shiftedDigits[i]});
  // Letter keys use the upper-case codes: plain types lower case and Shift types upper case.
  for (int i = 0; i < 26; ++i) keys.push_back({'A' + i, static_cast<char>('a' + i), static_cast<char>('A' + i)});
  // Every code from 0 to 255 is tried in both Shift states, each in a fresh entry. A code missing
  // from the table must leave the text empty and the length 0.
  for (int code = 0; code < 256; ++code) {
    // Enter and Backspace are left out because they finish or edit the line rather than type.
    if (code == VK_RETURN || code == VK_BACK) continue;
    for (const bool shift : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << code << (shift ? " with Shift" : ""));
      TextEntry entry;
      ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
      entry.HandleTextEntryKey(code, shift);
      std::string expected;
      for (const Key& key : keys) {
        // A code with no matching row leaves expected empty.
        if (key.code == code) expected = std::string(1, shift ? key.shifted : key.plain);
      }
      EXPECT_EQ(entry.GetTextEntryText(), expected);
      EXPECT_EQ(entry.GetTextEntryLength(), static_cast<int>(expected.size()));
    }
  }
}

// Names with dots, slashes and underscores, as typed with Shift going down and up.
TEST(TextEntry, ShiftedAndPlainKeysMakeOneLine) {
  TextEntry entry;
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
  const struct {
    int code;
    bool shift;
  } typed[] = {
      {'L', false}, {'O', false},           {'A', false}, {'D', false},     {VK_SPACE, false}, {'O', false},
      {'A', false}, {VK_OEM_MINUS, true},   {'D', false}, {'M', true},      {'1', false},      {VK_OEM_2, false},
      {'B', false}, {VK_OEM_PERIOD, false}, {'C', false}, {VK_OEM_1, true}, {VK_OEM_7, true},  {'9', true},
      {'0', true}};
  // Shift is given per key, so shifted keys such as minus to '_', ';' to ':' and 9 and 0 to
  // brackets sit between plain ones in one line.
  for (const auto& key : typed) entry.HandleTextEntryKey(key.code, key.shift);
  EXPECT_STREQ(entry.GetTextEntryText(), "load oa_dM1/b.c:\"()");
}

TEST(TextEntry, CodesOutsideTheTablesAreIgnored) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  // Codes above 255 and negative codes are accepted (the call returns true), yet type nothing and
  // leave the entry running.
  for (int code : {256, 300, 0x10000, INT_MAX, -1, -200, INT_MIN}) EXPECT_TRUE(entry.HandleTextEntryKey(code));
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  EXPECT_FALSE(entry.IsTextEntryDone());
}

TEST(TextEntry, RepeatsBackspaceAndEnter) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  Type(entry, "AAA B");
  entry.HandleTextEntryKey(VK_MULTIPLY);  // keypad '*' types '*', not its code (106, a 'j')
  EXPECT_STREQ(entry.GetTextEntryText(), "aaa b*");
  // Each Backspace drops the last character: "aaa b*" loses '*' and then 'b'.
  entry.HandleTextEntryKey(VK_BACK);
  entry.HandleTextEntryKey(VK_BACK);
  EXPECT_STREQ(entry.GetTextEntryText(), "aaa ");
  EXPECT_EQ(entry.GetTextEntryLength(), 4);
  // Backspace on an empty line leaves the length at 0, never below.
  for (int i = 0; i < 10; ++i) entry.HandleTextEntryKey(VK_BACK);
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  Type(entry, "OK");
  // Enter finishes the entry but keeps the text until it is taken.
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_STREQ(entry.GetTextEntryText(), "ok");
  Type(entry, "X");
  EXPECT_STREQ(entry.GetTextEntryText(), "ok") << "finished: no more typing";
  char out[8];
  // Taking copies the text out, sets the mode to none and clears the text, so a second take
  // returns false.
  EXPECT_TRUE(entry.TakeTextEntryString(out, sizeof out));
  EXPECT_STREQ(out, "ok");
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  EXPECT_FALSE(entry.TakeTextEntryString(out, sizeof out));
}

TEST(TextEntry, HoldsAtMost999CharactersAndEnterStaysInside) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  // Types 1500 letters cycling A to Z; only the first 999 are kept.
  for (int i = 0; i < 1500; ++i) entry.HandleTextEntryKey('A' + i % 26);
  EXPECT_EQ(entry.GetTextEntryLength(), 999);
  EXPECT_EQ(strlen(entry.GetTextEntryText()), 999u);
  // Enter is still taken when the buffer is full.
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_TRUE(entry.IsTextEntryDone());
  EXPECT_EQ(strlen(entry.GetTextEntryText()), 999u);
  // A small destination gets a terminated prefix.
  char small[5];
  // Five bytes hold four characters and the terminator.
  EXPECT_TRUE(entry.TakeTextEntryString(small, sizeof small));
  EXPECT_STREQ(small, "abcd");
}

TEST(TextEntry, EnterBlocksANewEntryForTwoPasses) {
  TextEntry entry;
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
  // Enter starts a count of passes during which BeginTextEntry refuses; each TickTextEntry counts
  // one pass.
  entry.HandleTextEntryKey(VK_RETURN);
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryString)) << "the pass of the Enter";
  entry.TickTextEntry();
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryString)) << "the next pass";
  entry.TickTextEntry();
  // After two ticks a new entry may start.
  EXPECT_TRUE(entry.BeginTextEntry(kTextEntryString));
  EXPECT_FALSE(entry.IsTextEntryDone());
  // Ticking stops once a new entry began.
  for (int i = 0; i < 5; ++i) entry.TickTextEntry();
  entry.HandleTextEntryKey(VK_RETURN);
  entry.TickTextEntry();
  // Only one tick has passed since this Enter, so the block holds, for number mode as well.
  EXPECT_FALSE(entry.BeginTextEntry(kTextEntryNumber));
}

TEST(TextEntry, TakingALineStartsTheNextOneAtOnce) {
  TextEntry entry;
  char out[8] = "unset";
  // While idle there is no line to take.
  EXPECT_FALSE(entry.TakeTextEntryLine(out, sizeof out)) << "idle";
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryString));
  Type(entry, "ECHO");
  // Without Enter the take fails and leaves the destination as it was.
  EXPECT_FALSE(entry.TakeTextEntryLine(out, sizeof out)) << "no Enter yet";
  EXPECT_STREQ(out, "unset");
  EXPECT_STREQ(entry.GetTextEntryText(), "echo");
  Type(entry, " ABCDEF");
  entry.HandleTextEntryKey(VK_RETURN);
  // An 8-byte destination takes 7 characters of "echo abcdef" plus the terminator.
  ASSERT_TRUE(entry.TakeTextEntryLine(out, sizeof out));
  EXPECT_STREQ(out, "echo ab") << "cut to the destination";
  // In the pass of the Enter itself the next line already takes keys.
  EXPECT_FALSE(entry.IsTextEntryDone());
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryString);
  EXPECT_EQ(entry.GetTextEntryLength(), 0);
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  Type(entry, "HI");
  entry.HandleTextEntryKey(VK_RETURN);
  ASSERT_TRUE(entry.TakeTextEntryLine(out, sizeof out));
  EXPECT_STREQ(out, "hi");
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
  // TakeTextEntryLine takes only finished string entries; the number stays finished and untaken.
  EXPECT_FALSE(number.TakeTextEntryLine(out, sizeof out));
  EXPECT_TRUE(number.IsTextEntryDone());
}

TEST(TextEntry, ModesOutOfRangeStopTheEntry) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  // Mode 4 is out of range. The begin fails and also stops the entry that was running.
  EXPECT_FALSE(entry.BeginTextEntry(4));
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_FALSE(entry.BeginTextEntry(-1));
  // A stopped entry reports length -1, unlike the 0 of an empty running entry.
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
  // Per the cases, a minus after a nonzero digit is ignored ("4-2" is 42) but still negates after
  // a lone zero ("0-7" is -7). Letters are dropped, and digits stop before the value would pass
  // 2147483647: eleven nines keep nine.
  for (const Case& c : cases) {
    TextEntry entry;
    ASSERT_TRUE(entry.BeginTextEntry(kTextEntryNumber));
    for (const char* k = c.keys; *k; ++k) entry.HandleTextEntryKey(*k == '-' ? VK_OEM_MINUS : *k == '<' ? VK_BACK : *k);
    // Starts at 1 to show that a failed take still writes 0.
    int out = 1;
    EXPECT_FALSE(entry.TakeTextEntryNumber(&out)) << "not finished";
    EXPECT_EQ(out, 0);
    entry.HandleTextEntryKey(VK_RETURN);
    EXPECT_TRUE(entry.TakeTextEntryNumber(&out));
    EXPECT_EQ(out, c.number) << c.keys;
    // A successful take ends the entry.
    EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  }
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryNumber);
  Type(entry, "77");
  entry.HandleTextEntryKey(VK_RETURN);
  // Getting the number also takes it, so the second call gives 0.
  EXPECT_EQ(entry.GetTextEntryNumber(), 77);
  EXPECT_EQ(entry.GetTextEntryNumber(), 0) << "taken";
}

TEST(TextEntry, KeyModeKeepsTheLastKeyBeforeEnter) {
  TextEntry entry;
  ASSERT_TRUE(entry.BeginTextEntry(kTextEntryKey));
  Type(entry, "QW");
  entry.HandleTextEntryKey(VK_SPACE);  // not a key this mode takes
  uint8_t key = 1;
  // Before Enter the take fails and zeroes the key.
  EXPECT_FALSE(entry.TakeTextEntryKey(&key));
  EXPECT_EQ(key, 0);
  entry.HandleTextEntryKey(VK_RETURN);
  // Each accepted key replaces the last, so Q is lost and W kept. Getting the key takes it, so the
  // next call gives 0.
  EXPECT_EQ(entry.GetTextEntryKey(), 'W');
  EXPECT_EQ(entry.GetTextEntryKey(), 0);
}

TEST(TextEntry, ClearAndStop) {
  TextEntry entry;
  entry.BeginTextEntry(kTextEntryString);
  Type(entry, "HELLO");
  // Clearing empties the text but keeps the entry running, unlike stopping below.
  entry.ClearTextEntryText();
  EXPECT_STREQ(entry.GetTextEntryText(), "");
  entry.StopTextEntry();
  EXPECT_EQ(entry.GetTextEntryMode(), kTextEntryNone);
  EXPECT_EQ(entry.GetTextEntryLength(), -1);
}
