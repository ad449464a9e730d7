#pragma once
// Screenshots: the colour buffer copied into the first free numbered file of
// "base/screenshot", as uncompressed 24-bit TGA or as JPEG (quality 76), following the
// "shotmode" setting.
#include <cstdint>
#include <string>
#include <vector>

class ScreenshotImage {
public:
  ScreenshotImage() = default;
  ~ScreenshotImage();
  ScreenshotImage(const ScreenshotImage&) = delete;
  ScreenshotImage& operator=(const ScreenshotImage&) = delete;

  // Reads width x height pixels from the bottom left of the colour buffer and writes them
  // to the next free "<prefix>NNNN.tga|.jpg"; prints "Wrote Screenshot" only when the file
  // was written completely. False when it was not.
  bool TakeScreenshot(const char* prefix, int width, int height);
  void FreeScreenshotPixels();

  uint8_t* pixels = nullptr;  // an optional held image; TakeScreenshot never keeps one

private:
  std::vector<uint8_t> capture_;  // reused from shot to shot: continuous capture allocates once
};

extern ScreenshotImage gScreenshotImage;

// The first "base/screenshot/<prefix>NNNN<extension>" (NNNN from 0000) that does not exist
// in any letter case; the path of 9999 when all do. Empty when the prefix makes the path too
// long. The writers open paths the same way, so a "base/Screenshot" folder is the one used.
std::string FindScreenshotPath(const char* prefix, const char* extension);

// Pixels are tightly packed RGB rows from the bottom up, as the colour buffer is read.
// WriteTga turns the caller's buffer into BGR in place. Both are true only when every byte
// was written and the file closed cleanly; a failure removes nothing but says so.
bool WriteTga(const char* path, int16_t width, int16_t height, uint8_t* pixels);
bool WriteJpeg(const char* path, int16_t width, int16_t height, const uint8_t* pixels);
