// The unpacker on archives written by the test-only RAR 2.0 writer. Every archive built
// here was checked with Debian's unar (an independent reader) before its expected bytes
// were trusted, and still is: where unar is installed, each archive goes through it too
// and must give the same bytes (RAR_KEEP_ARCHIVES=<folder> keeps them for a look by hand).
// The few archives unar cannot read say why where they are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/archive/urarlib/urarlib.h"
#include "rar/rar20_writer.h"
#include "rar/rar_test_support.h"

namespace rartest {
namespace {

bool UnarInstalled() {
  static const bool installed = std::system("command -v unar >/dev/null 2>&1") == 0;
  return installed;
}

// The independent reader's view of one member of the archive.
void ExpectUnarAgrees(const TempFolder& folder, const std::string& archive, const RarTestMember& member,
                      const std::string& password) {
  if (!UnarInstalled()) return;
  const std::string out = folder.File("unar_out");
  std::string command = "unar -q -f -D -o '" + out + "'";
  if (!password.empty()) command += " -p '" + password + "'";
  command += " '" + archive + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "unar could not read " << archive;
  EXPECT_TRUE(ReadFileBytes(out + "/" + member.name) == member.plain) << "unar reads other bytes for " << member.name;
}

enum class Unar { Checks, CannotRead };

// Writes the archive, extracts member, and compares with the expected bytes.
Extraction RoundTrip(const std::string& name, const std::vector<RarTestMember>& members,
                     const RarArchiveOptions& options, size_t index, const char* request = nullptr,
                     Unar unar = Unar::Checks) {
  TempFolder folder{false};
  const Bytes archive = BuildRarArchive(members, options);
  const std::string path = folder.File(name + ".rar");
  WriteFileBytes(path, archive);
  KeepForChecking(name, archive, members[index].name, members[index].plain);
  if (unar == Unar::Checks) ExpectUnarAgrees(folder, path, members[index], options.password);
  const char* password = options.password.empty() ? nullptr : options.password.c_str();
  return Extract(folder, path, request ? request : members[index].name, password);
}

void ExpectExtracted(const Extraction& e, const Bytes& expected) {
  EXPECT_EQ(e.result, 1) << e.log;
  EXPECT_EQ(e.size, expected.size());
  EXPECT_TRUE(e.data == expected) << "extracted bytes differ from the packed data";
}

RarTestMember Compressed(const std::string& name, const Bytes& plain, const Bytes& packed) {
  RarTestMember m;
  m.name = name;
  m.plain = plain;
  m.packed = packed;
  return m;
}

RarTestMember Stored(const std::string& name, const Bytes& plain) {
  RarTestMember m;
  m.name = name;
  m.plain = plain;
  m.stored = true;
  return m;
}

// Every code of the main table on purpose: literals, long matches, the repeat of the last
// match, the four old distances, the eight short-distance slots, and the length bonuses
// from distances 257, 0x2000 and 0x40000, across table switches with and without deltas.
TEST(Unpack, EveryCodeClass) {
  Rar20Stream s;
  const Bytes noise = NoiseData(0x48000, 7);  // far enough back for 0x40000 distances
  for (size_t i = 0; i < 300; ++i) s.Literal(uint8_t(i * 37));
  ASSERT_TRUE(s.Match(10, 100, MatchCode::Long));
  ASSERT_TRUE(s.Match(10, 100, MatchCode::RepeatLast));
  ASSERT_TRUE(s.Match(4, 7, MatchCode::Long));
  ASSERT_TRUE(s.Match(5, 33, MatchCode::Long));
  ASSERT_TRUE(s.Match(6, 290, MatchCode::Long));
  // The ring of old distances now holds 100, 7, 33, 290 (newest last); every copy pushes
  // its distance, so this walk uses each of the four slots: 4, 4, 3, 2, 1 back.
  ASSERT_TRUE(s.Match(9, 100, MatchCode::OldDistance));
  ASSERT_TRUE(s.Match(7, 7, MatchCode::OldDistance));
  ASSERT_TRUE(s.Match(3, 290, MatchCode::OldDistance));  // bonus from 257
  ASSERT_TRUE(s.Match(2, 7, MatchCode::OldDistance));
  ASSERT_TRUE(s.Match(2, 7, MatchCode::OldDistance));
  for (uint32_t distance : {1u, 4u, 5u, 8u, 9u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 192u, 193u, 256u})
    ASSERT_TRUE(s.Match(2, distance, MatchCode::Short)) << distance;
  s.SwitchTables(0, true);
  for (uint8_t b : noise) s.Literal(b);
  s.SwitchTables(0, false);
  ASSERT_TRUE(s.Match(4, 0x2000, MatchCode::Long));  // 3 + bonus
  ASSERT_TRUE(s.Match(200, 0x2345, MatchCode::Long));
  ASSERT_TRUE(s.Match(4, 0x2000, MatchCode::OldDistance));  // 2 + two bonuses
  ASSERT_TRUE(s.Match(5, 0x40000, MatchCode::Long));        // 3 + two bonuses
  ASSERT_TRUE(s.Match(260, 0x40123, MatchCode::Long));      // the longest code
  ASSERT_TRUE(s.Match(260, 0x40123, MatchCode::RepeatLast));
  ASSERT_TRUE(s.Match(5, 0x40000, MatchCode::OldDistance));  // 2 + three bonuses
  ASSERT_FALSE(s.Match(4, 0x40000, MatchCode::OldDistance)) << "too short for a far old distance";
  ASSERT_FALSE(s.Match(3, 0x40000, MatchCode::Long)) << "too short for a far long match";
  for (int i = 0; i < 50; ++i) s.Literal('z');
  const Bytes packed = s.Finish().at(0);
  const Rar20Stats& st = s.Stats();
  EXPECT_GT(st.literals, 0);
  EXPECT_GE(st.repeatLast, 2);
  EXPECT_GE(st.oldDistance, 7);
  for (int k = 1; k <= 4; ++k) EXPECT_GT(st.oldDistanceSlot[k], 0) << k;
  EXPECT_EQ(st.shortMatch, 16);
  EXPECT_GT(st.longMatch, 0);
  EXPECT_GT(st.bonus257, 0);
  EXPECT_GT(st.bonus2000, 0);
  EXPECT_GT(st.bonus40000, 0);
  EXPECT_EQ(st.tableSwitches, 2);
  ASSERT_GT(packed.size(), 8192u) << "the packed data must span several input refills";

  ExpectExtracted(RoundTrip("codes", {Compressed("codes.bin", s.Produced(), packed)}, {}, 0), s.Produced());
}

struct LzCase {
  const char* name;
  size_t size;
  size_t switchEvery;
  bool noise;
};

// Greedy packing of larger inputs: input well over 8192 bytes, output over 1 MB (the
// window wraps and is flushed in two pieces), and frequent table switches.
TEST(Unpack, PackedData) {
  const LzCase cases[] = {
      {"small", 1000, 0, false},   {"refills", 200000, 0, false}, {"switches", 150000, 7000, false},
      {"wrap", 2600000, 0, false}, {"noise", 70000, 0, true},
  };
  for (const LzCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes data = c.noise ? NoiseData(c.size, 3) : TextLikeData(c.size, 11);
    const Bytes packed = PackRar20(data, c.switchEvery);
    ExpectExtracted(RoundTrip(std::string("lz_") + c.name, {Compressed("data.txt", data, packed)}, {}, 0), data);
  }
}

// Audio blocks interleave the channels byte by byte, each with its own predictor.
TEST(Unpack, AudioChannels) {
  for (int channels = 1; channels <= 4; ++channels) {
    SCOPED_TRACE(channels);
    const Bytes wave = WaveData(40000 + size_t(channels) * 1001, channels, 5);
    const Bytes packed = PackRar20Audio(wave, channels);
    EXPECT_LT(packed.size(), wave.size());
    ExpectExtracted(RoundTrip("audio" + std::to_string(channels), {Compressed("sound.wav", wave, packed)}, {}, 0),
                    wave);
  }
}

// One member that changes between LZ and audio blocks and between channel counts; the
// channel position carries over a switch unless the new block has fewer channels.
TEST(Unpack, MixedBlocks) {
  Rar20Stream s(3);
  const Bytes wave = WaveData(9000, 3, 8);
  s.Audio(wave.data(), 4001);
  s.SwitchTables(2, false);
  s.Audio(wave.data() + 4001, 3000);
  s.SwitchTables(0, false);
  const Bytes text = TextLikeData(20000, 2);
  s.PackLz(text.data(), text.size());
  s.SwitchTables(4, false);
  s.Audio(wave.data(), 5001);
  s.SwitchTables(4, true);
  s.Audio(wave.data() + 5001, 3999);
  const Bytes packed = s.Finish().at(0);
  EXPECT_EQ(s.Stats().tableSwitches, 4);
  ExpectExtracted(RoundTrip("mixed", {Compressed("mixed.bin", s.Produced(), packed)}, {}, 0), s.Produced());
}

std::vector<RarTestMember> SolidMembers(Rar20Stream& s) {
  const std::vector<Bytes> packed = s.Finish();
  std::vector<RarTestMember> members;
  size_t offset = 0;
  for (size_t i = 0; i < packed.size(); ++i) {
    const size_t size = s.MemberSizes()[i];
    const Bytes plain(s.Produced().begin() + offset, s.Produced().begin() + offset + size);
    offset += size;
    members.push_back(Compressed("part" + std::to_string(i) + ".bin", plain, packed[i]));
  }
  return members;
}

// A solid archive: later members continue the dictionary, the tables, the old distances
// and the audio state of the earlier ones. The second member starts with a table switch
// to audio, the third goes on with the audio tables it inherited.
TEST(Unpack, SolidArchive) {
  Rar20Stream s;
  const Bytes text = TextLikeData(30000, 4);
  s.PackLz(text.data(), text.size());
  s.EndMember();
  s.SwitchTables(2, false);
  const Bytes wave = WaveData(12000, 2, 1);
  s.Audio(wave.data(), wave.size());
  s.EndMember();
  s.Audio(wave.data(), 3000);
  s.SwitchTables(0, false);
  ASSERT_TRUE(s.Match(200, 3000 + 12000 + 100, MatchCode::Long)) << "reaches back into the first member";
  ASSERT_TRUE(s.Match(5, 7, MatchCode::Long));
  ASSERT_TRUE(s.Match(5, 7, MatchCode::RepeatLast));
  s.PackLz(text.data(), 5000);
  std::vector<RarTestMember> members = SolidMembers(s);
  ASSERT_EQ(members.size(), 3u);
  members.push_back(Stored("notes.txt", ToBytes("stored after the packed members\n")));
  RarArchiveOptions options;
  options.solid = true;
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    ExpectExtracted(RoundTrip("solid" + std::to_string(i), members, options, i), members[i].plain);
  }

  // A stored member between packed ones adds nothing to the dictionary: the reader skips
  // its data on the way to a later member. (unar takes no stored member inside a solid
  // chain; the archive it checked is this one with the stored member at the end.)
  std::rotate(members.begin() + 1, members.end() - 1, members.end());
  ASSERT_EQ(members[1].name, "notes.txt");
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    TempFolder folder{false};
    WriteFileBytes(folder.File("s.rar"), BuildRarArchive(members, options));
    const Extraction e = Extract(folder, folder.File("s.rar"), members[i].name, nullptr);
    ExpectExtracted(e, members[i].plain);
  }
}

// A member whose data ends with a table switch: the reader takes the new tables at the
// end of that member, and the next solid member decodes with them. unar does not take a
// switch there, so this archive is the one unar checked (the switch at the start of the
// second member) with only the switch moved; the packed codes are otherwise the same.
TEST(Unpack, TableSwitchAtMemberEnd) {
  Rar20Stream s;
  const Bytes text = TextLikeData(20000, 6);
  s.PackLz(text.data(), text.size());
  s.SwitchTables(3, false);
  s.EndMember();
  const Bytes wave = WaveData(9000, 3, 2);
  s.Audio(wave.data(), wave.size());
  std::vector<RarTestMember> members = SolidMembers(s);
  ASSERT_EQ(members.size(), 2u);
  RarArchiveOptions options;
  options.solid = true;
  ExpectExtracted(RoundTrip("finaltables", members, options, 1, nullptr, Unar::CannotRead), members[1].plain);
  EXPECT_EQ(members[1].plain, wave);
}

// Protected members: the key words change after every block, so a long member exercises
// the cipher across many input refills; stored members are padded to whole blocks.
TEST(Unpack, EncryptedMembers) {
  const Bytes text = TextLikeData(120000, 9);
  RarTestMember packed = Compressed("secret.txt", text, PackRar20(text));
  packed.encrypted = true;
  RarTestMember stored = Stored("short.txt", ToBytes("seventeen bytes!!"));  // not a multiple of 16
  stored.encrypted = true;
  RarTestMember exact = Stored("exact.txt", ToBytes("sixteen bytes!!!"));
  exact.encrypted = true;
  RarTestMember empty = Stored("empty.txt", {});
  empty.encrypted = true;
  const std::vector<RarTestMember> members = {packed, stored, exact, empty};
  RarArchiveOptions options;
  options.password = "QuRalt";
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    ExpectExtracted(RoundTrip("crypt" + std::to_string(i), members, options, i), members[i].plain);
  }
  RarArchiveOptions wrong = options;
  wrong.password = "quralt";
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(members[i].name);
    TempFolder folder{false};
    WriteFileBytes(folder.File("a.rar"), BuildRarArchive(members, options));
    const Extraction e = Extract(folder, folder.File("a.rar"), members[i].name, "quralt");
    EXPECT_EQ(e.result, 0);
    EXPECT_NE(e.log.find("CRC32 error - file couldn't be decompressed correctly!"), std::string::npos) << e.log;
  }
}

TEST(Unpack, EmptyMembers) {
  const std::vector<RarTestMember> members = {Stored("empty.txt", {}), Compressed("empty.bin", {}, PackRar20({}))};
  for (size_t i = 0; i < members.size(); ++i) {
    const Extraction e = RoundTrip("empty" + std::to_string(i), members, {}, i);
    EXPECT_EQ(e.result, 1) << e.log;
    EXPECT_EQ(e.size, 0u);
    EXPECT_FALSE(e.dataWasNull) << "success hands over a buffer, even an empty one";
  }
}

struct NameCase {
  const char* stored;
  const char* requested;
  bool found;
};

TEST(Unpack, MemberNames) {
  const std::string longName(300, 'n');
  const NameCase cases[] = {
      {"MODELS/GORK/HEAD.MD3", "models\\gork\\head.md3", true},
      {"models\\gork\\head.md3", "MODELS/GORK/HEAD.MD3", true},
      {"Levels/Test.lvl", "levels/test.lvl", true},
      {"levels/test.lvl", "levels/test.lv", false},
      {"levels/test.lvl", "", false},
  };
  const Bytes content = ToBytes("member bytes");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.requested);
    // Names with backslashes and folders: unar lays them out its own way, so it is not
    // asked here; stored members hold no packed data to disagree on.
    const Extraction e = RoundTrip("names", {Stored("first.txt", ToBytes("x")), Stored(c.stored, content)}, {}, 1,
                                   c.requested, Unar::CannotRead);
    EXPECT_EQ(e.result, c.found ? 1 : 0) << e.log;
    if (c.found) {
      EXPECT_EQ(e.data, content);
    }
  }
  // A name longer than 259 characters is compared by its first 259.
  // (No file system takes a 300-character name: unar could only list this one.)
  const Extraction e =
      RoundTrip("longname", {Stored(longName, content)}, {}, 0, std::string(259, 'N').c_str(), Unar::CannotRead);
  EXPECT_EQ(e.result, 1) << e.log;
  EXPECT_NE(e.log.find("file header broken"), std::string::npos) << "the cut name no longer matches the header CRC";
}

TEST(Unpack, MainHeaderExtraBytesAreSkipped) {
  RarArchiveOptions options;
  options.mainHeaderExtra = 21;
  const Bytes content = TextLikeData(5000, 1);
  ExpectExtracted(RoundTrip("mainextra", {Compressed("a.txt", content, PackRar20(content))}, options, 0), content);
}

TEST(Unpack, ListsGeneratedMembers) {
  TempFolder folder{false};
  const Bytes text = TextLikeData(3000, 2);
  RarTestMember packed = Compressed("dir/b.txt", text, PackRar20(text));
  WriteFileBytes(folder.File("l.rar"), BuildRarArchive({Stored("a.txt", ToBytes("abc")), packed}, {}));
  RarMemberInfo* list = nullptr;
  ASSERT_EQ(ListRarArchive(folder.File("l.rar").c_str(), &list), 2);
  EXPECT_STREQ(list->name, "a.txt");
  EXPECT_EQ(list->method, 0x30);
  EXPECT_EQ(list->unpackedSize, 3u);
  EXPECT_STREQ(list->next->name, "dir/b.txt");
  EXPECT_EQ(list->next->method, 0x33);
  EXPECT_EQ(list->next->packedSize, packed.packed.size());
  EXPECT_EQ(list->next->unpackedSize, text.size());
  EXPECT_EQ(list->next->version, 20);
  EXPECT_EQ(list->next->next, nullptr);
  FreeRarMemberList(list);
}

}  // namespace
}  // namespace rartest
