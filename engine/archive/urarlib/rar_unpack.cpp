// Unpacking of RAR 2.0 members: the packed-input buffer, the bit reader, the canonical
// Huffman tables, the LZ decoder on its 1 MB circular window and the multimedia (audio)
// predictor.
#include <cstdlib>
#include <cstring>

#include "engine/archive/urarlib/rar_cipher.h"
#include "engine/archive/urarlib/rar_debug_log.h"
#include "engine/archive/urarlib/rar_shared.h"

namespace {

const char kRarSourceName[] = "rar_unpack.cpp";

// Packed input is read in 8 KB pieces; the bit reader peeks up to three bytes ahead, and
// the zeroed slack behind the buffer keeps those peeks inside it when the data ends.
constexpr uint32_t kInputSize = 8192;
constexpr uint32_t kInputKeep = 32;  // bytes carried over to the next piece
constexpr uint32_t kInputSlack = 32;
// Refill points: the main loop consumes at most about 7 bytes per symbol, the table
// reader at most 3 per code length, so these keep every peek inside the valid piece.
constexpr uint32_t kRefillMainLoop = 8162;
constexpr uint32_t kRefillTablesStart = 8167;
constexpr uint32_t kRefillTablesLoop = 8187;

constexpr int kMainSymbols = 298;
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatSymbols = 28;
constexpr int kBitLengthSymbols = 19;
constexpr int kAudioSymbols = 257;
constexpr int kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatSymbols;  // 374
constexpr int kMaxTableSize = 4 * kAudioSymbols;                                // 1028

// A window flush is due this close behind the write position: no single copy is longer.
constexpr uint32_t kFlushMargin = 270;

const uint32_t kLDecode[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                               24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
const uint32_t kDDecode[48] = {0,      1,      2,      3,      4,      6,      8,      12,     16,     24,
                               32,     48,     64,     96,     128,    192,    256,    384,    512,    768,
                               1024,   1536,   2048,   3072,   4096,   6144,   8192,   12288,  16384,  24576,
                               32768,  49152,  65536,  98304,  131072, 196608, 262144, 327680, 393216, 458752,
                               524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
const uint8_t kDBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                            7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                            15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
const uint32_t kSDDecode[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kSDBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Codes of up to this many bits are looked up in one step; longer ones take the
// comparison chain over decodeLen. Both give the same symbol for every bit pattern.
constexpr int kQuickBits = 10;

struct DecodeTable {
  uint32_t size;
  uint32_t decodeLen[16];
  uint32_t decodePos[16];
  uint32_t decodeNum[kMainSymbols];  // the largest table (LD)
  uint16_t quickNum[1 << kQuickBits];
  uint8_t quickLen[1 << kQuickBits];  // 0: the code is longer than kQuickBits
};

// The bit reader's position in the input buffer.
struct BitReader {
  uint32_t addr;  // byte
  uint32_t bit;   // 0..7
};

struct AudioChannel {
  int k1, k2, k3, k4, k5;
  int d1, d2, d3, d4;
  int lastDelta;
  unsigned dif[11];
  unsigned byteCount;
  int lastChar;
};

// Input buffer and bit reader.
uint8_t gInput[kInputSize + kInputSlack];
uint32_t gReadTop = 0;

// Decoder state; in solid archives it carries over from member to member.
uint32_t gPos = 0;
uint32_t gWritePos = 0;
int64_t gRemaining = 0;  // unpacked bytes still to decode, minus one
uint32_t gOldDist[4];
uint32_t gOldDistIndex = 0;
uint32_t gLastDist = 0;
uint32_t gLastLength = 0;

DecodeTable gLD, gDD, gRD, gBD, gMD[4];
uint8_t gPrevLengths[kMaxTableSize];

bool gAudioBlock = false;
int gChannels = 1;
int gCurChannel = 0;
int gChannelDelta = 0;
AudioChannel gAudio[4];

uint8_t* gWindow = nullptr;

BitReader gBits = {0, 0};

inline uint32_t GetBits(const BitReader& br) {
  const uint32_t a = br.addr;
  const uint32_t bits = (uint32_t(gInput[a]) << 16) | (uint32_t(gInput[a + 1]) << 8) | gInput[a + 2];
  return (bits >> (8 - br.bit)) & 0xFFFF;
}

inline void AddBits(BitReader& br, uint32_t n) {
  br.addr += (br.bit + n) >> 3;
  br.bit = (br.bit + n) & 7;
}

inline uint32_t GetBits() { return GetBits(gBits); }
inline void AddBits(uint32_t n) { AddBits(gBits, n); }

inline uint32_t ReadExtraBits(BitReader& br, uint32_t count) {
  if (count == 0) return 0;
  const uint32_t value = GetBits(br) >> (16 - count);
  AddBits(br, count);
  return value;
}

// True once the decoder has consumed more bits than the member's data holds: damaged or
// truncated data, which must end the member instead of running on stale bytes.
inline bool InputExhausted(const BitReader& br) { return br.addr > gReadTop; }

void RefillInputBuffer(bool first) {
  uint32_t count;
  if (first) {
    count = ReadPackedInput(gInput, kInputSize);
    gReadTop = count;
    gBits.addr = 0;
  } else {
    if (gBits.addr < kInputSize - kInputKeep) return;  // not due yet
    if (gBits.addr >= kInputSize) {
      // The refill points keep the reader inside the buffer; should it ever get past,
      // the member ends as exhausted rather than reading on.
      std::memset(gInput, 0, sizeof gInput);
      gReadTop = 0;
      gBits.addr = 1;
      return;
    }
    // Carry the last 32 bytes over; reads stay at multiples of 16 bytes from the start of
    // the member, as the cipher needs.
    std::memmove(gInput, gInput + kInputSize - kInputKeep, kInputKeep);
    gBits.addr &= kInputKeep - 1;
    const uint32_t carried = gReadTop > kInputSize - kInputKeep ? gReadTop - (kInputSize - kInputKeep) : 0;
    count = ReadPackedInput(gInput + kInputKeep, kInputSize - kInputKeep);
    gReadTop = count > 0 ? count + kInputKeep : carried;
  }
  // Whatever lies past the valid bytes reads as zeros, never as stale data.
  std::memset(gInput + gReadTop, 0, sizeof gInput - gReadTop);
}

void BuildDecodeTable(const uint8_t* lengths, DecodeTable& table, int size) {
  uint32_t count[16] = {0};
  for (int i = 0; i < size; ++i) count[lengths[i] & 15]++;
  count[0] = 0;
  table.decodeLen[0] = 0;
  table.decodePos[0] = 0;
  uint32_t n = 0;
  for (int l = 1; l < 16; ++l) {
    n = 2 * (n + count[l]);
    const uint32_t limit = n << (15 - l);
    table.decodeLen[l] = limit > 0xFFFF ? 0xFFFF : limit;
    table.decodePos[l] = table.decodePos[l - 1] + count[l - 1];
  }
  uint32_t next[16];
  std::memcpy(next, table.decodePos, sizeof next);
  std::memset(table.decodeNum, 0, sizeof(uint32_t) * size);
  for (int s = 0; s < size; ++s) {
    const int l = lengths[s] & 15;
    if (l != 0) table.decodeNum[next[l]++] = s;
  }
  table.size = size;
  for (uint32_t i = 0; i < (1u << kQuickBits); ++i) {
    const uint32_t b = i << (16 - kQuickBits);
    uint32_t bits = 1;
    while (bits < 15 && b >= table.decodeLen[bits]) ++bits;
    if (bits > uint32_t(kQuickBits)) {
      table.quickLen[i] = 0;
      continue;
    }
    uint32_t p = table.decodePos[bits] + ((b - table.decodeLen[bits - 1]) >> (16 - bits));
    if (p >= table.size) p = 0;
    table.quickNum[i] = uint16_t(table.decodeNum[p]);
    table.quickLen[i] = uint8_t(bits);
  }
}

__attribute__((always_inline)) inline uint32_t DecodeHuffmanSymbol(BitReader& br, const DecodeTable& table) {
  const uint32_t b = GetBits(br) & 0xFFFE;
  const uint32_t quick = b >> (16 - kQuickBits);
  if (table.quickLen[quick]) {
    AddBits(br, table.quickLen[quick]);
    return table.quickNum[quick];
  }
  const uint32_t* len = table.decodeLen;
  uint32_t n;
  if (b < len[8]) {
    if (b < len[4]) {
      if (b < len[2]) n = b < len[1] ? 1 : 2;
      else n = b < len[3] ? 3 : 4;
    } else {
      if (b < len[6]) n = b < len[5] ? 5 : 6;
      else n = b < len[7] ? 7 : 8;
    }
  } else {
    if (b < len[12]) {
      if (b < len[10]) n = b < len[9] ? 9 : 10;
      else n = b < len[11] ? 11 : 12;
    } else {
      if (b < len[14]) n = b < len[13] ? 13 : 14;
      else n = 15;
    }
  }
  AddBits(br, n);
  uint32_t p = table.decodePos[n] + ((b - len[n - 1]) >> (16 - n));
  if (p >= table.size) p = 0;
  return table.decodeNum[p];
}

inline uint32_t DecodeHuffmanSymbol(const DecodeTable& table) { return DecodeHuffmanSymbol(gBits, table); }

void ReadCodeTables() {
  if (gBits.addr > kRefillTablesStart) RefillInputBuffer(false);
  const uint32_t header = GetBits();
  gAudioBlock = (header & 0x8000) != 0;
  if (!(header & 0x4000)) std::memset(gPrevLengths, 0, sizeof gPrevLengths);
  AddBits(2);
  int tableSize;
  if (gAudioBlock) {
    gChannels = int((header >> 12) & 3) + 1;
    if (gCurChannel >= gChannels) gCurChannel = 0;
    AddBits(2);
    tableSize = gChannels * kAudioSymbols;
  } else {
    tableSize = kLzTableSize;
  }

  uint8_t bitLengths[kBitLengthSymbols];
  for (int i = 0; i < kBitLengthSymbols; ++i) {
    bitLengths[i] = uint8_t(GetBits() >> 12);
    AddBits(4);
  }
  BuildDecodeTable(bitLengths, gBD, kBitLengthSymbols);

  // Lengths past this table's size keep their earlier values for a later delta table.
  uint8_t lengths[kMaxTableSize];
  std::memcpy(lengths, gPrevLengths, sizeof lengths);
  int i = 0;
  while (i < tableSize) {
    if (gBits.addr > kRefillTablesLoop) RefillInputBuffer(false);
    const uint32_t s = DecodeHuffmanSymbol(gBD);
    if (s < 16) {
      lengths[i] = uint8_t((s + gPrevLengths[i]) & 15);
      ++i;
    } else if (s == 16) {
      int n = int(GetBits() >> 14) + 3;
      AddBits(2);
      // A repeat at the very first position has nothing to repeat: damaged data, which
      // we read as zero lengths.
      const uint8_t value = i > 0 ? lengths[i - 1] : 0;
      while (n-- > 0 && i < tableSize) lengths[i++] = value;
    } else {
      int n;
      if (s == 17) {
        n = int(GetBits() >> 13) + 3;
        AddBits(3);
      } else {
        n = int(GetBits() >> 9) + 11;
        AddBits(7);
      }
      while (n-- > 0 && i < tableSize) lengths[i++] = 0;
    }
  }

  if (gAudioBlock) {
    for (int c = 0; c < gChannels; ++c) BuildDecodeTable(lengths + c * kAudioSymbols, gMD[c], kAudioSymbols);
  } else {
    BuildDecodeTable(lengths, gLD, kMainSymbols);
    BuildDecodeTable(lengths + kMainSymbols, gDD, kDistanceSymbols);
    BuildDecodeTable(lengths + kMainSymbols + kDistanceSymbols, gRD, kRepeatSymbols);
  }
  std::memcpy(gPrevLengths, lengths, sizeof gPrevLengths);
}

void ReadFinalTables() {
  if (gReadTop < gBits.addr + 5) return;
  if (gAudioBlock) {
    if (DecodeHuffmanSymbol(gMD[gCurChannel]) == 256) ReadCodeTables();
  } else {
    if (DecodeHuffmanSymbol(gLD) == 269) ReadCodeTables();
  }
}

inline int AbsInt(int v) { return v < 0 ? -v : v; }

// The predictor of one channel; channelDelta is the last delta of any channel.
inline uint8_t DecodeAudioByte(AudioChannel& v, int& channelDelta, uint32_t delta) {
  v.byteCount++;
  v.d4 = v.d3;
  v.d3 = v.d2;
  v.d2 = v.lastDelta - v.d1;
  v.d1 = v.lastDelta;
  const int predicted =
      ((8 * v.lastChar + v.k1 * v.d1 + v.k2 * v.d2 + v.k3 * v.d3 + v.k4 * v.d4 + v.k5 * channelDelta) >> 3) & 0xFF;
  const uint32_t ch = uint32_t(predicted - int(delta)) & 0xFF;
  const int d = int(int8_t(uint8_t(delta))) * 8;

  v.dif[0] += AbsInt(d);
  v.dif[1] += AbsInt(d - v.d1);
  v.dif[2] += AbsInt(d + v.d1);
  v.dif[3] += AbsInt(d - v.d2);
  v.dif[4] += AbsInt(d + v.d2);
  v.dif[5] += AbsInt(d - v.d3);
  v.dif[6] += AbsInt(d + v.d3);
  v.dif[7] += AbsInt(d - v.d4);
  v.dif[8] += AbsInt(d + v.d4);
  v.dif[9] += AbsInt(d - channelDelta);
  v.dif[10] += AbsInt(d + channelDelta);

  v.lastDelta = int(int8_t(uint8_t(ch - uint32_t(v.lastChar))));
  channelDelta = v.lastDelta;
  v.lastChar = int(ch);

  if ((v.byteCount & 0x1F) == 0) {
    unsigned minDif = v.dif[0];
    int minIndex = 0;
    v.dif[0] = 0;
    for (int i = 1; i < 11; ++i) {
      if (v.dif[i] < minDif) {
        minDif = v.dif[i];
        minIndex = i;
      }
      v.dif[i] = 0;
    }
    switch (minIndex) {
      case 1:
        if (v.k1 >= -16) v.k1--;
        break;
      case 2:
        if (v.k1 < 16) v.k1++;
        break;
      case 3:
        if (v.k2 >= -16) v.k2--;
        break;
      case 4:
        if (v.k2 < 16) v.k2++;
        break;
      case 5:
        if (v.k3 >= -16) v.k3--;
        break;
      case 6:
        if (v.k3 < 16) v.k3++;
        break;
      case 7:
        if (v.k4 >= -16) v.k4--;
        break;
      case 8:
        if (v.k4 < 16) v.k4++;
        break;
      case 9:
        if (v.k5 >= -16) v.k5--;
        break;
      case 10:
        if (v.k5 < 16) v.k5++;
        break;
      default: break;
    }
  }
  return uint8_t(ch);
}

// Copies the decoded bytes between the write position and the decode position out of the
// window, in two pieces when they wrap past its end. Only the wanted member has a buffer.
// The window comes as an argument: the decoder holds it through a restrict pointer, so it
// must be read through that pointer too, never through the global.
bool FlushWindow(const uint8_t* window) {
  RarExtraction& x = gRarExtraction;
  if (!x.matched || !x.output || !x.outputCount) return true;
  const uint32_t total = (gPos - gWritePos) & kRarWindowMask;
  if (total == 0) return true;
  // The bound covers both pieces together.
  if (uint64_t(*x.outputCount) + total > x.outputSize) {
    RAR_LOG("Fatal! Buffer overrun during decompression!");
    gRemaining = -1;
    return false;
  }
  uint8_t* out = x.output + *x.outputCount;
  const uint32_t first = gWritePos + total <= kRarWindowSize ? total : kRarWindowSize - gWritePos;
  std::memcpy(out, window + gWritePos, first);
  if (first < total) std::memcpy(out + first, window, total - first);
  *x.outputCount += total;
  return true;
}

// Copies a match inside the window and records it as the newest old distance.
inline void CopyString(uint8_t* window, uint32_t& pos, uint32_t length, uint32_t distance) {
  gOldDist[gOldDistIndex & 3] = distance;
  gOldDistIndex++;
  gLastDist = distance;
  gLastLength = length;
  uint32_t from = (pos - distance) & kRarWindowMask;
  if (pos + length <= kRarWindowSize && from + length <= kRarWindowSize) {
    // Byte by byte on purpose: an overlapping copy repeats the bytes it has just written.
    uint8_t* dst = window + pos;
    const uint8_t* src = window + from;
    for (uint32_t i = 0; i < length; ++i) dst[i] = src[i];
    pos += length;
  } else {
    for (uint32_t i = 0; i < length; ++i) {
      window[pos] = window[from];
      pos = (pos + 1) & kRarWindowMask;
      from = (from + 1) & kRarWindowMask;
    }
  }
}

}  // namespace

uint32_t ReadPackedInput(uint8_t* buffer, uint32_t count) {
  RarExtraction& x = gRarExtraction;
  if (count == 0 || !x.archive) return 0;
  const uint32_t wanted = count < x.remainingPacked ? count : x.remainingPacked;
  if (wanted == 0) return 0;
  const uint32_t got = uint32_t(std::fread(buffer, 1, wanted, x.archive));
  x.packedCounter += got;
  x.remainingPacked -= got;
  if (x.encryptionVersion >= 20) {
    for (uint32_t offset = 0; offset < got; offset += 16) DecryptRar20Block(buffer + offset);
  } else if (x.encryptionVersion >= 13) {
    RAR_LOG("Old Crypt() not supported!");
  }
  return got;
}

void ResetUnpackState() {
  gBits = {0, 0};
  if (gRarExtraction.fileHeader.flags & kRarFileSolid) return;
  gCurChannel = 0;
  gChannelDelta = 0;
  std::memset(gAudio, 0, sizeof gAudio);
  std::memset(gOldDist, 0, sizeof gOldDist);
  std::memset(gPrevLengths, 0, sizeof gPrevLengths);
  gOldDistIndex = 0;
  gLastDist = 0;
  gLastLength = 0;
  gPos = 0;
  gWritePos = 0;
  if (gWindow) std::memset(gWindow, 0, kRarWindowSize);
  // Tables start empty; a damaged solid flag on a first member then decodes zeros.
  std::memset(&gLD, 0, sizeof gLD);
  std::memset(&gDD, 0, sizeof gDD);
  std::memset(&gRD, 0, sizeof gRD);
  std::memset(gMD, 0, sizeof gMD);
  gAudioBlock = false;
  gChannels = 1;
}

void AttachUnpackWindow(uint8_t* window) { gWindow = window; }

namespace {

// The decoding loop. The window is only ever written through this pointer, which lets the
// compiler keep the decoder's state in registers across the stores.
// Returns false when the output guard stopped it.
bool DecodeIntoWindow(uint8_t* __restrict window) {
  // The hot state lives in locals (a store into the window could otherwise alias it);
  // the few calls that work on the module state get it handed over and back.
  BitReader br = gBits;
  uint32_t pos = gPos;
  int64_t remaining = gRemaining;
  auto save = [&] {
    gBits = br;
    gPos = pos;
    gRemaining = remaining;
  };
  auto load = [&] {
    br = gBits;
    pos = gPos;
    remaining = gRemaining;
  };
  bool damaged = false;
  bool overrun = false;
  // Before every symbol: refill the input, stop on exhausted input, flush the window when
  // the decode position comes close behind the write position.
  auto ready = [&]() -> bool {
    pos &= kRarWindowMask;
    if (br.addr > kRefillMainLoop) {
      save();
      RefillInputBuffer(false);
      load();
    }
    if (InputExhausted(br)) {
      damaged = true;
      return false;
    }
    if (((gWritePos - pos) & kRarWindowMask) < kFlushMargin && gWritePos != pos) {
      save();
      const bool flushed = FlushWindow(window);
      load();
      if (!flushed) {
        overrun = true;
        return false;
      }
      gWritePos = pos;
    }
    return true;
  };
  auto readTables = [&] {
    save();
    ReadCodeTables();
    load();
  };

  while (remaining >= 0 && !damaged && !overrun) {
    if (gAudioBlock) {
      int channel = gCurChannel;
      int channelDelta = gChannelDelta;
      const int channels = gChannels;
      bool switchTables = false;
      while (remaining >= 0 && ready()) {
        const uint32_t s = DecodeHuffmanSymbol(br, gMD[channel]);
        if (s == 256) {
          switchTables = true;
          break;
        }
        window[pos++] = DecodeAudioByte(gAudio[channel], channelDelta, s);
        if (++channel == channels) channel = 0;
        remaining--;
      }
      gCurChannel = channel;
      gChannelDelta = channelDelta;
      if (switchTables) readTables();
      continue;
    }
    while (remaining >= 0 && ready()) {
      const uint32_t s = DecodeHuffmanSymbol(br, gLD);
      if (s < 256) {
        window[pos++] = uint8_t(s);
        remaining--;
      } else if (s >= 270) {
        const uint32_t k = s - 270;
        uint32_t length = kLDecode[k] + 3 + ReadExtraBits(br, kLBits[k]);
        const uint32_t d = DecodeHuffmanSymbol(br, gDD);
        const uint32_t distance = kDDecode[d] + 1 + ReadExtraBits(br, kDBits[d]);
        if (distance >= 0x40000) length++;
        if (distance >= 0x2000) length++;
        CopyString(window, pos, length, distance);
        remaining -= length;
      } else if (s == 269) {
        readTables();
        break;
      } else if (s == 256) {
        const uint32_t length = gLastLength;
        CopyString(window, pos, length, gLastDist);
        remaining -= length;
      } else if (s < 261) {
        const uint32_t distance = gOldDist[(gOldDistIndex - (s - 256)) & 3];
        const uint32_t r = DecodeHuffmanSymbol(br, gRD);
        uint32_t length = kLDecode[r] + 2 + ReadExtraBits(br, kLBits[r]);
        if (distance >= 0x40000) length++;
        if (distance >= 0x2000) length++;
        if (distance >= 257) length++;
        CopyString(window, pos, length, distance);
        remaining -= length;
      } else {
        const uint32_t k = s - 261;
        const uint32_t distance = kSDDecode[k] + 1 + ReadExtraBits(br, kSDBits[k]);
        CopyString(window, pos, 2, distance);
        remaining -= 2;
      }
    }
  }
  save();
  if (!damaged && !overrun) ReadFinalTables();
  return !overrun;
}

}  // namespace

void UnpackMember(uint8_t* window) {
  gWindow = window;
  ResetUnpackState();
  RefillInputBuffer(true);
  if (!(gRarExtraction.fileHeader.flags & kRarFileSolid)) ReadCodeTables();
  gRemaining = int64_t(gRarExtraction.fileHeader.unpackedSize) - 1;
  const bool guarded = DecodeIntoWindow(window);
  gPos &= kRarWindowMask;
  // After an overrun the guard has already refused the rest.
  if (guarded) FlushWindow(window);
  gWritePos = gPos;
}
