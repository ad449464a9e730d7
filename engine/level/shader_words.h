#pragma once
// Reads the words of a shader block, the way its keyword lines are written: words are parted
// by white space and braces, "//" and "/* */" comments are no words, and a keyword's value is
// the word after it on the same line (a stage flag such as "detail" may stand alone).
#include <string_view>

class ShaderWordReader {
public:
  explicit ShaderWordReader(const char* text) : at_(text ? text : "") {}

  // The next word, on whatever line; empty at the end of the text.
  std::string_view NextWord();
  // How many braces are open before the last word NextWord gave: 1 inside a block's own
  // lines, 2 inside one of its stages (counted from where the reader began).
  int Depth() const { return depth_; }
  // Counts the braces NextWord passes; a stage's count goes up by one at each "{".
  int OpenedBraces() const { return opened_; }
  // The next word when it lies on the current line (before a newline, brace or comment);
  // empty otherwise, and the reader then stays where it is.
  std::string_view WordOnLine();

private:
  const char* at_;
  int depth_ = 0;
  int opened_ = 0;
};

// True when word is keyword, letter case ignored.
bool IsKeyword(std::string_view word, std::string_view keyword);
