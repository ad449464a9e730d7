#pragma once
// PNG files for pictures that go into the documentation: 8-bit RGB, rows top first, each row
// stored with the "Sub" filter and the whole image deflated at the highest level.
#include <cstdint>
#include <string>
#include <vector>

// rgb holds width x height pixels, R G B, the top row first. Empty on failure.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgb);
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb);
