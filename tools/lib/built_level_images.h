#pragma once
// The images the built benchmark levels draw with (lvl::BuiltLevelImageNames), each a 128 x 128
// TGA in a pattern and colours of its own, as real levels' art is stored: most in 24 bits, some
// in 32 bits with every texel opaque, and the grating with holes its alpha cuts out.
#include <string>

// Writes them below base (a folder that is, or will be, some base/); false on any failure.
bool WriteBuiltLevelImages(const std::string& base);
