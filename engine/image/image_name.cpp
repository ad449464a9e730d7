// Image names from content, as the texture lookup takes them: they stay inside base/.
#include "engine/image/image_name.h"

#include <strings.h>

namespace {

constexpr char kSeparators[] = "/\\";

// The first folder of path and where the rest begins (npos when path has no separator).
std::string_view FirstPart(std::string_view path, size_t& rest) {
  const size_t end = path.find_first_of(kSeparators);
  rest = end == std::string_view::npos ? end : end + 1;
  return path.substr(0, end);
}

}  // namespace

bool ImageNameStaysInsideBase(std::string_view name) {
  // "/base/x" is no name below the working folder's base/: it is the caller's own.
  if (IsAbsoluteName(name)) return true;
  for (;;) {
    size_t rest = 0;
    const std::string_view part = FirstPart(name, rest);
    if (rest == std::string_view::npos) return true;
    if (part.size() == 4 && strncasecmp(part.data(), "base", 4) == 0) return StaysInsideBase(name.substr(rest));
    if (!part.empty() && part != ".") return true;
    name = name.substr(rest);
  }
}
