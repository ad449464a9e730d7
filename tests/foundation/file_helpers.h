/*
 * Writes and reads whole files byte for byte, creating missing parent folders before a write so a
 * test can lay out a tree in one call.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline void WriteText(const std::string& path, const std::string& text) {
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  /* A file that cannot be opened yields an empty string rather than an error. */
  text << in.rdbuf();
  return text.str();
}
