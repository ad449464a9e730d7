// Damaged and hostile archives: every one must fail (or be tolerated) with the reader's
// own message, a null buffer and a zero size, and never read or write out of bounds (this
// test runs under AddressSanitizer and UBSan in the sanitizer build).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/archive/urarlib/urarlib.h"
#include "rar/rar20_writer.h"
#include "rar/rar_test_support.h"

namespace rartest {
namespace {

constexpr size_t kMainEnd = 7 + 13;  // signature and main header of a generated archive

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A small plain archive: one compressed member "data.txt" (first block at kMainEnd).
const Bytes& BaseText() {
  static const Bytes text = TextLikeData(20000, 21);
  return text;
}
RarTestMember CompressedMember() {
  RarTestMember m;
  m.name = "data.txt";
  m.plain = BaseText();
  m.packed = PackRar20(BaseText());
  return m;
}
Bytes BaseArchive() { return BuildRarArchive({CompressedMember()}, {}); }

struct DamageCase {
  const char* name;
  std::function<Bytes()> build;
  const char* member;
  bool ok;
  const char* message;  // the log line the reader must write
};

const char kCrcError[] = "CRC32 error - file couldn't be decompressed correctly!";
const char kNotFound[] = "Error - couldn't extract >data.txt< and allocated 0 Bytes of unused memory!";

// clang-format off
std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  const Bytes base = BaseArchive();
  constexpr size_t dataStart = kMainEnd + 32 + 8;
  auto truncated = [base](size_t size) { return [base, size] { return Bytes(base.begin(), base.begin() + long(size)); }; };
  cases.push_back({"empty file", truncated(0), "data.txt", false, "Not a RAR file"});
  cases.push_back({"signature cut", truncated(5), "data.txt", false, "Not a RAR file"});
  cases.push_back({"main header cut", truncated(12), "data.txt", false, "Not a RAR file"});
  cases.push_back({"no blocks", truncated(kMainEnd), "data.txt", false, kNotFound});
  cases.push_back({"file header cut", truncated(kMainEnd + 20), "data.txt", false, kNotFound});
  cases.push_back({"name cut", truncated(kMainEnd + 35), "data.txt", false, kNotFound});
  cases.push_back({"data cut at start", truncated(dataStart + 3), "data.txt", false, kCrcError});
  cases.push_back({"data cut in the middle", truncated(dataStart + 4000), "data.txt", false, kCrcError});
  cases.push_back({"last byte missing", truncated(base.size() - 3), "data.txt", false, kCrcError});
  cases.push_back({"old format", [] { return Bytes{0x52, 0x45, 0x7E, 0x5E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
                   "data.txt", false, "Attention: format as OLD detected! Can't handel archive!"});
  cases.push_back({"unknown signature", [] { return ToBytes("PK\x03\x04 this is a zip file, not a rar one"); }, "data.txt",
                   false,
                   "unknown archive type (only plain RAR supported (normal and solid archives), SFX and Volumes are NOT "
                   "supported!)"});
  cases.push_back({"main header size below 13", [base] { Bytes b = base; Put16(b, 7 + 5, 5); return b; }, "data.txt",
                   false, "Not a RAR file"});
  cases.push_back({"huge unpacked size", [base] { Bytes b = base; Put32(b, kMainEnd + 11, 0xFFFFFFF0u); return b; },
                   "data.txt", false, "can't allocate memory for the file decompression"});
  cases.push_back({"unpacked size too small", [base] { Bytes b = base; Put32(b, kMainEnd + 11, 1000); return b; },
                   "data.txt", false, "Fatal! Buffer overrun during decompression!"});
  cases.push_back({"unpacked size too large", [base] { Bytes b = base; Put32(b, kMainEnd + 11, 3000000); return b; },
                   "data.txt", false, kCrcError});
  cases.push_back({"packed size huge", [base] { Bytes b = base; Put32(b, kMainEnd + 7, 0xFFFFFFF0u); return b; },
                   "data.txt", true, "Extracted 20000 Bytes."});
  cases.push_back({"header size below 7", [base] { Bytes b = base; Put16(b, kMainEnd + 5, 3); return b; }, "data.txt",
                   false, kNotFound});
  cases.push_back({"header size past the end", [base] { Bytes b = base; Put16(b, kMainEnd + 5, 0xFFFF); return b; },
                   "data.txt", false, kCrcError});
  cases.push_back({"name size huge", [base] { Bytes b = base; Put16(b, kMainEnd + 26, 0xFFFF); return b; }, "data.txt",
                   false, kNotFound});
  cases.push_back({"version too new", [base] { Bytes b = base; b[kMainEnd + 24] = 29; return b; }, "data.txt", false,
                   "unknown compression method"});
  cases.push_back({"version too old", [base] { Bytes b = base; b[kMainEnd + 24] = 10; return b; }, "data.txt", false,
                   "unknown compression method"});
  cases.push_back({"wrong file CRC", [base] { Bytes b = base; b[kMainEnd + 16] ^= 1; return b; }, "data.txt", false,
                   kCrcError});
  cases.push_back({"data byte changed", [base] { Bytes b = base; b[dataStart + 500] ^= 0x10; return b; },
                   "data.txt", false, kCrcError});
  // A broken header CRC is noted and the member is used all the same.
  cases.push_back({"header CRC broken", [base] { Bytes b = base; b[kMainEnd] ^= 0xFF; return b; }, "data.txt", true,
                   "file header broken"});
  cases.push_back({"stored member short", [] {
                     RarTestMember m;
                     m.name = "data.txt";
                     m.stored = true;
                     m.plain = ToBytes("stored bytes");
                     Bytes b = BuildRarArchive({m}, {});
                     Put32(b, kMainEnd + 7, 4);
                     return b;
                   },
                   "data.txt", false, "Read error of stored file!"});
  cases.push_back({"solid flag on a first member", [base] { Bytes b = base; b[kMainEnd + 3] |= 0x10; return b; },
                   "data.txt", false, kCrcError});
  return cases;
}
// clang-format on

TEST(Malformed, FailsWithTheReadersMessages) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder{false};
    WriteFileBytes(folder.File("bad.rar"), c.build());
    const Extraction e = Extract(folder, folder.File("bad.rar"), c.member, nullptr);
    EXPECT_EQ(e.result, c.ok ? 1 : 0) << e.log;
    EXPECT_NE(e.log.find(c.message), std::string::npos) << e.log;
    if (c.ok) {
      EXPECT_EQ(e.data, BaseText());
    } else {
      EXPECT_TRUE(e.dataWasNull);
      EXPECT_EQ(e.size, 0u);
    }
  }
}

// The second signature the reader accepts reads exactly like the RAR one.
TEST(Malformed, KavrelSignatureReadsLikeRar) {
  Bytes b = BaseArchive();
  const char kKavrel[] = "Kavrel!";
  std::memcpy(b.data(), kKavrel, 7);
  TempFolder folder{false};
  WriteFileBytes(folder.File("k.rar"), b);
  const Extraction e = Extract(folder, folder.File("k.rar"), "data.txt", nullptr);
  EXPECT_EQ(e.result, 1) << e.log;
  EXPECT_EQ(e.data, BaseText());
}

// Protected members of older format versions: their cipher is not supported, the bytes
// are read as they are and the CRC rejects the result.
TEST(Malformed, OlderCipherIsNotApplied) {
  RarTestMember m = CompressedMember();
  m.version = 15;
  m.encrypted = true;
  RarArchiveOptions options;
  options.password = "QuRalt";
  TempFolder folder{false};
  WriteFileBytes(folder.File("o.rar"), BuildRarArchive({m}, options));
  const Extraction e = Extract(folder, folder.File("o.rar"), "data.txt", "QuRalt");
  EXPECT_EQ(e.result, 0);
  EXPECT_NE(e.log.find("Old Crypt() not supported!"), std::string::npos) << e.log;
  EXPECT_NE(e.log.find(kCrcError), std::string::npos) << e.log;
}

TEST(Malformed, ListingEndsAtTheLastBlock) {
  TempFolder folder{false};
  const Bytes base = BaseArchive();
  WriteFileBytes(folder.File("a.rar"), Bytes(base.begin(), base.end() - 100));
  SetRarDebugLogPath(folder.File("list.txt").c_str());
  RarMemberInfo* list = nullptr;
  EXPECT_EQ(ListRarArchive(folder.File("a.rar").c_str(), &list), 1) << "a cut data area still lists its header";
  FreeRarMemberList(list);
  SetRarDebugLogPath(nullptr);
  const Bytes log = ReadFileBytes(folder.File("list.txt"));
  EXPECT_NE(std::string(log.begin(), log.end()).find("Couldn't read next filename from archive (I/O error)."),
            std::string::npos);
}

// A member that says it is shorter than its data: the last flush wraps past the window's
// end, and its bound must cover both pieces, not just the first.
TEST(Malformed, WrappedFlushIsBounded) {
  // 1000 literals, then matches of 250 bytes; the size in the header ends 100 bytes into
  // a match past the first megabyte, so the last match runs over it.
  Rar20Stream s;
  const Bytes noise = NoiseData(1000, 9);
  for (uint8_t b : noise) s.Literal(b);
  while (s.Produced().size() < 1102000) ASSERT_TRUE(s.Match(250, 1000));
  RarTestMember m;
  m.name = "data.txt";
  m.plain = s.Produced();
  m.packed = s.Finish().at(0);
  m.unpackedSizeOverride = 1000 + 250 * 4400 + 100;
  TempFolder folder{false};
  WriteFileBytes(folder.File("w.rar"), BuildRarArchive({m}, {}));
  const Extraction e = Extract(folder, folder.File("w.rar"), "data.txt", nullptr);
  EXPECT_EQ(e.result, 0);
  EXPECT_NE(e.log.find("Fatal! Buffer overrun during decompression!"), std::string::npos) << e.log;
}

TEST(Malformed, MissingArchive) {
  TempFolder folder{false};
  const Extraction e = Extract(folder, folder.File("none.rar"), "data.txt", "QuRalt");
  EXPECT_EQ(e.result, 0);
  EXPECT_NE(e.log.find("Error opening file."), std::string::npos) << e.log;
  RarMemberInfo* list = reinterpret_cast<RarMemberInfo*>(1);
  EXPECT_EQ(ListRarArchive(folder.File("none.rar").c_str(), &list), 0);
  EXPECT_EQ(list, nullptr);
}

TEST(Malformed, OverlongInputsAreBounded) {
  TempFolder folder{false};
  WriteFileBytes(folder.File("a.rar"), BaseArchive());
  const std::string hugeName(5000, 'x');
  const std::string hugePassword(5000, 'p');
  const Extraction e = Extract(folder, folder.File("a.rar"), hugeName, hugePassword.c_str());
  EXPECT_EQ(e.result, 0);
  const Extraction ok = Extract(folder, folder.File("a.rar"), "data.txt", hugePassword.c_str());
  EXPECT_EQ(ok.result, 1) << "an unprotected member ignores the password";
  uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ExtractRarMember(&data, &size, nullptr, folder.File("a.rar").c_str(), nullptr), 0);
  EXPECT_EQ(ExtractRarMember(&data, &size, "data.txt", nullptr, nullptr), 0);
  EXPECT_EQ(data, nullptr);
}

// Random damage anywhere in packed, protected and audio data: the decoder must stay in
// its buffers and end every time. The CRC then rejects the result.
TEST(Malformed, RandomDamageNeverEscapes) {
  RarTestMember lz = CompressedMember();
  RarTestMember audio;
  audio.name = "data.txt";
  audio.plain = WaveData(30000, 3, 4);
  audio.packed = PackRar20Audio(audio.plain, 3);
  RarTestMember secret = CompressedMember();
  secret.encrypted = true;
  RarArchiveOptions crypt;
  crypt.password = "QuRalt";
  const Bytes archives[] = {BuildRarArchive({lz}, {}), BuildRarArchive({audio}, {}), BuildRarArchive({secret}, crypt)};
  TempFolder folder{false};
  uint32_t state = 12345;
  int failures = 0;
  for (int round = 0; round < 240; ++round) {
    Bytes b = archives[round % 3];
    const int flips = 1 + round % 7;
    for (int f = 0; f < flips; ++f) {
      state = state * 1103515245u + 12345u;
      const size_t at = kMainEnd + 40 + (state >> 8) % (b.size() - kMainEnd - 40);
      b[at] = uint8_t(state >> 3);
    }
    // Every few rounds also cut the data short.
    if (round % 5 == 0) b.resize(b.size() - (state >> 4) % (b.size() - kMainEnd - 40));
    WriteFileBytes(folder.File("f.rar"), b);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const int result = ExtractRarMember(&data, &size, "data.txt", folder.File("f.rar").c_str(), "QuRalt");
    if (!result) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
      ++failures;
    }
    std::free(data);
  }
  EXPECT_GT(failures, 200);
}

// Hand-made code tables: a repeat of the previous length at the very first position, an
// empty main table and an over-full one all decode without leaving the tables.
TEST(Malformed, DamagedCodeTables) {
  struct TableCase {
    const char* name;
    Bytes packed;
  };
  auto bits = [](const std::string& text) {
    Bytes out((text.size() + 7) / 8 + 8, 0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
  };
  // Bit-length code: symbols 16 and 18 with one bit each ('0' and '1').
  const std::string lzHeader = "00" + std::string(16 * 4, '0') + "0001" + "0000" + "0001";
  const TableCase cases[] = {
      {"repeat at first position", bits(lzHeader + "0" + "11" + std::string(40, '1'))},
      {"all bit lengths 15", Bytes(300, 0x3F)},
      {"all ones", Bytes(2000, 0xFF)},
      {"all zeros", Bytes(2000, 0x00)},
      {"audio header, 4 channels", {0xB0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RarTestMember m;
    m.name = "data.txt";
    m.plain = BaseText();
    m.packed = c.packed;
    TempFolder folder{false};
    WriteFileBytes(folder.File("t.rar"), BuildRarArchive({m}, {}));
    const Extraction e = Extract(folder, folder.File("t.rar"), "data.txt", nullptr);
    EXPECT_EQ(e.result, 0);
    EXPECT_NE(e.log.find(kCrcError), std::string::npos) << e.log;
  }
}

}  // namespace
}  // namespace rartest
