// The one rule for names below base/: they stay inside it.
#include "engine/core/base_names.h"

namespace {

constexpr char kSeparators[] = "/\\";

}  // namespace

bool IsAbsoluteName(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':';  // "C:x" is relative to a drive's folder, still not below base/
}

bool StaysInsideBase(std::string_view path) {
  if (IsAbsoluteName(path)) return false;
  int depth = 0;
  while (!path.empty()) {
    const size_t end = path.find_first_of(kSeparators);
    const std::string_view part = path.substr(0, end);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
  }
  return true;
}

std::string_view ScriptImageBelowBase(std::string_view name) {
  const size_t start = name.find_first_not_of(kSeparators);
  return start == std::string_view::npos ? std::string_view() : name.substr(start);
}
