// Screenshot files without a screen: numbering, the TGA bytes, JPEG rows, odd widths, failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/gl/screenshot.h"
#include "io/decode_jpeg.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, because
// the stream iterator then starts at its end.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the name exist so it counts as a taken slot; the single byte only gives the file some
// content.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// An RGB image as the colour buffer is read: bottom row first. The top half is red, the
// bottom half blue, with a green column at x = 0.
std::vector<uint8_t> TwoBands(int width, int height) {
  // Three bytes a pixel, red green blue, with no row padding; both sizes are widened to size_t
  // before multiplying.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u];
      // Rows are stored bottom first, so rows from height / 2 upward are the top of the picture.
      // With height 7, rows 3 to 6 are red and rows 0 to 2 blue, so an odd height gives the red
      // band the extra row.
      const bool top = y >= height / 2;
      p[0] = top ? 220 : 0;
      // Green only in the first column, so the first stored pixel is red 0, green 200, blue 230 in
      // every image.
      p[1] = x == 0 ? 200 : 0;
      p[2] = top ? 0 : 230;
    }
  }
  return pixels;
}

}  // namespace

TEST(ScreenshotFiles, NumbersTakeTheFirstFreeSlot) {
  TempFolder folder;
  std::filesystem::create_directories("base/screenshot");
  // With an empty folder the first number is 0000.
  EXPECT_EQ(FindScreenshotPath("shot", ".jpg"), "base/screenshot/shot0000.jpg");
  Touch("base/screenshot/shot0000.tga");
  Touch("base/screenshot/shot0002.tga");
  // Slots 0000 and 0002 are taken, so the search stops at the first gap, 0001, not after the
  // highest number.
  EXPECT_EQ(FindScreenshotPath("shot", ".tga"), "base/screenshot/shot0001.tga");
  EXPECT_EQ(FindScreenshotPath("shot", ".jpg"), "base/screenshot/shot0000.jpg") << "per extension";
  // An empty prefix leaves the four digits as the whole name.
  EXPECT_EQ(FindScreenshotPath("", ".tga"), "base/screenshot/0000.tga");
  Touch("base/screenshot/0000.tga");
  EXPECT_EQ(FindScreenshotPath("", ".tga"), "base/screenshot/0001.tga");
  // Fills all ten thousand four-digit slots for the prefix f.
  for (int n = 0; n <= 9999; ++n) {
    char name[64];
    snprintf(name, sizeof name, "base/screenshot/f%04d.jpg", n);
    Touch(name);
  }
  EXPECT_EQ(FindScreenshotPath("f", ".jpg"), "base/screenshot/f9999.jpg") << "all taken: the last is overwritten";
  // A 300-character prefix gives an empty string instead of a path.
  EXPECT_EQ(FindScreenshotPath(std::string(300, 'x').c_str(), ".jpg"), "") << "too long for the path buffer";
}

TEST(ScreenshotFiles, AFolderInAnotherLetterCaseIsTheOneUsed) {
  TempFolder folder;
  std::filesystem::create_directories("base/Screenshot");
  Touch("base/Screenshot/SHOT0000.TGA");
  const std::string path = FindScreenshotPath("shot", ".tga");
  // The returned path keeps the lower-case folder asked for, yet the upper-case SHOT0000.TGA in
  // base/Screenshot counts as taken, so numbering goes on at 0001.
  EXPECT_EQ(path, "base/screenshot/shot0001.tga");
  std::vector<uint8_t> pixels = TwoBands(4, 4);
  ASSERT_TRUE(WriteTga(path.c_str(), 4, 4, pixels.data()));
  EXPECT_TRUE(std::filesystem::exists("base/Screenshot/shot0001.tga"));
  // The JPEG writer also finds the folder in its other letter case, given a path that did not come
  // from FindScreenshotPath.
  ASSERT_TRUE(WriteJpeg("base/screenshot/shot0002.jpg", 4, 4, pixels.data()));
  EXPECT_TRUE(std::filesystem::exists("base/Screenshot/shot0002.jpg"));
}

TEST(ScreenshotFiles, TgaBytes) {
  TempFolder folder;
  const int width = 640, height = 480;
  std::vector<uint8_t> pixels = TwoBands(width, height);
  ASSERT_TRUE(WriteTga("shot.tga", width, height, pixels.data()));
  const std::vector<uint8_t> bytes = ReadBytes("shot.tga");
  // 18 header bytes plus 640 x 480 x 3 = 921600 pixel bytes, with nothing after them.
  ASSERT_EQ(bytes.size(), 921618u);
  // Byte 2 is image type 2, uncompressed true colour. Bytes 12 to 15 are width and height
  // little-endian: 0x0280 = 640 and 0x01E0 = 480. Byte 16 gives 24 bits a pixel, and descriptor 0
  // in byte 17 keeps the bottom-left origin.
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 24, 0};
  EXPECT_TRUE(std::equal(header, header + 18, bytes.begin()));
  // Bottom row first, blue green red.
  EXPECT_EQ(bytes[18 + 0], 230);
  // The first stored pixel is the bottom-left one: blue 230, green 200 from the green column, red
  // 0.
  EXPECT_EQ(bytes[18 + 1], 200);
  EXPECT_EQ(bytes[18 + 2], 0);
  // Offset of the top-right pixel, the last in the file: 18 + 307199 x 3.
  const size_t lastPixel = 18 + (static_cast<size_t>(width) * height - 1) * 3;
  // Its blue byte is 0 and its red byte 220, from the top red band.
  EXPECT_EQ(bytes[lastPixel + 0], 0);
  EXPECT_EQ(bytes[lastPixel + 2], 220);
  EXPECT_EQ(pixels[0], 230) << "the caller's buffer is reordered in place";
}

TEST(ScreenshotFiles, JpegIsUprightAtQuality76) {
  TempFolder folder;
  const int width = 64, height = 48;
  const std::vector<uint8_t> pixels = TwoBands(width, height);
  ASSERT_TRUE(WriteJpeg("shot.jpg", width, height, pixels.data()));
  const DecodedJpeg jpeg = DecodeJpeg("shot.jpg");
  ASSERT_EQ(jpeg.width, width);
  ASSERT_EQ(jpeg.height, height);
  ASSERT_EQ(jpeg.components, 3);
  // Row 2 from the top at column 32 lies away from the green column and from the band edge, so
  // compression blur barely reaches it.
  const uint8_t* top = &jpeg.rows[static_cast<size_t>(2 * width + 32) * 3];
  // The loose thresholds leave room for lossy compression around 220 and 230.
  EXPECT_GT(top[0], 180) << "first stored rows are the top of the window: red";
  EXPECT_LT(top[2], 60);
  // Row height - 3 = 45 counted from the top, inside the blue band.
  const uint8_t* bottom = &jpeg.rows[static_cast<size_t>((height - 3) * width + 32) * 3];
  EXPECT_LT(bottom[0], 60);
  EXPECT_GT(bottom[2], 180);
  // The quantisation tables of quality 76: the first luminance entry is 16 x 48 / 100, rounded.
  const std::vector<uint8_t> bytes = ReadBytes("shot.jpg");
  bool found = false;
  // Finds the first DQT marker FF DB. Bytes i + 2 and i + 3 hold the segment length and i + 4 the
  // precision and table id, so i + 5 is the table's first entry.
  for (size_t i = 0; i + 5 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB) {
      // (768 + 50) / 100 = 8 with integer division.
      EXPECT_EQ(bytes[i + 5], (16 * 48 + 50) / 100);
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);
}

TEST(ScreenshotFiles, OddWidthsAreWrittenWhole) {
  TempFolder folder;
  // Widths 1, 3, 33 and 101 give rows of 3, 9, 99 and 303 bytes, none a multiple of four, with an
  // odd height of 7.
  for (int width : {1, 3, 33, 101}) {
    const int height = 7;
    std::vector<uint8_t> pixels = TwoBands(width, height);
    ASSERT_TRUE(WriteJpeg("odd.jpg", width, height, pixels.data()));
    const DecodedJpeg jpeg = DecodeJpeg("odd.jpg");
    EXPECT_EQ(jpeg.width, width);
    EXPECT_EQ(jpeg.height, height);
    ASSERT_TRUE(WriteTga("odd.tga", width, height, pixels.data()));
    // The TGA has no row padding: exactly 18 header bytes plus width x height x 3.
    EXPECT_EQ(ReadBytes("odd.tga").size(), 18u + static_cast<size_t>(width) * height * 3u);
  }
}

TEST(ScreenshotFiles, FailedWritesAreReported) {
  TempFolder folder;
  std::vector<uint8_t> pixels = TwoBands(16, 16);
  // A missing folder is not created, and both writers return false.
  EXPECT_FALSE(WriteTga("no/such/folder/a.tga", 16, 16, pixels.data()));
  EXPECT_FALSE(WriteJpeg("no/such/folder/a.jpg", 16, 16, pixels.data()));
  // Runs only where /dev/full exists, a device on which every write fails for lack of space.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(WriteTga("/dev/full", 16, 16, pixels.data())) << "a full disk is no success";
    EXPECT_FALSE(WriteJpeg("/dev/full", 16, 16, pixels.data()));
  }
  // The values are stored as int16_t and then passed as ints. Zero and negative sizes make the
  // writers fail, whether in the width or in the height.
  for (int16_t bad : {0, -1, -32768}) {
    EXPECT_FALSE(WriteTga("bad.tga", bad, 16, pixels.data()));
    EXPECT_FALSE(WriteJpeg("bad.jpg", 16, bad, pixels.data()));
  }
  EXPECT_FALSE(WriteTga("null.tga", 16, 16, nullptr));
}
