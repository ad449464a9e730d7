#pragma once
// Writes pk3 (zip) archives through minizip's zip interface. Members get a fixed date, so the
// same members in the same order make the same archive bytes.
#include <cstddef>
#include <string>
#include <vector>

class Pk3Writer {
public:
  Pk3Writer() = default;
  ~Pk3Writer();  // closes an archive still open
  Pk3Writer(const Pk3Writer&) = delete;
  Pk3Writer& operator=(const Pk3Writer&) = delete;

  // Creates (truncates) the archive, making the folders above it.
  bool Open(const std::string& path);
  // Adds one member; compressed with deflate unless store is set. The name is stored as given.
  bool AddMember(const std::string& name, const void* data, size_t size, bool store = false);
  bool AddMember(const std::string& name, const std::vector<unsigned char>& data, bool store = false) {
    return AddMember(name, data.data(), data.size(), store);
  }
  bool AddMember(const std::string& name, const std::string& text, bool store = false) {
    return AddMember(name, text.data(), text.size(), store);
  }
  // Adds a member whose raw deflate stream is already made, with the uncompressed size and
  // CRC-32 its directory entry states (which need not be the stream's: archives that lie).
  bool AddRawMember(const std::string& name, const std::vector<unsigned char>& deflated, unsigned long size,
                    unsigned long crc);
  bool Close();

private:
  void* zip_ = nullptr;
};
