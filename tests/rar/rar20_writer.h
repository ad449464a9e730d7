#pragma once
// A RAR 2.0 writer for the tests only: it packs data with the format's LZ and audio
// coding so that every code path of the reader can be reached on purpose, and wraps the
// packed members into archives (plain or solid, stored or compressed, with or without a
// password). Archives it writes were checked with an independent reader (Debian's unar)
// before the tests trusted their expected bytes.
//
// It keeps its own copy of the format's length and distance tables rather than sharing the
// reader's: it is an independent encoder, so a wrong entry in the reader's tables makes the
// two disagree and a test fail, instead of being written into every test archive as well.
#include <cstdint>
#include <string>
#include <vector>

namespace rartest {

using Bytes = std::vector<uint8_t>;

// Code classes of the main table, counted so that tests can show what they covered.
struct Rar20Stats {
  int literals = 0;
  int repeatLast = 0;                        // 256: last length and distance again
  int oldDistance = 0;                       // 257..260
  int oldDistanceSlot[5] = {0, 0, 0, 0, 0};  // by how far back in the ring (1..4)
  int shortMatch = 0;                        // 261..268
  int longMatch = 0;                         // 270..297
  int bonus257 = 0;                          // old-distance matches that got the extra length from distance 257
  int bonus2000 = 0;                         // matches that got the extra length from distance 0x2000
  int bonus40000 = 0;                        // matches that got the extra length from distance 0x40000
  int tableSwitches = 0;
  int audioBytes = 0;
};

enum class MatchCode { Any, RepeatLast, OldDistance, Short, Long };

// One packed stream, possibly spanning the members of a solid archive. The plain bytes it
// stands for accumulate in Produced(); every call mirrors the unpacker's state so that the
// writer picks codes the unpacker will read back to exactly those bytes.
class Rar20Stream {
public:
  // The first table block: LZ (channels 0) or audio with 1..4 channels.
  explicit Rar20Stream(int audioChannels = 0);

  void Literal(uint8_t value);
  // Copies length bytes from distance back. Picks the code (or uses the one asked for);
  // returns false, writing nothing, when that code cannot express the match.
  bool Match(uint32_t length, uint32_t distance, MatchCode code = MatchCode::Any);
  // Audio bytes for the current audio block (channels interleaved byte by byte).
  void Audio(const uint8_t* data, size_t size);
  // Ends the current table block and starts a new one (LZ with 0, audio with 1..4
  // channels). keepPrevious codes the new lengths as changes of the previous ones.
  void SwitchTables(int audioChannels = 0, bool keepPrevious = false);
  // Ends the current member: the following calls belong to the next member of a solid
  // archive.
  void EndMember();

  // Greedy LZ packing of data through the calls above (hash chains, old distances).
  // switchEvery > 0 starts fresh LZ tables every that many bytes.
  void PackLz(const uint8_t* data, size_t size, size_t switchEvery = 0);

  // The packed bytes of every member ended so far (EndMember is implied for the last one).
  std::vector<Bytes> Finish();
  const Bytes& Produced() const { return produced_; }
  // Plain sizes of the members (after Finish).
  const std::vector<size_t>& MemberSizes() const { return memberSizes_; }
  const Rar20Stats& Stats() const { return stats_; }

  struct Part {
    uint8_t table;  // 0 raw bits, 1 LD, 2 DD, 3 RD, 4 + c MD[c]
    uint8_t bits;   // for raw bits
    uint16_t value;
  };
  struct Token {
    Part parts[4];
    uint8_t count;
    int32_t switchTo;  // >= 0: the table block that starts after this token
  };
  struct Block {
    int channels;  // 0: LZ
    bool keepPrevious;
    size_t firstToken;
  };

private:
  void AddCopy(uint32_t length, uint32_t distance);
  bool AudioBlock() const { return blocks_.back().channels > 0; }

  std::vector<Token> tokens_;
  std::vector<Block> blocks_;
  std::vector<size_t> memberEnds_;  // token index where each member ends
  std::vector<size_t> memberPlainEnds_;
  std::vector<size_t> memberSizes_;
  Bytes produced_;
  Rar20Stats stats_;

  // The unpacker's state as it will be when it reads the next token.
  uint32_t oldDist_[4] = {0, 0, 0, 0};
  uint32_t oldDistIndex_ = 0;
  uint32_t lastDist_ = 0;
  uint32_t lastLength_ = 0;
  int curChannel_ = 0;
  int channelDelta_ = 0;
  struct AudioChannel {
    int k[5];
    int d[4];
    int lastDelta;
    unsigned dif[11];
    unsigned byteCount;
    int lastChar;
  } audio_[4];
};

// One member of a test archive.
struct RarTestMember {
  std::string name;
  Bytes plain;   // the bytes the member stands for (its CRC and size)
  Bytes packed;  // compressed data; ignored for stored members
  bool stored = false;
  bool encrypted = false;
  uint8_t version = 20;
  uint8_t hostOs = 2;
  uint32_t unpackedSizeOverride = 0xFFFFFFFFu;  // tests of damaged headers
};

struct RarArchiveOptions {
  bool solid = false;
  std::string password;        // used for members marked encrypted
  size_t mainHeaderExtra = 0;  // bytes appended to the main header
};

Bytes BuildRarArchive(const std::vector<RarTestMember>& members, const RarArchiveOptions& options);

// One compressed (LZ) member of data, with fresh tables every switchEvery bytes.
Bytes PackRar20(const Bytes& data, size_t switchEvery = 0);
// One audio member of data with the given channel count.
Bytes PackRar20Audio(const Bytes& data, int channels);

}  // namespace rartest
