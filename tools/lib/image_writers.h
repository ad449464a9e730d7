#pragma once
// Image writers for content and test fixtures: TGA (uncompressed and run-length), BMP and
// JPEG. Pixels are given R G B (A), bottom row first: the order in which TGA and BMP files
// store rows and in which the engine hands them to GL. The JPEG writer stores the rows
// top-down as JPEG files do, so every format reads back into the same GL image.
#include <cstdint>
#include <string>
#include <vector>

// TGA type 2 (runLength false) or type 10, 24 or 32 bits (channels 3 or 4).
std::vector<uint8_t> EncodeTga(int width, int height, int channels, const uint8_t* pixels, bool runLength);
// TGA type 2, 16 bits: each pixel one X1R5G5B5 value, bottom row first.
std::vector<uint8_t> EncodeTga16(int width, int height, const uint16_t* pixels);
// 24-bit BMP, rows padded to four bytes as the format wants.
std::vector<uint8_t> EncodeBmp(int width, int height, const uint8_t* rgb);
// Baseline JPEG of an RGB image; empty on failure.
std::vector<uint8_t> EncodeJpeg(int width, int height, const uint8_t* rgb, int quality);

// Writes bytes to path, creating the folders above it; false on any failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

bool WriteTga(const std::string& path, int width, int height, int channels, const uint8_t* pixels, bool runLength);
bool WriteBmp(const std::string& path, int width, int height, const uint8_t* rgb);
bool WriteJpeg(const std::string& path, int width, int height, const uint8_t* rgb, int quality);
