#pragma once
// Whole files as text, byte for byte, for tests that write a file or check what was written.
#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadText(const std::string& path);

// Writes text as the file's only bytes, making the folders above it first; false on failure.
bool WriteText(const std::string& path, const std::string& text);
