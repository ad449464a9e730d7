// Scans shader-script text for named blocks: names, braces and "//" or "/* */" comments;
// everything else inside a block is left to the keyword lookups.
#include "engine/level/shader_block_index.h"

#include <cctype>

namespace {

std::string LowerCase(const char* text, size_t length) {
  std::string lower(text, length);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Past white space and comments; at most end.
size_t SkipSpaceAndComments(const std::string& text, size_t at, size_t end) {
  while (at < end) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (std::isspace(c)) {
      ++at;
    } else if (c == '/' && at + 1 < end && text[at + 1] == '/') {
      while (at < end && text[at] != '\n') ++at;
    } else if (c == '/' && at + 1 < end && text[at + 1] == '*') {
      at += 2;
      while (at < end && !(text[at] == '*' && at + 1 < end && text[at + 1] == '/')) ++at;
      at = at < end ? at + 2 : end;
    } else {
      break;
    }
  }
  return at;
}

// The "}" that closes the "{" at open, or end when the file ends first. Braces inside
// comments do not count.
size_t MatchingBrace(const std::string& text, size_t open, size_t end) {
  int depth = 0;
  for (size_t at = open; at < end;) {
    const size_t next = SkipSpaceAndComments(text, at, end);
    if (next != at) {
      at = next;
      continue;
    }
    if (text[at] == '{') ++depth;
    if (text[at] == '}' && --depth == 0) return at;
    ++at;
  }
  return end;
}

}  // namespace

void ShaderBlockIndex::AddFile(const std::string& text, size_t begin, size_t end) {
  if (end > text.size()) end = text.size();
  size_t at = SkipSpaceAndComments(text, begin, end);
  while (at < end) {
    if (text[at] == '{') {
      // A block without a name: passed over whole.
      at = SkipSpaceAndComments(text, MatchingBrace(text, at, end) + 1, end);
      continue;
    }
    if (text[at] == '}') {
      at = SkipSpaceAndComments(text, at + 1, end);
      continue;
    }
    const size_t nameStart = at;
    while (at < end && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '{' && text[at] != '}' &&
           !(text[at] == '/' && at + 1 < end && (text[at + 1] == '/' || text[at + 1] == '*')))
      ++at;
    const size_t nameEnd = at;
    at = SkipSpaceAndComments(text, at, end);
    if (at >= end || text[at] != '{') continue;  // a word with no block after it
    Block block;
    block.open = at;
    block.end = MatchingBrace(text, at, end);
    blocks_.emplace(LowerCase(text.data() + nameStart, nameEnd - nameStart), block);
    at = block.end < end ? SkipSpaceAndComments(text, block.end + 1, end) : end;
  }
}

const ShaderBlockIndex::Block* ShaderBlockIndex::FindBlock(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  const auto found = blocks_.find(LowerCase(name, std::char_traits<char>::length(name)));
  return found == blocks_.end() ? nullptr : &found->second;
}
