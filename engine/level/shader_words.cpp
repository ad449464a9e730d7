// Word reading for shader blocks: white space, braces and comments part the words.
#include "engine/level/shader_words.h"

#include <strings.h>

#include <cctype>

namespace {

bool IsWordEnd(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}'; }

bool IsCommentStart(const char* at) { return at[0] == '/' && (at[1] == '/' || at[1] == '*'); }

// Past one comment beginning at at; a comment left open runs to the end of the text.
const char* SkipComment(const char* at) {
  if (at[1] == '/') {
    while (*at && *at != '\n') ++at;
    return at;
  }
  at += 2;
  while (*at && !(at[0] == '*' && at[1] == '/')) ++at;
  return *at ? at + 2 : at;
}

std::string_view ReadWord(const char*& at) {
  const char* word = at;
  while (!IsWordEnd(*at)) ++at;
  return std::string_view(word, static_cast<size_t>(at - word));
}

}  // namespace

std::string_view ShaderWordReader::NextWord() {
  for (;;) {
    for (; *at_ && IsWordEnd(*at_); ++at_) {
      if (*at_ == '{') {
        ++depth_;
        ++opened_;
      } else if (*at_ == '}') {
        --depth_;
      }
    }
    if (!IsCommentStart(at_)) break;
    at_ = SkipComment(at_);
  }
  return ReadWord(at_);
}

std::string_view ShaderWordReader::WordOnLine() {
  const char* at = at_;
  while (*at != '\n' && *at && std::isspace(static_cast<unsigned char>(*at))) ++at;
  if (IsWordEnd(*at) || IsCommentStart(at)) return std::string_view();
  at_ = at;
  return ReadWord(at_);
}

bool IsKeyword(std::string_view word, std::string_view keyword) {
  return word.size() == keyword.size() && strncasecmp(word.data(), keyword.data(), word.size()) == 0;
}
