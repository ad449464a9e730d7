#pragma once
// Small helpers that many parts of the engine share.
#include <cstddef>
#include <string>
#include "engine/math/vec3.h"

bool FileExists(const char* path);  // a regular file that opens for reading; false for a folder
void DebugMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool StringContains(const std::string& text, const std::string& part);
std::string ToLowerString(std::string text);
bool HasFillByte(const char* text);
// head/tail may be null; source and tail may be the same buffer. Outputs hold 256 bytes.
void SplitAtFirst(const char* source, char separator, char* head, char* tail);
void SplitAtFirst(const char* source, char separator, char* head, size_t headSize, char* tail, size_t tailSize);
// Copies up to the first '.'; the destination holds 256 bytes (longer names are cut there).
void StripExtension(const char* source, char* destination);
void StripExtension(const char* source, char* destination, size_t destinationSize);
float PlanarSumRoot(Vec3 a, Vec3 b);
void SwapRedBlue512(unsigned char* pixels);
