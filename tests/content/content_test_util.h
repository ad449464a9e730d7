#pragma once
// Helpers of the content tests: the shared working folder and small images.
#include <cstdint>
#include <vector>

#include "tests/support/temp_folder.h"

// width x height pixels of one colour.
inline std::vector<uint8_t> SolidImage(int width, int height, std::vector<uint8_t> colour) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return pixels;
}

// Every pixel different: channel c of pixel i is (i * 7 + c * 31 + 1) & 0xFF.
inline std::vector<uint8_t> PatternImage(int width, int height, int channels) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>((i * 7 + c * 31 + 1) & 0xFF));
  return pixels;
}
