/*
 * Wraps one minizip archive handle, kept as an untyped pointer so callers need no minizip header.
 * Open must come first. Each Add call then opens, fills and closes one whole member, and Close
 * writes the central directory. Every member gets the same zeroed info block with the fixed date,
 * so the output depends only on names, bytes and order.
 */
#include "tools/lib/pk3_writer.h"

#include <cstring>
#include <filesystem>

#include <zip.h>
#include <zlib.h>

namespace {

// A fixed date keeps the archive's bytes the same from build to build.
zip_fileinfo FixedDateInfo() {
  zip_fileinfo info;
  memset(&info, 0, sizeof info);
  info.tmz_date.tm_year = 2026;
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  return info;
}

}  // namespace

Pk3Writer::~Pk3Writer() { Close(); }

bool Pk3Writer::Open(const std::string& path) {
  // Finishes any archive already open, so reopening never leaks the old handle.
  Close();
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  // Folder errors are ignored here; they show up as zipOpen returning null.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  zip_ = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  return zip_ != nullptr;
}

bool Pk3Writer::AddMember(const std::string& name, const void* data, size_t size, bool store) {
  // Without zip64 the member headers hold 32-bit sizes, and the write call takes an unsigned
  // length, hence the limit.
  if (!zip_ || name.empty() || size > 0xFFFFFFFFu) return false;
  const zip_fileinfo info = FixedDateInfo();
  zipFile zip = static_cast<zipFile>(zip_);
  if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, store ? 0 : Z_DEFLATED,
                          store ? 0 : Z_DEFAULT_COMPRESSION) != ZIP_OK)
    return false;
  const bool written = size == 0 || zipWriteInFileInZip(zip, data, static_cast<unsigned>(size)) == ZIP_OK;
  // The member is closed even after a failed write, so the archive stays usable, but the call
  // still reports false.
  const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
  return written && closed;
}

bool Pk3Writer::AddRawMember(const std::string& name, const std::vector<unsigned char>& deflated, unsigned long size,
                             unsigned long crc) {
  if (!zip_ || name.empty() || deflated.size() > 0xFFFFFFFFu) return false;
  const zip_fileinfo info = FixedDateInfo();
  zipFile zip = static_cast<zipFile>(zip_);
  // The final 1 opens the member raw: the bytes go in as given, and zipCloseFileInZipRaw records
  // the caller's size and CRC instead of computed ones.
  if (zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                           1) != ZIP_OK)
    return false;
  const bool written =
      deflated.empty() || zipWriteInFileInZip(zip, deflated.data(), static_cast<unsigned>(deflated.size())) == ZIP_OK;
  const bool closed = zipCloseFileInZipRaw(zip, size, crc) == ZIP_OK;
  return written && closed;
}

bool Pk3Writer::Close() {
  if (!zip_) return true;
  const bool closed = zipClose(static_cast<zipFile>(zip_), nullptr) == ZIP_OK;
  // The handle is dropped even when zipClose fails, so a second Close returns true.
  zip_ = nullptr;
  return closed;
}
