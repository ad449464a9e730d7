#pragma once
// The blocks of the shader scripts by name, built once as the files are read: a name is the
// word before a top-level "{", letter case ignored (as for file names). A block runs from its
// "{" to the matching "}" (stages nest one pair of braces each), or to the end of its file
// when it is never closed. When two blocks share a name, the first in reading order wins.
#include <cstddef>
#include <string>
#include <unordered_map>

class ShaderBlockIndex {
public:
  struct Block {
    size_t open = 0;  // the "{" in the text
    size_t end = 0;   // the matching "}" (not part of the block) or the end of the file
  };

  // Indexes the blocks of one file that lies in text from begin to end.
  void AddFile(const std::string& text, size_t begin, size_t end);
  // The block of name, or null.
  const Block* FindBlock(const char* name) const;
  size_t BlockCount() const { return blocks_.size(); }
  void Clear() { blocks_.clear(); }

private:
  std::unordered_map<std::string, Block> blocks_;
};
