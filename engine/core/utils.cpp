/*
 * Small shared helpers: a file check, a debug box, string tests, bounded splitting and extension
 * stripping into caller buffers, a vector root and an in-place byte swap. The overloads without a
 * size take kPartSize bytes for each output.
 */
#include "engine/core/utils.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/errors.h"
#include "platform/files.h"

namespace {
constexpr size_t kPartSize = 256;  // the head and tail buffers of SplitAtFirst
}

bool FileExists(const char* path) {
  // Only a regular file counts: a folder opens for reading on this system, yet it is no file.
  if (!path || !*path || !platform::IsRegularFile(path)) return false;
  FILE* file = platform::OpenFile(path, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

void DebugMessage(const char* format, ...) {
  if (!format) return;
  // A longer message is cut to 1023 characters; vsnprintf still ends it with a terminator.
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ShowErrorBox(text, "Engine Debug Message:");
}

bool StringContains(const std::string& text, const std::string& part) {
  // An empty part counts as not contained, though std::string::find would find it at 0.
  if (text.empty() || part.empty()) return false;
  return text.find(part) != std::string::npos;
}

std::string ToLowerString(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

bool HasFillByte(const char* text) {
  if (!text) return false;
  return strchr(text, static_cast<char>(0xCC)) != nullptr;
}

void SplitAtFirst(const char* source, char separator, char* head, char* tail) {
  SplitAtFirst(source, separator, head, kPartSize, tail, kPartSize);
}

void SplitAtFirst(const char* source, char separator, char* head, size_t headSize, char* tail, size_t tailSize) {
  // The copy comes first so that the source may be the tail buffer itself.
  char work[kPartSize * 4];
  // The work buffer keeps at most 1023 characters, so a separator beyond them is never found.
  snprintf(work, sizeof work, "%s", source ? source : "");
  char* cut = strchr(work, separator);
  const char* rest = "";
  // strchr finds a '\0' separator at the terminator; without this test, rest would point past the
  // copied text.
  if (cut && separator != '\0') {
    *cut = '\0';
    rest = cut + 1;
  }
  if (head && headSize > 0) snprintf(head, headSize, "%s", work);
  if (tail && tailSize > 0) snprintf(tail, tailSize, "%s", rest);
}

void StripExtension(const char* source, char* destination) { StripExtension(source, destination, kPartSize); }

void StripExtension(const char* source, char* destination, size_t destinationSize) {
  if (!destination || destinationSize == 0) return;
  if (!source) {
    destination[0] = '\0';
    return;
  }
  // The first '.' anywhere ends the name, so "a.b.c" keeps only "a".
  const char* point = strchr(source, '.');
  const size_t length = point ? static_cast<size_t>(point - source) : strlen(source);
  // This leaves room for the terminator: with size 4, "texture.png" has length 7 before the '.',
  // so "tex" is kept.
  const size_t kept = length < destinationSize - 1 ? length : destinationSize - 1;
  // memmove allows source and destination to overlap.
  memmove(destination, source, kept);
  destination[kept] = '\0';
}

float PlanarSumRoot(Vec3 a, Vec3 b) {
  const float sx = a.x + b.x;
  const float sy = a.y + b.y;
  return std::sqrt(sx * sx - sy * sy);
}

void SwapRedBlue512(unsigned char* pixels) {
  if (!pixels) return;
  // The buffer must hold 512 x 512 pixels of three bytes each; bytes 0 and 2 of each pixel change
  // places.
  for (size_t i = 0; i < 512u * 512u; ++i) {
    unsigned char* p = pixels + i * 3;
    const unsigned char red = p[0];
    p[0] = p[2];
    p[2] = red;
  }
}
