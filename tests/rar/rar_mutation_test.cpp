// Small valid archives damaged in every way one byte can be: each byte position changed
// in turn, and the archive cut at every length. Every damaged archive must either give
// back exactly the member's bytes or fail with a null buffer and a zero size, and the
// listing must end; nothing may read or write outside its buffers (this test runs under
// AddressSanitizer and UBSan in the sanitizer build). The archives come from the
// test-only writer, whose output unar checked (rar_unpack_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/archive/urarlib/urarlib.h"
#include "rar/rar20_writer.h"
#include "rar/rar_test_support.h"

namespace rartest {
namespace {

struct ArchiveCase {
  const char* name;
  Bytes archive;
  std::vector<RarTestMember> members;
  std::vector<size_t> damagedRequests;  // the members asked for from each damaged copy
  const char* password;
};

RarTestMember Member(const std::string& name, const Bytes& plain, const Bytes& packed, bool stored) {
  RarTestMember m;
  m.name = name;
  m.plain = plain;
  m.packed = packed;
  m.stored = stored;
  return m;
}

std::vector<ArchiveCase> ArchiveCases() {
  std::vector<ArchiveCase> cases;

  // Solid: an LZ member with matches and a table switch, an audio member that continues
  // its dictionary, a stored member, and a last LZ member that reaches back into the first.
  {
    Rar20Stream s;
    const Bytes text = TextLikeData(300, 5);
    s.PackLz(text.data(), text.size());
    s.SwitchTables(0, true);
    s.PackLz(text.data(), 80);
    s.EndMember();
    s.SwitchTables(2, false);
    const Bytes wave = WaveData(120, 2, 7);
    s.Audio(wave.data(), wave.size());
    s.EndMember();
    s.SwitchTables(0, false);
    EXPECT_TRUE(s.Match(40, 400, MatchCode::Long));
    EXPECT_TRUE(s.Match(40, 400, MatchCode::RepeatLast));
    EXPECT_TRUE(s.Match(2, 9, MatchCode::Short));
    const std::vector<Bytes> packed = s.Finish();
    std::vector<RarTestMember> members;
    size_t offset = 0;
    const char* names[] = {"text.txt", "wave.raw", "last.txt"};
    for (size_t i = 0; i < packed.size(); ++i) {
      const Bytes plain(s.Produced().begin() + long(offset), s.Produced().begin() + long(offset + s.MemberSizes()[i]));
      offset += s.MemberSizes()[i];
      members.push_back(Member(names[i], plain, packed[i], false));
    }
    members.insert(members.begin() + 2, Member("note.txt", ToBytes("stored in a solid chain\n"), {}, true));
    RarArchiveOptions options;
    options.solid = true;
    // The last member decodes all the others on its way; the audio one stops in the middle.
    cases.push_back({"solid", BuildRarArchive(members, options), members, {1, 3}, nullptr});
  }

  // Protected: a compressed member and a stored one whose size is not a whole cipher block.
  {
    const Bytes text = TextLikeData(200, 8);
    RarTestMember packed = Member("secret.txt", text, PackRar20(text), false);
    packed.encrypted = true;
    RarTestMember stored = Member("short.txt", ToBytes("seventeen bytes!!"), {}, true);
    stored.encrypted = true;
    RarArchiveOptions options;
    options.password = "QuRalt";
    const std::vector<RarTestMember> members = {packed, stored};
    cases.push_back({"protected", BuildRarArchive(members, options), members, {0, 1}, "QuRalt"});
  }
  return cases;
}

struct Damage {
  const char* name;
  Bytes (*apply)(const Bytes& archive, size_t at);  // damaged at byte at (cut: to at bytes)
};

const Damage kDamages[] = {
    {"low bit flipped",
     [](const Bytes& a, size_t at) {
       Bytes b = a;
       b[at] ^= 0x01;
       return b;
     }},
    {"high bit flipped",
     [](const Bytes& a, size_t at) {
       Bytes b = a;
       b[at] ^= 0x80;
       return b;
     }},
    {"set to 0xFF",
     [](const Bytes& a, size_t at) {
       Bytes b = a;
       b[at] = 0xFF;
       return b;
     }},
    {"cut", [](const Bytes& a, size_t at) { return Bytes(a.begin(), a.begin() + long(at)); }},
};

TEST(Mutation, EveryByteChangedAndEveryCut) {
  TempFolder folder{false};
  const std::string path = folder.File("m.rar");
  for (const ArchiveCase& c : ArchiveCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.archive.size(), 2000u) << "keep the archive small: it is damaged at every byte";
    // The undamaged archive extracts every member.
    WriteFileBytes(path, c.archive);
    for (const RarTestMember& m : c.members) {
      uint8_t* data = nullptr;
      uint32_t size = 0;
      ASSERT_EQ(ExtractRarMember(&data, &size, m.name.c_str(), path.c_str(), c.password), 1) << m.name;
      EXPECT_TRUE(Bytes(data, data + size) == m.plain) << m.name;
      std::free(data);
    }
    for (const Damage& d : kDamages) {
      SCOPED_TRACE(d.name);
      int failures = 0;
      for (size_t at = 0; at < c.archive.size(); ++at) {
        WriteFileBytes(path, d.apply(c.archive, at));
        for (size_t request : c.damagedRequests) {
          const RarTestMember& m = c.members[request];
          uint8_t* data = nullptr;
          uint32_t size = 12345;
          const int result = ExtractRarMember(&data, &size, m.name.c_str(), path.c_str(), c.password);
          if (result) {
            // Damage the CRC cannot see (a time stamp, the bits after the last code)
            // still gives the member's own bytes.
            EXPECT_TRUE(Bytes(data, data + size) == m.plain) << m.name << " at byte " << at;
          } else {
            EXPECT_EQ(data, nullptr) << m.name << " at byte " << at;
            EXPECT_EQ(size, 0u) << m.name << " at byte " << at;
            ++failures;
          }
          std::free(data);
        }
        RarMemberInfo* list = nullptr;
        const int count = ListRarArchive(path.c_str(), &list);
        int listed = 0;
        for (RarMemberInfo* e = list; e; e = e->next) ++listed;
        EXPECT_EQ(count, listed) << "at byte " << at;
        FreeRarMemberList(list);
      }
      EXPECT_GT(failures, 0);
    }
  }
}

}  // namespace
}  // namespace rartest
