// The test-only RAR 2.0 encoder: tables, LZ and audio coding, Huffman lengths, and the archive
// blocks. Its tables are its own on purpose (see the header): never include the reader's.
#include "rar/rar20_writer.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <stdexcept>

#include "engine/archive/urarlib/rar_cipher.h"
#include "engine/archive/urarlib/rar_crc.h"

namespace rartest {
namespace {

// Length slots: a slot's base from kLDecode plus kLBits extra bits covers base to base + 2^bits -
// 1, so slot 9 (base 10, one bit) covers 10 and 11. Match uses these for long and old-distance
// lengths.
const uint32_t kLDecode[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                               24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Distance slots for long matches, indexed by distance - 1; slot 26 has base 8192 and 12 extra
// bits, so it covers distance - 1 from 8192 to 12287.
const uint32_t kDDecode[48] = {0,      1,      2,      3,      4,      6,      8,      12,     16,     24,
                               32,     48,     64,     96,     128,    192,    256,    384,    512,    768,
                               1024,   1536,   2048,   3072,   4096,   6144,   8192,   12288,  16384,  24576,
                               32768,  49152,  65536,  98304,  131072, 196608, 262144, 327680, 393216, 458752,
                               524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
const uint8_t kDBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                            7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                            15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
// Short-match distance slots for distance - 1 below 256; for example, distance 20 gives 19, which
// is slot 3 (base 16, 4 bits) with extra value 3.
const uint32_t kSDDecode[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kSDBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// The LZ table is laid out as 298 main symbols, then 48 distance and 28 repeat-length symbols: 298
// + 48 + 28 = 374.
constexpr int kMainSymbols = 298;
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatSymbols = 28;
constexpr int kAudioSymbols = 257;
constexpr int kLzTableSize = 374;
// Audio blocks use 257 symbols per channel, and the two-bit channel field allows four channels: 4
// x 257 = 1028, the size of every previous-table array.
constexpr int kMaxTableSize = 1028;
// Part tags: kRaw parts are written as plain bits, kLD, kDD and kRD select the LZ sub-tables, and
// kMD + c selects the table of audio channel c.
constexpr uint8_t kRaw = 0, kLD = 1, kDD = 2, kRD = 3, kMD = 4;

// Index of the base entry that holds value (the largest base not above it).
template <size_t N>
int FindSlot(const uint32_t (&bases)[N], uint32_t value) {
  // Scans every entry, so with ascending bases the last base not above value wins; a value below
  // all bases yields slot 0. FindSlot(kLDecode, 13) returns 10, whose base is 12.
  int slot = 0;
  for (size_t i = 0; i < N; ++i)
    if (bases[i] <= value) slot = int(i);
  return slot;
}

class BitWriter {
public:
  // Writes the low bits of value most significant bit first and flushes each full byte; Put(5, 3)
  // appends the bits 1, 0, 1.
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = (acc_ << 1) | ((value >> i) & 1);
      if (++count_ == 8) {
        bytes_.push_back(uint8_t(acc_));
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // Ends the member's data. Two zero bytes follow the last code: readers may peek a few
  // bytes past it (unar refuses a stream that ends right at its last bit), and fewer than
  // five bytes after the last code never read as a final table switch.
  Bytes Take() {
    // A partial last byte is padded with zero bits at its low end.
    if (count_) bytes_.push_back(uint8_t(acc_ << (8 - count_)));
    bytes_.push_back(0);
    bytes_.push_back(0);
    acc_ = 0;
    count_ = 0;
    Bytes out;
    // Swapping hands over the bytes and leaves the writer empty for the next member.
    out.swap(bytes_);
    return out;
  }

private:
  Bytes bytes_;
  uint32_t acc_ = 0;
  int count_ = 0;
};

// Code lengths of at most 15 bits for the given frequencies (0 = unused symbol).
std::vector<uint8_t> HuffmanLengths(std::vector<uint64_t> freq, int limit = 15) {
  const size_t n = freq.size();
  std::vector<uint8_t> lengths(n, 0);
  size_t used = 0;
  for (uint64_t f : freq) used += f != 0;
  if (used == 0) return lengths;
  // A single used symbol still gets a one-bit code, since a tree with one leaf would give it
  // length 0.
  if (used == 1) {
    for (size_t i = 0; i < n; ++i)
      if (freq[i]) lengths[i] = 1;
    return lengths;
  }
  for (;;) {
    struct Node {
      uint64_t weight;
      int left, right;
    };
    std::vector<Node> nodes;
    using Entry = std::pair<uint64_t, int>;
    // This is a min-heap by weight; ties between equal weights break on node index.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    for (size_t i = 0; i < n; ++i) {
      if (!freq[i]) continue;
      // Leaves have left = -1 and keep their symbol in right.
      nodes.push_back({freq[i], -1, int(i)});
      heap.push({freq[i], int(nodes.size() - 1)});
    }
    while (heap.size() > 1) {
      const Entry a = heap.top();
      heap.pop();
      const Entry b = heap.top();
      heap.pop();
      nodes.push_back({a.first + b.first, a.second, b.second});
      heap.push({a.first + b.first, int(nodes.size() - 1)});
    }
    int longest = 0;
    // Walks the tree from the root with an explicit stack, giving each leaf its depth as its code
    // length.
    std::vector<std::pair<int, int>> stack = {{heap.top().second, 0}};
    while (!stack.empty()) {
      const auto [index, depth] = stack.back();
      stack.pop_back();
      const Node& node = nodes[index];
      if (node.left < 0) {
        lengths[node.right] = uint8_t(depth);
        longest = std::max(longest, depth);
      } else {
        stack.push_back({node.left, depth + 1});
        stack.push_back({node.right, depth + 1});
      }
    }
    if (longest <= limit) return lengths;
    // When the tree is too deep, every used frequency is halved, rounding up so none becomes zero,
    // and the tree is rebuilt. Flatter weights give a shallower tree, and this repeats until the
    // longest code fits within limit.
    for (uint64_t& f : freq)
      if (f) f = (f + 1) / 2;
  }
}

// Canonical codes: by length, then by symbol, counting up.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  // The codes of each length continue from the previous length shifted left one bit, so lengths 1,
  // 2, 2 give codes 0, 10, 11. Unused symbols keep code 0 and are never written.
  std::vector<uint16_t> codes(lengths.size(), 0);
  uint32_t code = 0;
  for (int l = 1; l <= 15; ++l) {
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == l) codes[s] = uint16_t(code++);
    code <<= 1;
  }
  return codes;
}

// Code tables of one block. lengths is the concatenation that WriteTables sends; codes and
// codeLengths hold the sub-tables, indexed the way Finish maps part tags.
struct BlockCodes {
  std::vector<uint8_t> lengths;    // the whole table (374 or channels x 257)
  std::vector<uint16_t> codes[4];  // LD, DD, RD, or MD[c]
  std::vector<uint8_t> codeLengths[4];
};

// Writes the table header and the code lengths the way the unpacker reads them.
void WriteTables(BitWriter& out, int channels, bool keepPrevious, const std::vector<uint8_t>& lengths,
                 uint8_t (&previous)[kMaxTableSize]) {
  // Header bits: the high bit marks an audio block and the low bit keeps the previous lengths. An
  // audio block then stores its channel count minus one in two bits.
  out.Put((channels > 0 ? 2u : 0u) | (keepPrevious ? 1u : 0u), 2);
  if (channels > 0) out.Put(uint32_t(channels - 1), 2);
  // Without keepPrevious the deltas below are taken against zero, so each symbol is the plain
  // length.
  if (!keepPrevious) std::memset(previous, 0, kMaxTableSize);
  const int size = int(lengths.size());
  uint8_t all[kMaxTableSize];
  // Entries past this table's size keep their previous values, so previous stays whole for later
  // blocks.
  std::memcpy(all, previous, kMaxTableSize);
  for (int i = 0; i < size; ++i) all[i] = lengths[i];

  struct Code {
    uint8_t symbol;
    uint8_t extraBits;
    uint16_t extra;
  };
  std::vector<Code> sequence;
  // Run-length pass. Long zero runs use symbol 18 (11 to 138, 7 extra bits) and shorter ones use
  // 17 (3 to 10, 3 bits). Repeats of the preceding length use 16 (3 to 6, 2 bits). Anything else
  // is coded as its difference from the previous table mod 16. A run of 20 zeros becomes symbol 18
  // with extra value 9.
  for (int i = 0; i < size;) {
    int run = 1;
    while (i + run < size && all[i + run] == all[i]) ++run;
    if (all[i] == 0 && run >= 11) {
      const int n = std::min(run, 138);
      sequence.push_back({18, 7, uint16_t(n - 11)});
      i += n;
    } else if (all[i] == 0 && run >= 3) {
      const int n = std::min(run, 10);
      sequence.push_back({17, 3, uint16_t(n - 3)});
      i += n;
    } else if (i > 0 && all[i] == all[i - 1] && run >= 3) {
      const int n = std::min(run, 6);
      sequence.push_back({16, 2, uint16_t(n - 3)});
      i += n;
    } else {
      sequence.push_back({uint8_t((all[i] - previous[i]) & 15), 0, 0});
      ++i;
    }
  }
  std::vector<uint64_t> freq(19, 0);
  for (const Code& c : sequence) freq[c.symbol]++;
  // The 19 run-length symbols get their own Huffman code, sent first as 19 four-bit lengths; the
  // limit of 15 keeps each length within four bits.
  const std::vector<uint8_t> bitLengths = HuffmanLengths(freq);
  const std::vector<uint16_t> bitCodes = CanonicalCodes(bitLengths);
  for (int i = 0; i < 19; ++i) out.Put(bitLengths[i], 4);
  for (const Code& c : sequence) {
    out.Put(bitCodes[c.symbol], bitLengths[c.symbol]);
    if (c.extraBits) out.Put(c.extra, c.extraBits);
  }
  // The written table becomes the base for the deltas of the next block.
  std::memcpy(previous, all, kMaxTableSize);
}

}  // namespace

Rar20Stream::Rar20Stream(int audioChannels) {
  std::memset(audio_, 0, sizeof audio_);
  // Block 0 starts at token 0 with the requested channel count; zero means an LZ block.
  blocks_.push_back({audioChannels, false, 0});
}

void Rar20Stream::Literal(uint8_t value) {
  if (AudioBlock()) throw std::logic_error("literal in an audio block");
  Token t{};
  t.parts[0] = {kLD, 0, value};
  t.count = 1;
  t.switchTo = -1;
  tokens_.push_back(t);
  produced_.push_back(value);
  stats_.literals++;
}

void Rar20Stream::AddCopy(uint32_t length, uint32_t distance) {
  // Keeps the last four distances in a ring indexed by oldDistIndex_, plus the last length and
  // distance for the repeat-last code.
  oldDist_[oldDistIndex_ & 3] = distance;
  oldDistIndex_++;
  lastDist_ = distance;
  lastLength_ = length;
  const size_t from = produced_.size() - distance;
  // Copies byte by byte so an overlapping copy works: distance 1 with length 5 repeats the last
  // byte five times. Indexing rather than holding a pointer stays valid while push_back
  // reallocates.
  for (uint32_t i = 0; i < length; ++i) produced_.push_back(produced_[from + i]);
}

bool Rar20Stream::Match(uint32_t length, uint32_t distance, MatchCode code) {
  // A refused match adds no token and leaves the distance history untouched, so callers can retry
  // with a shorter length.
  if (AudioBlock() || distance == 0 || distance > produced_.size() || distance >= 0x100000) return false;
  Token t{};
  t.switchTo = -1;
  // Far distances raise the minimum match length: by one from 0x2000 and by two from 0x40000.
  const uint32_t farBonus = (distance >= 0x40000) + (distance >= 0x2000);

  // The codes are tried in this order: repeat last (symbol 256, same length and distance as the
  // previous match), an old distance, a short match, then a long match. code restricts the choice
  // to one of them.
  if ((code == MatchCode::Any || code == MatchCode::RepeatLast) && lastLength_ > 0 && length == lastLength_ &&
      distance == lastDist_) {
    t.parts[0] = {kLD, 0, 256};
    t.count = 1;
    tokens_.push_back(t);
    stats_.repeatLast++;
    AddCopy(length, distance);
    return true;
  }
  if (code == MatchCode::Any || code == MatchCode::OldDistance) {
    // Old-distance matches add one more for distances of 257 and up. For distance 300 and length 5
    // the bonus is 1 and the base is 2, which is slot 2 with no extra bits.
    const uint32_t bonus = farBonus + (distance >= 257);
    for (uint32_t k = 1; k <= 4; ++k) {
      // k = 1 is the newest distance; the symbol 256 + k tells the reader which one was used.
      if (oldDist_[(oldDistIndex_ - k) & 3] != distance) continue;
      // A length that cannot be coded at this slot ends the search; with Any, the short and long
      // codes are still tried.
      if (length < 2 + bonus || length - 2 - bonus > 255) break;
      const uint32_t base = length - 2 - bonus;
      const int r = FindSlot(kLDecode, base);
      t.parts[0] = {kLD, 0, uint16_t(256 + k)};
      t.parts[1] = {kRD, 0, uint16_t(r)};
      t.parts[2] = {kRaw, kLBits[r], uint16_t(base - kLDecode[r])};
      t.count = 3;
      tokens_.push_back(t);
      stats_.oldDistance++;
      stats_.oldDistanceSlot[k]++;
      if (distance >= 257) stats_.bonus257++;
      if (distance >= 0x2000) stats_.bonus2000++;
      if (distance >= 0x40000) stats_.bonus40000++;
      AddCopy(length, distance);
      return true;
    }
    if (code == MatchCode::OldDistance) return false;
  }
  if ((code == MatchCode::Any || code == MatchCode::Short) && length == 2 && distance <= 256) {
    // Short matches cover length 2 at distances up to 256, using symbols 261 to 268.
    const int k = FindSlot(kSDDecode, distance - 1);
    t.parts[0] = {kLD, 0, uint16_t(261 + k)};
    t.parts[1] = {kRaw, kSDBits[k], uint16_t(distance - 1 - kSDDecode[k])};
    t.count = 2;
    tokens_.push_back(t);
    stats_.shortMatch++;
    AddCopy(length, distance);
    return true;
  }
  // Long match example: distance 0x3000 gives farBonus 1, so length 10 has base 6, slot 6 and
  // symbol 276. distance - 1 = 12287 falls in distance slot 26 with extra value 4095.
  if ((code == MatchCode::Any || code == MatchCode::Long) && length >= 3 + farBonus && length - 3 - farBonus <= 255) {
    const uint32_t base = length - 3 - farBonus;
    const int k = FindSlot(kLDecode, base);
    const int d = FindSlot(kDDecode, distance - 1);
    t.parts[0] = {kLD, 0, uint16_t(270 + k)};
    t.parts[1] = {kRaw, kLBits[k], uint16_t(base - kLDecode[k])};
    t.parts[2] = {kDD, 0, uint16_t(d)};
    t.parts[3] = {kRaw, kDBits[d], uint16_t(distance - 1 - kDDecode[d])};
    t.count = 4;
    tokens_.push_back(t);
    stats_.longMatch++;
    if (distance >= 0x2000) stats_.bonus2000++;
    if (distance >= 0x40000) stats_.bonus40000++;
    AddCopy(length, distance);
    return true;
  }
  return false;
}

void Rar20Stream::Audio(const uint8_t* data, size_t size) {
  // The block's channel count decides how the bytes are split; curChannel_ moves to the next
  // channel after each byte.
  const int channels = blocks_.back().channels;
  if (channels == 0) throw std::logic_error("audio bytes in an LZ block");
  for (size_t i = 0; i < size; ++i) {
    AudioChannel& v = audio_[curChannel_];
    v.byteCount++;
    // Shifts the channel's delta history before predicting, which is the order the prediction
    // below depends on.
    v.d[3] = v.d[2];
    v.d[2] = v.d[1];
    v.d[1] = v.lastDelta - v.d[0];
    v.d[0] = v.lastDelta;
    const int predicted = ((8 * v.lastChar + v.k[0] * v.d[0] + v.k[1] * v.d[1] + v.k[2] * v.d[2] + v.k[3] * v.d[3] +
                            v.k[4] * channelDelta_) >>
                           3) &
                          0xFF;
    const uint8_t ch = data[i];
    // The coded symbol is the prediction minus the real byte, mod 256.
    const uint32_t delta = uint32_t(predicted - ch) & 0xFF;
    const int d = int(int8_t(uint8_t(delta))) * 8;
    // Accumulates the error each predictor variant would have had: the plain delta, and the delta
    // adjusted by each history term and by the previous channel's delta, in both signs.
    const int probes[11] = {d,          d - v.d[0], d + v.d[0], d - v.d[1],        d + v.d[1],       d - v.d[2],
                            d + v.d[2], d - v.d[3], d + v.d[3], d - channelDelta_, d + channelDelta_};
    for (int j = 0; j < 11; ++j) v.dif[j] += unsigned(probes[j] < 0 ? -probes[j] : probes[j]);
    v.lastDelta = int(int8_t(uint8_t(ch - v.lastChar)));
    // channelDelta_ is shared, so the next byte, usually from the next channel, is predicted
    // partly from this channel's change.
    channelDelta_ = v.lastDelta;
    v.lastChar = ch;
    // Every 32 bytes, the variant with the smallest error moves one coefficient: odd indexes lower
    // k[(index - 1) / 2], even ones raise it, and index 0 changes nothing. The errors then restart
    // from zero.
    if ((v.byteCount & 0x1F) == 0) {
      unsigned minDif = v.dif[0];
      int minIndex = 0;
      for (int j = 1; j < 11; ++j)
        if (v.dif[j] < minDif) {
          minDif = v.dif[j];
          minIndex = j;
        }
      std::memset(v.dif, 0, sizeof v.dif);
      if (minIndex > 0) {
        int& k = v.k[(minIndex - 1) / 2];
        if (minIndex % 2 == 1) {
          if (k >= -16) k--;
        } else {
          if (k < 16) k++;
        }
      }
    }
    Token t{};
    t.parts[0] = {uint8_t(kMD + curChannel_), 0, uint16_t(delta)};
    t.count = 1;
    t.switchTo = -1;
    tokens_.push_back(t);
    produced_.push_back(ch);
    stats_.audioBytes++;
    if (++curChannel_ == channels) curChannel_ = 0;
  }
}

void Rar20Stream::SwitchTables(int audioChannels, bool keepPrevious) {
  Token t{};
  // The switch symbol is 269 in an LZ block or 256 in the current channel's audio table. It is
  // coded with the old block's tables.
  t.parts[0] = AudioBlock() ? Part{uint8_t(kMD + curChannel_), 0, 256} : Part{kLD, 0, 269};
  t.count = 1;
  t.switchTo = int32_t(blocks_.size());
  tokens_.push_back(t);
  // The new block starts right after the switch token, and Finish writes its tables at that point.
  blocks_.push_back({audioChannels, keepPrevious, tokens_.size()});
  // A channel index beyond the new count restarts at channel 0.
  if (audioChannels > 0 && curChannel_ >= audioChannels) curChannel_ = 0;
  stats_.tableSwitches++;
}

void Rar20Stream::EndMember() {
  // Member boundaries are recorded as token and plain-byte offsets; the size is relative to the
  // end of the previous member.
  const size_t start = memberPlainEnds_.empty() ? 0 : memberPlainEnds_.back();
  memberEnds_.push_back(tokens_.size());
  memberPlainEnds_.push_back(produced_.size());
  memberSizes_.push_back(produced_.size() - start);
}

void Rar20Stream::PackLz(const uint8_t* data, size_t size, size_t switchEvery) {
  constexpr int kHashBits = 16;
  constexpr int kChainDepth = 24;
  constexpr uint32_t kMaxLength = 257;
  constexpr size_t kMaxDistance = 0xFFF00;
  const size_t base = produced_.size();
  // Hash chains over three-byte prefixes: head holds the newest position for each hash, and chain
  // links each position to the previous one with the same hash.
  std::vector<int64_t> head(size_t(1) << kHashBits, -1);
  std::vector<int64_t> chain(size, -1);
  auto hash = [&](size_t i) {
    return (uint32_t(data[i]) * 2654435761u ^ uint32_t(data[i + 1]) * 40503u ^ uint32_t(data[i + 2])) &
           ((1u << kHashBits) - 1);
  };
  auto insert = [&](size_t i) {
    // The last two positions are not hashed, since the hash reads two bytes ahead.
    if (i + 2 >= size) return;
    const uint32_t h = hash(i);
    chain[i] = head[h];
    head[h] = int64_t(i);
  };
  auto matchLength = [&](size_t i, size_t distance) {
    // Only within this call's data: earlier bytes are reached through old distances.
    if (distance == 0 || distance > i) return uint32_t(0);
    uint32_t n = 0;
    while (i + n < size && n < kMaxLength && data[i + n] == data[i + n - distance]) ++n;
    return n;
  };
  size_t nextSwitch = switchEvery;
  size_t i = 0;
  while (i < size) {
    // The check runs only at token boundaries, so a long match can delay a switch past switchEvery
    // bytes. Each switch starts fresh LZ tables.
    if (switchEvery && i >= nextSwitch) {
      SwitchTables(0, false);
      nextSwitch += switchEvery;
    }
    uint32_t bestLength = 0;
    size_t bestDistance = 0;
    for (uint32_t k = 1; k <= 4; ++k) {
      const size_t distance = oldDist_[(oldDistIndex_ - k) & 3];
      const uint32_t n = matchLength(i, distance);
      // Old distances are tried first. A later slot replaces the best on equal length, and any
      // slot replaces it when it is at least two bytes longer.
      if (n > bestLength + 1 || (n >= 2 && n >= bestLength)) {
        bestLength = n;
        bestDistance = distance;
      }
    }
    if (i + 2 < size) {
      int64_t candidate = head[hash(i)];
      // Walks at most 24 chain links. The links point to older positions, so once a distance
      // exceeds kMaxDistance every further one does too.
      for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth, candidate = chain[candidate]) {
        const size_t distance = i - size_t(candidate);
        if (distance > kMaxDistance) break;
        const uint32_t n = matchLength(i, distance);
        // A chain match must beat the current best by two bytes to replace it.
        if (n > bestLength + 1) {
          bestLength = n;
          bestDistance = distance;
        }
      }
    }
    bool done = false;
    // If Match refuses the length, for example one the old-distance code cannot hold, shorter
    // lengths at the same distance are tried; they still match because they are prefixes. Below 2,
    // the byte goes out as a literal.
    while (bestLength >= 2 && !done) {
      done = Match(bestLength, uint32_t(bestDistance));
      if (!done) --bestLength;
    }
    const size_t advance = done ? bestLength : 1;
    if (!done) Literal(data[i]);
    // Every consumed position is hashed so that later matches can reach into the copied bytes.
    for (size_t j = 0; j < advance; ++j) insert(i + j);
    i += advance;
  }
  (void)base;
}

std::vector<Bytes> Rar20Stream::Finish() {
  // Closes a last member unless the previous EndMember already ends at the current token and byte
  // counts. This also guarantees at least one member, so at(0) in the pack helpers always finds
  // one.
  if (memberEnds_.empty() || memberEnds_.back() != tokens_.size() || memberPlainEnds_.back() != produced_.size())
    EndMember();

  // Frequencies and codes of every table block.
  std::vector<BlockCodes> codes(blocks_.size());
  {
    std::vector<std::vector<uint64_t>> freq(blocks_.size());
    for (size_t b = 0; b < blocks_.size(); ++b)
      freq[b].assign(blocks_[b].channels ? size_t(blocks_[b].channels) * kAudioSymbols : kLzTableSize, 0);
    size_t block = 0;
    for (const Token& t : tokens_) {
      for (int p = 0; p < t.count; ++p) {
        const Part& part = t.parts[p];
        switch (part.table) {
          case kRaw: break;
          case kLD: freq[block][part.value]++; break;
          case kDD: freq[block][kMainSymbols + part.value]++; break;
          case kRD: freq[block][kMainSymbols + kDistanceSymbols + part.value]++; break;
          default: freq[block][size_t(part.table - kMD) * kAudioSymbols + part.value]++; break;
        }
      }
      // The block changes only after counting, so a switch token counts toward the block it ends.
      if (t.switchTo >= 0) block = size_t(t.switchTo);
    }
    for (size_t b = 0; b < blocks_.size(); ++b) {
      BlockCodes& c = codes[b];
      std::vector<uint64_t>& f = freq[b];
      auto slice = [&](int table, size_t from, size_t count) {
        // Each sub-table gets its own Huffman code; their lengths are appended in table order to
        // form the table that WriteTables sends.
        c.codeLengths[table] = HuffmanLengths(std::vector<uint64_t>(f.begin() + from, f.begin() + from + count));
        c.codes[table] = CanonicalCodes(c.codeLengths[table]);
        c.lengths.insert(c.lengths.end(), c.codeLengths[table].begin(), c.codeLengths[table].end());
      };
      if (blocks_[b].channels == 0) {
        slice(0, 0, kMainSymbols);
        slice(1, kMainSymbols, kDistanceSymbols);
        slice(2, kMainSymbols + kDistanceSymbols, kRepeatSymbols);
      } else {
        for (int ch = 0; ch < blocks_[b].channels; ++ch) slice(ch, size_t(ch) * kAudioSymbols, kAudioSymbols);
      }
    }
  }

  std::vector<Bytes> members;
  uint8_t previous[kMaxTableSize];
  // previous carries the last written table across blocks and members, so keepPrevious deltas
  // continue across member boundaries.
  std::memset(previous, 0, sizeof previous);
  BitWriter out;
  size_t block = 0;
  WriteTables(out, blocks_[0].channels, blocks_[0].keepPrevious, codes[0].lengths, previous);
  size_t member = 0;
  // Runs one step past the last token so that members ending at the end are flushed. At each
  // boundary, Take ends that member's bit stream while the tables carry on.
  for (size_t i = 0; i <= tokens_.size(); ++i) {
    while (member < memberEnds_.size() && memberEnds_[member] == i) {
      members.push_back(out.Take());
      ++member;
    }
    if (i == tokens_.size()) break;
    const Token& t = tokens_[i];
    const BlockCodes& c = codes[block];
    for (int p = 0; p < t.count; ++p) {
      const Part& part = t.parts[p];
      if (part.table == kRaw) {
        if (part.bits) out.Put(part.value, part.bits);
        continue;
      }
      // Part tags map to sub-tables: kLD, kDD and kRD to 0, 1 and 2, and kMD + c to c.
      const int table = part.table >= kMD ? part.table - kMD : part.table - kLD;
      out.Put(c.codes[table][part.value], c.codeLengths[table][part.value]);
    }
    if (t.switchTo >= 0) {
      block = size_t(t.switchTo);
      // The new tables follow the switch symbol directly in the bit stream.
      WriteTables(out, blocks_[block].channels, blocks_[block].keepPrevious, codes[block].lengths, previous);
    }
  }
  return members;
}

Bytes BuildRarArchive(const std::vector<RarTestMember>& members, const RarArchiveOptions& options) {
  InitRarCrcTable();
  // The fixed seven-byte marker that opens the archive.
  Bytes out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  // Header fields are little-endian: put32 of 0x12345678 appends 78 56 34 12.
  auto put16 = [](Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
  };
  auto headerCrc = [](const Bytes& header) {
    // The header CRC is the low 16 bits of the complemented CRC32 over everything after the two
    // CRC bytes.
    return uint16_t(~RarCrc32(0xFFFFFFFFu, header.data() + 2, header.size() - 2) & 0xFFFF);
  };

  Bytes main;
  // Main header: a CRC placeholder, the block type, flags (0x08 for solid), the header size, then
  // zero fields of 16 and 32 bits. That makes 13 bytes plus mainHeaderExtra zero bytes, which the
  // size counts.
  put16(main, 0);
  main.push_back(0x73);
  put16(main, options.solid ? 0x08 : 0x00);
  put16(main, uint32_t(13 + options.mainHeaderExtra));
  put16(main, 0);
  put32(main, 0);
  main.insert(main.end(), options.mainHeaderExtra, 0);
  // The header CRC covers the fixed part only; the reader does not compare it.
  const uint16_t mainCrc = uint16_t(~RarCrc32(0xFFFFFFFFu, main.data() + 2, 11) & 0xFFFF);
  main[0] = uint8_t(mainCrc);
  main[1] = uint8_t(mainCrc >> 8);
  out.insert(out.end(), main.begin(), main.end());

  for (size_t m = 0; m < members.size(); ++m) {
    const RarTestMember& member = members[m];
    Bytes data = member.stored ? member.plain : member.packed;
    if (member.encrypted) {
      // Encrypted data is padded with zeros to a multiple of 16 before its 16-byte blocks are
      // encrypted, and the packed size below counts the padding. Keys are set from the password
      // for each member and cleared after it.
      data.resize((data.size() + 15) & ~size_t(15), 0);
      SetRarPassword(options.password.c_str());
      for (size_t i = 0; i < data.size(); i += 16) EncryptRar20Block(data.data() + i);
      ClearRarKeys();
    }
    uint16_t flags = 0x8000 | 0x0080;  // a data area follows; 1 MB dictionary
    if (member.encrypted) flags |= 0x04;
    // In a solid archive, every member after the first is flagged as continuing from the one
    // before.
    if (options.solid && m > 0) flags |= 0x10;
    Bytes header;
    put16(header, 0);
    header.push_back(0x74);
    put16(header, flags);
    // The file header size is 32 fixed bytes plus the name.
    put16(header, uint32_t(32 + member.name.size()));
    put32(header, uint32_t(data.size()));
    // The unpacked size comes from the plain bytes unless an override other than 0xFFFFFFFF is
    // given.
    put32(header,
          member.unpackedSizeOverride != 0xFFFFFFFFu ? member.unpackedSizeOverride : uint32_t(member.plain.size()));
    header.push_back(member.hostOs);
    // The file CRC is taken over the plain bytes, not the packed or encrypted data.
    put32(header, ~RarCrc32(0xFFFFFFFFu, member.plain.data(), member.plain.size()));
    put32(header, 0x5A8C6B21u);  // a fixed DOS time: 2025-04-12 13:25:02
    header.push_back(member.version);
    // The method byte is 0x30 for stored members and 0x33 for packed ones.
    header.push_back(member.stored ? 0x30 : 0x33);
    put16(header, uint32_t(member.name.size()));
    put32(header, 0x20);
    header.insert(header.end(), member.name.begin(), member.name.end());
    const uint16_t crc = headerCrc(header);
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

Bytes PackRar20(const Bytes& data, size_t switchEvery) {
  Rar20Stream stream;
  stream.PackLz(data.data(), data.size(), switchEvery);
  // Finish returns one stream per member, and a single PackLz call forms one member.
  return stream.Finish().at(0);
}

Bytes PackRar20Audio(const Bytes& data, int channels) {
  Rar20Stream stream(channels);
  stream.Audio(data.data(), data.size());
  return stream.Finish().at(0);
}

}  // namespace rartest
