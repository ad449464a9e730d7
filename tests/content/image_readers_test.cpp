// The TGA, BMP and JPEG readers on well-formed files from the content writers and on broken
// ones. Runs under the sanitizers: every refused file must be refused without a read past
// its bytes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "content/content_test_util.h"
#include "content/image_bombs.h"
#include "engine/core/engine_log.h"
#include "engine/image/image_readers.h"
#include "tests/support/file_text.h"
#include "tools/lib/image_writers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A heap copy of exactly the file's size, so that the sanitizers catch a read even one byte
// past its end.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& bytes) {
  // For an empty input new[0] still gives a pointer, but data() may be null, so the copy is
  // skipped; callers pass nullptr rather than this pointer when the bytes are empty.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  if (!bytes.empty()) memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

// Stores v low byte first, as the TGA and BMP header fields are laid out; 16000 (0x3E80) becomes
// 0x80, 0x3E.
void PutU16(Bytes& b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Little-endian as two halves, so static_cast<uint32_t>(-4) is written as FC FF FF FF and
// 0xFFFFFFFF as four 0xFF bytes.
void PutU32(Bytes& b, size_t at, uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

// ---- TGA ----------------------------------------------------------------------------------

struct TgaCase {
  // Used as the gtest instance name by the name generator in the instantiation below.
  const char* label;
  int channels;
  // Selects the writer's run-length packets instead of raw pixel data.
  bool runLength;
};

class TgaFormats : public ::testing::TestWithParam<TgaCase> {};

// A round trip through the content writer: the decoded buffer must hold the same width * height *
// channels bytes in the same row order the writer was given.
TEST_P(TgaFormats, DecodesToRgbInFileRowOrder) {
  const TgaCase c = GetParam();
  const int width = 13, height = 7;
  const Bytes pixels = PatternImage(width, height, c.channels);
  const Bytes file = EncodeTga(width, height, c.channels, pixels.data(), c.runLength);
  ImageData image;
  const char* error = nullptr;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, &error)) << error;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.channels, c.channels);
  EXPECT_EQ(0, memcmp(image.pixels.get(), pixels.data(), pixels.size()));
}

INSTANTIATE_TEST_SUITE_P(Content, TgaFormats,
                         ::testing::Values(TgaCase{"raw24", 3, false}, TgaCase{"raw32", 4, false},
                                           TgaCase{"rle24", 3, true}, TgaCase{"rle32", 4, true}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// A row is only 64 pixels, so the 200-byte bound (18 + 32 * 4 = 146) holds only if each 128-pixel
// run spans two rows; one run per row would take 64 packets and 274 bytes.
TEST(TgaReader, RunLengthWriterMakesRunsThatReadBack) {
  const Bytes pixels = SolidImage(64, 64, {9, 8, 7});
  const Bytes file = EncodeTga(64, 64, 3, pixels.data(), true);
  EXPECT_LT(file.size(), 200u);  // 32 run packets of 4 bytes after the header
  ImageData image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, nullptr));
  EXPECT_EQ(0, memcmp(image.pixels.get(), pixels.data(), pixels.size()));
}

// The first pixel decodes to R 31, G 1, B 2 and the second to R 3, G 31, B 0; each 5-bit value is
// shifted left by 3, so 31 becomes 248 and 1 becomes 8.
TEST(TgaReader, SixteenBitPixelsBecomeThreeChannels) {
  // X1R5G5B5 with the top bit set: it is ignored.
  const std::vector<uint16_t> pixels = {static_cast<uint16_t>(0x8000 | 31 << 10 | 1 << 5 | 2),
                                        static_cast<uint16_t>(3 << 10 | 31 << 5 | 0)};
  const Bytes file = EncodeTga16(2, 1, pixels.data());
  ImageData image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, nullptr));
  EXPECT_EQ(image.channels, 3);
  const uint8_t expected[] = {248, 8, 16, 24, 248, 0};
  EXPECT_EQ(0, memcmp(image.pixels.get(), expected, sizeof expected));
}

// Builds the packet by hand so the claimed count can exceed the image.
TEST(TgaReader, RunPacketPastTheLastPixelIsClipped) {
  // A 3 x 1 image whose one run packet claims 128 pixels.
  Bytes file = EncodeTga(3, 1, 3, SolidImage(3, 1, {1, 2, 3}).data(), true);
  // Keeps only the 18-byte header and drops the writer's own packets.
  file.resize(18);
  // 0xFF is a run packet (top bit set) of 0x7F + 1 = 128 pixels, followed by one pixel stored B,
  // G, R; only 3 of those pixels fit, and they decode as 1, 2, 3.
  file.insert(file.end(), {0xFF, 3, 2, 1});
  ImageData image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, nullptr));
  const uint8_t expected[] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
  EXPECT_EQ(0, memcmp(image.pixels.get(), expected, sizeof expected));
}

TEST(TgaReader, LiteralPacketPastTheLastPixelIsClipped) {
  Bytes file = EncodeTga(2, 1, 3, SolidImage(2, 1, {0, 0, 0}).data(), true);
  file.resize(18);
  // Header 0x02 means a literal packet of 2 + 1 = 3 pixels, each stored B, G, R.
  file.insert(file.end(), {0x02, 3, 2, 1, 6, 5, 4, 9, 8, 7});  // three literals for two pixels
  ImageData image;
  ASSERT_TRUE(DecodeTga(file.data(), file.size(), image, nullptr));
  // The first two literals come back as RGB; the third pixel, 9, 8, 7, falls past the image and
  // must not be written.
  const uint8_t expected[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, memcmp(image.pixels.get(), expected, sizeof expected));
}

// Shared by the TGA, BMP and JPEG refusal suites; label becomes the test instance name.
struct BrokenFile {
  const char* label;
  Bytes bytes;
};

Bytes GoodTga(bool runLength, int channels = 3) {
  return EncodeTga(8, 4, channels, PatternImage(8, 4, channels).data(), runLength);
}

// Each case starts from a fresh good 8 x 4 file and changes one thing. Header offsets used: 12
// width, 14 height, 16 bits per pixel, and 0 the image ID length. 17 bytes is one short of the
// 18-byte header.
std::vector<BrokenFile> BrokenTgaFiles() {
  std::vector<BrokenFile> cases;
  cases.push_back({"empty", {}});
  Bytes b = GoodTga(false);
  b.resize(17);
  cases.push_back({"short_header", b});
  b = GoodTga(false);
  PutU16(b, 12, 0);
  cases.push_back({"zero_width", b});
  b = GoodTga(false);
  PutU16(b, 14, 0);
  cases.push_back({"zero_height", b});
  b = GoodTga(true);
  PutU16(b, 12, 65535);
  PutU16(b, 14, 65535);
  cases.push_back({"huge_rle", b});
  b = GoodTga(false);
  PutU16(b, 12, 16000);
  PutU16(b, 14, 16000);
  cases.push_back({"large_raw_short_data", b});
  b = GoodTga(false);
  b[0] = 200;  // an image ID longer than the file
  b.resize(100);
  cases.push_back({"id_past_end", b});
  b = GoodTga(false);
  b.resize(b.size() - 1);
  cases.push_back({"raw_short_by_one", b});
  b = GoodTga(true);
  b.resize(b.size() - 1);
  cases.push_back({"rle_short_by_one", b});
  b = GoodTga(true);
  b.resize(19);
  cases.push_back({"rle_header_only", b});
  b = GoodTga(false);
  b[16] = 8;
  // Only the declared depth changes; the data stays laid out as 24-bit.
  cases.push_back({"eight_bits", b});
  b = GoodTga(true);
  b[16] = 16;
  cases.push_back({"rle_sixteen_bits", b});
  b = GoodTga(false);
  b[16] = 16;
  // 18 + 8 * 4 * 2 - 1 = 81 bytes: one byte short of thirty-two 2-byte pixels.
  b.resize(18 + 8 * 4 * 2 - 1);
  cases.push_back({"sixteen_short", b});
  return cases;
}

class TgaBroken : public ::testing::TestWithParam<BrokenFile> {};

// Beyond returning false, a refusal must set a message and leave image.pixels unallocated.
TEST_P(TgaBroken, IsRefused) {
  const Bytes& bytes = GetParam().bytes;
  const std::unique_ptr<uint8_t[]> exact = ExactCopy(bytes);
  ImageData image;
  const char* error = nullptr;
  // The exact-size copy puts the end of the file at the end of its heap block; an empty file is
  // passed as nullptr with size 0.
  EXPECT_FALSE(DecodeTga(bytes.empty() ? nullptr : exact.get(), bytes.size(), image, &error));
  EXPECT_NE(error, nullptr);
  EXPECT_EQ(image.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Content, TgaBroken, ::testing::ValuesIn(BrokenTgaFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(TgaReader, ReadTgaFileFillsTheTexture) {
  TempFolder folder;
  const Bytes pixels = PatternImage(5, 3, 4);
  ASSERT_TRUE(WriteTga("a.tga", 5, 3, 4, pixels.data(), true));
  Texture texture;
  // ReadTgaFile fills the Texture's raw pixels pointer with the decoded RGBA bytes.
  ASSERT_TRUE(ReadTgaFile(texture, "a.tga"));
  EXPECT_EQ(texture.width, 5);
  EXPECT_EQ(texture.height, 3);
  EXPECT_EQ(texture.channels, 4);
  ASSERT_NE(texture.pixels, nullptr);
  EXPECT_EQ(0, memcmp(texture.pixels, pixels.data(), pixels.size()));
  // A missing path fails with a Texture that was already filled once.
  EXPECT_FALSE(ReadTgaFile(texture, "missing.tga"));
}

// ---- BMP ----------------------------------------------------------------------------------

TEST(BmpReader, DecodesToRgbBottomUp) {
  // The decoded rows come back in the order the writer was given them, as RGB, with the bit count
  // reported as 24.
  const Bytes pixels = PatternImage(4, 3, 3);
  const Bytes file = EncodeBmp(4, 3, pixels.data());
  BmpInfoHeader info;
  const char* error = nullptr;
  std::unique_ptr<uint8_t[]> decoded = DecodeBmp(file.data(), file.size(), info, &error);
  ASSERT_NE(decoded, nullptr) << error;
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bitCount, 24);
  EXPECT_EQ(0, memcmp(decoded.get(), pixels.data(), pixels.size()));
}

TEST(BmpReader, RowPaddingStaysInThePixels) {
  // 3 pixels a row = 9 bytes, padded to 12 in the file: the reader takes the first
  // 3 x 2 x 3 bytes of the stored data as they are.
  const Bytes pixels = PatternImage(3, 2, 3);
  const Bytes file = EncodeBmp(3, 2, pixels.data());
  BmpInfoHeader info;
  std::unique_ptr<uint8_t[]> decoded = DecodeBmp(file.data(), file.size(), info, nullptr);
  ASSERT_NE(decoded, nullptr);
  // The stored pixel data starts after the 14-byte file header and the 40-byte info header. Its
  // first 18 bytes are row 0 (9 pixel bytes and 3 pad bytes) followed by the first 6 bytes of row
  // 1.
  Bytes expected(file.begin() + 54, file.begin() + 54 + 18);
  // Swapping bytes 0 and 2 of each triple mirrors the reader's BGR-to-RGB swap, pad bytes
  // included.
  for (size_t i = 0; i + 2 < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
  EXPECT_EQ(0, memcmp(decoded.get(), expected.data(), expected.size()));
}

Bytes GoodBmp() { return EncodeBmp(4, 4, PatternImage(4, 4, 3).data()); }

// Offset 34 is the info header's image size field. Zero, 1 and the largest 32-bit value must all
// decode to the same pixels, so the buffer comes from width and height.
TEST(BmpReader, ImageSizeFieldDoesNotSizeTheBuffer) {
  for (uint32_t field : {0u, 1u, 0xFFFFFFFFu}) {
    Bytes file = GoodBmp();
    PutU32(file, 34, field);
    BmpInfoHeader info;
    std::unique_ptr<uint8_t[]> decoded = DecodeBmp(file.data(), file.size(), info, nullptr);
    ASSERT_NE(decoded, nullptr) << field;
    const Bytes pixels = PatternImage(4, 4, 3);
    EXPECT_EQ(0, memcmp(decoded.get(), pixels.data(), pixels.size())) << field;
  }
}

// Offsets used: 10 is the offset of the pixel data, 18 the width, 22 the height. A negative height
// (top-down rows) is refused like a negative width.
std::vector<BrokenFile> BrokenBmpFiles() {
  std::vector<BrokenFile> cases;
  cases.push_back({"empty", {}});
  Bytes b = GoodBmp();
  b.resize(53);
  cases.push_back({"short_headers", b});
  b = GoodBmp();
  b[0] = 'X';
  cases.push_back({"no_magic", b});
  b = GoodBmp();
  PutU32(b, 18, 0);
  cases.push_back({"zero_width", b});
  b = GoodBmp();
  PutU32(b, 22, static_cast<uint32_t>(-4));
  cases.push_back({"negative_height", b});
  b = GoodBmp();
  PutU32(b, 18, static_cast<uint32_t>(-1));
  cases.push_back({"negative_width", b});
  b = GoodBmp();
  PutU32(b, 18, 100000);
  PutU32(b, 22, 100000);
  cases.push_back({"huge", b});
  b = GoodBmp();
  PutU32(b, 10, 0x7FFFFFFF);
  cases.push_back({"offset_past_end", b});
  b = GoodBmp();
  // Six bytes of data, where even the first padded row needs 12.
  b.resize(54 + 6);  // two of the sixteen pixels
  cases.push_back({"short_pixel_data", b});
  return cases;
}

class BmpBroken : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BmpBroken, IsRefused) {
  const Bytes& bytes = GetParam().bytes;
  const std::unique_ptr<uint8_t[]> exact = ExactCopy(bytes);
  BmpInfoHeader info;
  const char* error = nullptr;
  // DecodeBmp signals a refusal with a null buffer; the message must still be set.
  EXPECT_EQ(DecodeBmp(bytes.empty() ? nullptr : exact.get(), bytes.size(), info, &error), nullptr);
  EXPECT_NE(error, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Content, BmpBroken, ::testing::ValuesIn(BrokenBmpFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// ---- JPEG ---------------------------------------------------------------------------------

TEST(JpegReader, DecodesRgbTopDown) {
  // Bottom half red, top half blue, as the writer takes it (bottom row first).
  Bytes pixels;
  // Rows with y < 8 are red and the rest blue. Once the decoder returns rows top-down, decoded row
  // 0 is the writer's last row (blue) and row 15 its first (red).
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      pixels.insert(pixels.end(), {static_cast<uint8_t>(y < 8 ? 250 : 0), 0, static_cast<uint8_t>(y < 8 ? 0 : 250)});
  const Bytes file = EncodeJpeg(16, 16, pixels.data(), 95);
  ASSERT_FALSE(file.empty());
  char error[256];
  std::unique_ptr<ImageData> image = DecodeJpeg(file.data(), file.size(), error, sizeof error);
  ASSERT_NE(image, nullptr) << error;
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 16);
  // For JPEG this field holds the bytes per row, 16 pixels * 3.
  EXPECT_EQ(image->channels, 16 * 3);  // the row size
  const uint8_t* top = image->pixels.get();
  const uint8_t* bottom = image->pixels.get() + 15 * 16 * 3;
  // Loose bounds because JPEG is lossy even at quality 95.
  EXPECT_LT(top[0], 20);
  EXPECT_GT(top[2], 230);
  EXPECT_GT(bottom[0], 230);
  EXPECT_LT(bottom[2], 20);
}

// base must stay the first member: the error_exit handler casts the library's err pointer back to
// this struct to find jump.
struct JpegErrorExit {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// A four-component (CMYK) JPEG: it cannot decode to RGB and must be refused.
Bytes CmykJpeg() {
  jpeg_compress_struct info;
  JpegErrorExit errors;
  info.err = jpeg_std_error(&errors.base);
  // libjpeg's default error_exit ends the process; this jumps back to the setjmp below instead.
  // The lambda captures nothing, so it converts to the function pointer the library needs.
  errors.base.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegErrorExit*>(c->err)->jump, 1); };
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Reached again after any library error. The buffer from jpeg_mem_dest is malloc'd and freed
  // here, and the empty result is caught by the cmyk check in the refusal test.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    free(out);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // One all-zero row is written for every scanline.
  uint8_t row[8 * 4] = {};
  JSAMPROW rows[1] = {row};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  free(out);
  return bytes;
}

Bytes GoodJpeg() { return EncodeJpeg(32, 32, PatternImage(32, 32, 3).data(), 80); }

// Offset of the SOF0 frame header's height field.
size_t FrameHeightOffset(const Bytes& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  return 0;
}

std::vector<BrokenFile> BrokenJpegFiles() {
  std::vector<BrokenFile> cases;
  cases.push_back({"empty", {}});
  // 300 bytes of 0x5A, with no JPEG start marker.
  cases.push_back({"not_a_jpeg", Bytes(300, 0x5A)});
  cases.push_back({"magic_only", {0xFF, 0xD8}});
  Bytes b = GoodJpeg();
  // Cuts a 32 x 32 file inside its headers.
  b.resize(100);
  cases.push_back({"cut_in_headers", b});
  b = GoodJpeg();
  size_t at = FrameHeightOffset(b);
  b[at] = 0;
  b[at + 1] = 0;
  cases.push_back({"zero_height", b});
  b = GoodJpeg();
  at = FrameHeightOffset(b);
  b[at] = 0x7F;  // 32767 x 32767: within the format, beyond what the engine takes
  b[at + 1] = 0xFF;
  b[at + 2] = 0x7F;
  b[at + 3] = 0xFF;
  cases.push_back({"huge", b});
  // A valid four-component file; its bytes come from CmykJpeg above.
  cases.push_back({"cmyk", CmykJpeg()});
  return cases;
}

class JpegBroken : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(JpegBroken, IsRefusedWithAMessage) {
  const Bytes& bytes = GetParam().bytes;
  // CmykJpeg returns an empty vector on a library error, which would quietly turn this case into a
  // second empty-file test.
  if (std::string(GetParam().label) == "cmyk") {
    ASSERT_FALSE(bytes.empty());
  }
  const std::unique_ptr<uint8_t[]> exact = ExactCopy(bytes);
  // Starts empty, so the check below proves the decoder wrote a message.
  char error[256] = "";
  EXPECT_EQ(DecodeJpeg(bytes.empty() ? nullptr : exact.get(), bytes.size(), error, sizeof error), nullptr);
  EXPECT_NE(error[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Content, JpegBroken, ::testing::ValuesIn(BrokenJpegFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

TEST(JpegReader, DataCutShortIsRefused) {
  // The library alone would pad a truncated scan with grey and only warn.
  const Bytes good = GoodJpeg();
  // Finds the first FF DA (start of scan) marker; everything after it is compressed image data.
  size_t scanStart = 0;
  for (size_t i = 2; i + 1 < good.size() && !scanStart; ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xDA) scanStart = i;
  ASSERT_GT(scanStart, 0u);
  // Cuts once halfway through the scan data and once just before the last two bytes, the
  // end-of-image marker the library writes. Both must be refused with a message.
  for (size_t keep : {(scanStart + good.size()) / 2, good.size() - 2}) {
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(keep));
    const std::unique_ptr<uint8_t[]> exact = ExactCopy(cut);
    char error[256] = "";
    EXPECT_EQ(DecodeJpeg(exact.get(), cut.size(), error, sizeof error), nullptr) << keep;
    EXPECT_NE(error[0], '\0') << keep;
  }
}

TEST(JpegReader, GreyscaleComesBackAsRgb) {
  // The default error manager is kept here, so any library error ends the test process.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 4;
  info.image_height = 4;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  uint8_t row[4] = {128, 128, 128, 128};
  JSAMPROW rows[1] = {row};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // A null message buffer of size 0 must be accepted.
  std::unique_ptr<ImageData> image = DecodeJpeg(out, size, nullptr, 0);
  free(out);
  ASSERT_NE(image, nullptr);
  // Bytes per row for 4 RGB pixels: one grey channel is expanded to three.
  EXPECT_EQ(image->channels, 4 * 3);
  EXPECT_NEAR(image->pixels[0], 128, 2);
  // R equals G, so the grey value was copied into each channel.
  EXPECT_EQ(image->pixels[0], image->pixels[1]);
}

// ---- Image bombs: small files whose headers claim huge images ----------------------------

using image_bombs::Format;
using image_bombs::ImageBomb;
using image_bombs::ImageBombs;

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. It never falls, so a
// difference shows only a new peak reached in between.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string ReadLog() { return ReadText("base/engine.log"); }

class ImageBombRefused : public ::testing::TestWithParam<ImageBomb> {};

// Each bomb is written to a file and read through the engine's file reader for its format, with
// the engine log open so the refusal is recorded.
TEST_P(ImageBombRefused, BeforeAllocatingAndNamedInTheLog) {
  const ImageBomb& bomb = GetParam();
  ASSERT_FALSE(bomb.bytes.empty());
  TempFolder folder;
  ASSERT_TRUE(WriteBytesToFile("base/bomb.img", bomb.bytes));
  ASSERT_TRUE(gEngineLog.OpenEngineLog());
  const long peakBefore = PeakResidentKb();
  Texture texture;
  switch (bomb.format) {
    case Format::Tga: EXPECT_FALSE(ReadTgaFile(texture, "base/bomb.img")); break;
    case Format::Bmp: {
      BmpInfoHeader info;
      EXPECT_EQ(ReadBmpFile(texture, "base/bomb.img", info), nullptr);
      break;
    }
    case Format::Jpeg: EXPECT_EQ(ReadJpgFile("base/bomb.img"), nullptr); break;
  }
  const long grownKb = PeakResidentKb() - peakBefore;
  gEngineLog.CloseEngineLog();
  EXPECT_EQ(texture.pixels, nullptr);
  // Refused from the header: the peak grows by far less than even the allowed largest image.
  EXPECT_LT(grownKb, 32 * 1024) << "peak memory grew by " << grownKb << " KB";
  const std::string log = ReadLog();
  // The log must name the file and contain the bomb's own reason text.
  EXPECT_NE(log.find("base/bomb.img refused"), std::string::npos) << log;
  EXPECT_NE(log.find(bomb.reason), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Content, ImageBombRefused, ::testing::ValuesIn(ImageBombs()),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// A null result means accepted and anything else is a message. Each side may be 8192 but not 8193.
// The pixel count may reach 8192 * 3906 but not 8192 * 3907, and a zero side is refused.
TEST(ImageSize, LimitsAreInclusive) {
  EXPECT_EQ(CheckImageSize(8192, 1), nullptr);
  EXPECT_EQ(CheckImageSize(8192, 3906), nullptr);  // 31,997,952 pixels
  EXPECT_NE(CheckImageSize(8193, 1), nullptr);
  EXPECT_NE(CheckImageSize(1, 8193), nullptr);
  EXPECT_NE(CheckImageSize(8192, 3907), nullptr);  // 32,006,144 pixels
  EXPECT_NE(CheckImageSize(0, 5), nullptr);
}

}  // namespace
