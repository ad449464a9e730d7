#pragma once
// Screenshots: the colour buffer copied into the first free numbered file of
// "base/screenshot", as uncompressed 24-bit TGA or as JPEG (quality 76), following the
// "shotmode" setting.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Continuous capture stops before the disk has less than this free.
constexpr uint64_t kMinCaptureFreeBytes = 256ull * 1024 * 1024;

class ScreenshotImage {
public:
  ScreenshotImage() = default;
  ~ScreenshotImage();
  ScreenshotImage(const ScreenshotImage&) = delete;
  ScreenshotImage& operator=(const ScreenshotImage&) = delete;

  // Reads width x height pixels from the bottom left of the colour buffer and writes them
  // to the next free "<prefix>NNNN.tga|.jpg"; prints "Wrote Screenshot" only when the file
  // was written completely. False when it was not.
  // The numbering goes on from the last shot of the same prefix and format instead of
  // looking at every earlier number again.
  bool TakeScreenshot(const char* prefix, int width, int height);
  // One frame of continuous capture (F8), "NNNN" files without a prefix. When the disk
  // holding "base/screenshot" has less than minimumFreeBytes free, no frame is written: a
  // console line says that capture stops, and the result is false (capture must stop).
  bool CaptureFrame(int width, int height, uint64_t minimumFreeBytes = kMinCaptureFreeBytes);
  void FreeScreenshotPixels();

  uint8_t* pixels = nullptr;  // an optional held image; TakeScreenshot never keeps one

private:
  std::vector<uint8_t> capture_;  // reused from shot to shot: continuous capture allocates once
  // Per "prefix/extension": the first number not yet known to be taken.
  std::map<std::string, int> nextNumbers_;
};

extern ScreenshotImage gScreenshotImage;

// The first "base/screenshot/<prefix>NNNN<extension>" (NNNN from first, 0000 by default)
// that does not exist in any letter case; the path of 9999 when all do. Empty when the prefix
// makes the path too long. The writers open paths the same way, so a "base/Screenshot"
// folder is the one used. *number, when given, receives NNNN.
std::string FindScreenshotPath(const char* prefix, const char* extension, int first = 0, int* number = nullptr);

// Pixels are tightly packed RGB rows from the bottom up, as the colour buffer is read.
// WriteTga turns the caller's buffer into BGR in place. Both are true only when every byte
// was written and the file closed cleanly; on a failure the path keeps what it held before
// (nothing, or an older file).
bool WriteTga(const char* path, int16_t width, int16_t height, uint8_t* pixels);
bool WriteJpeg(const char* path, int16_t width, int16_t height, const uint8_t* pixels);
