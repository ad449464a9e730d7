// The archive side of urarlib: signature, block headers, member lookup, extraction and
// listing. The member data itself goes through the unpacker (rar_unpack.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/archive/urarlib/rar_cipher.h"
#include "engine/archive/urarlib/rar_crc.h"
#include "engine/archive/urarlib/rar_debug_log.h"
#include "engine/archive/urarlib/rar_shared.h"
#include "engine/archive/urarlib/urarlib.h"
#include "platform/files.h"

RarExtraction gRarExtraction;

namespace {

const char kRarSourceName[] = "rar_reader.cpp";

constexpr int kMaxNameLength = 259;
constexpr size_t kMainHeaderSize = 13;
constexpr size_t kFileHeaderSize = 32;
constexpr uint8_t kMainHeaderType = 115;
constexpr uint8_t kFileHeaderType = 116;
constexpr uint8_t kSubHeaderType = 119;

struct RarMainHeader {
  uint16_t headCrc;
  uint8_t headType;
  uint16_t flags;
  uint16_t headSize;
};

char gWantedName[kMaxNameLength + 1];
std::string gArchivePath;
char gPassword[kMaxRarPasswordLength + 1];
RarMainHeader gMainHeader;
RarFileHeader gFileHeader;
char gFoundName[kMaxNameLength + 1];
uint32_t gHeaderCrc = 0;
int64_t gBlockPos = 0;      // archive position of the current file block
int64_t gNextBlockPos = 0;  // and of the block after it
uint8_t* gWindow = nullptr;

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Copies at most capacity - 1 characters and always ends the copy with NUL.
void CopyBounded(char* destination, size_t capacity, const char* source) {
  size_t length = source ? std::strlen(source) : 0;
  if (length >= capacity) length = capacity - 1;
  if (length) std::memcpy(destination, source, length);
  destination[length] = '\0';
}

size_t ReadArchiveBytes(void* destination, size_t count) {
  FILE* archive = gRarExtraction.archive;
  if (!archive || count == 0) return 0;
  return std::fread(destination, 1, count, archive);
}

bool SeekArchive(int64_t position) {
  FILE* archive = gRarExtraction.archive;
  if (!archive || position < 0) return false;
  return fseeko(archive, off_t(position), SEEK_SET) == 0;
}

int64_t ArchivePosition() {
  FILE* archive = gRarExtraction.archive;
  return archive ? int64_t(ftello(archive)) : -1;
}

void CloseArchive() {
  if (gRarExtraction.archive) std::fclose(gRarExtraction.archive);
  gRarExtraction.archive = nullptr;
}

void UpperCaseInPlace(char* text) {
  for (; *text; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

int ReadRarHeader(int type) {
  switch (type) {
    case kMainHeaderType: {
      uint8_t raw[kMainHeaderSize];
      const size_t got = ReadArchiveBytes(raw, sizeof raw);
      if (got < sizeof raw) return int(got);
      gMainHeader.headCrc = Le16(raw);
      gMainHeader.headType = raw[2];
      gMainHeader.flags = Le16(raw + 3);
      gMainHeader.headSize = Le16(raw + 5);
      gHeaderCrc = RarCrc32(0xFFFFFFFFu, raw + 2, sizeof raw - 2);
      return int(got);
    }
    case kFileHeaderType: {
      uint8_t raw[kFileHeaderSize];
      std::memset(raw, 0, sizeof raw);
      const size_t got = ReadArchiveBytes(raw, sizeof raw);
      RarFileHeader& h = gFileHeader;
      h.headCrc = Le16(raw);
      h.headType = raw[2];
      h.flags = Le16(raw + 3);
      h.headSize = Le16(raw + 5);
      h.packedSize = Le32(raw + 7);
      h.unpackedSize = Le32(raw + 11);
      h.hostOs = raw[15];
      h.fileCrc = Le32(raw + 16);
      h.fileTime = Le32(raw + 20);
      h.version = raw[24];
      h.method = raw[25];
      h.nameSize = Le16(raw + 26);
      h.attributes = Le32(raw + 28);
      gHeaderCrc = RarCrc32(0xFFFFFFFFu, raw + 2, sizeof raw - 2);
      return int(got);
    }
    case 0: RAR_LOG("ShortBlockHeader not supported!"); return 0;
    case 117: RAR_LOG("Comment headers not supported! Please create archives without comments."); return 0;
    case 120: RAR_LOG("Protected headers not supported!"); return 0;
    default: RAR_LOG("Unknown//unsupported !"); return 0;
  }
}

bool CheckRarSignature() {
  static const uint8_t kRarSignature[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  static const uint8_t kKavrelSignature[7] = {'K', 'a', 'v', 'r', 'e', 'l', 0x21};
  static const uint8_t kOldSignature[4] = {0x52, 0x45, 0x7E, 0x5E};
  uint8_t signature[7];
  if (ReadArchiveBytes(signature, sizeof signature) < sizeof signature) return false;
  if (std::memcmp(signature, kRarSignature, 7) == 0 || std::memcmp(signature, kKavrelSignature, 7) == 0) {
    if (ReadRarHeader(kMainHeaderType) != int(kMainHeaderSize)) return false;
    // The rest of the main header is skipped by its size; a size below the fixed part
    // would send us backwards into the signature.
    return gMainHeader.headSize >= kMainHeaderSize;
  }
  if (std::memcmp(signature, kOldSignature, 4) == 0) {
    RAR_LOG("Attention: format as OLD detected! Can't handel archive!");
    return false;
  }
  RAR_LOG(
      "unknown archive type (only plain RAR "
      "supported (normal and solid "
      "archives), SFX and Volumes "
      "are NOT supported!)");
  return false;
}

// Opens gArchivePath and reads its signature and main header; logs why it could not.
bool OpenArchive() {
  gRarExtraction.archive = platform::OpenFile(gArchivePath.c_str(), "rb");
  if (!gRarExtraction.archive) {
    RAR_LOG("Error opening file.");
    return false;
  }
  if (!CheckRarSignature()) {
    RAR_LOG("Not a RAR file");
    CloseArchive();
    return false;
  }
  return true;
}

bool SkipRestOfMainHeader() {
  return SeekArchive(int64_t(7 + kMainHeaderSize) + (gMainHeader.headSize - int64_t(kMainHeaderSize)));
}

// Walks blocks until the next file block; returns the bytes of its header and name read,
// or 0 at the end of the archive or at a block that cannot be walked.
int FindNextFileBlock() {
  const RarFileHeader kept = gFileHeader;
  int64_t blockPos = 0;
  int64_t next = 0;
  int got = 0;
  for (;;) {
    blockPos = ArchivePosition();
    got = ReadRarHeader(kFileHeaderType);
    if (got < 7) {  // not even the fields every block has
      got = 0;
      break;
    }
    if (gFileHeader.headSize < 7) return 0;
    next = blockPos + gFileHeader.headSize;
    if (gFileHeader.flags & kRarFileHasData) next += gFileHeader.packedSize;
    if (next <= blockPos) return 0;
    if (gFileHeader.headType == kFileHeaderType) break;
    if (!SeekArchive(next)) {
      got = 0;
      break;
    }
  }
  // A file header cut short by the end of the archive counts as no block at all.
  if (got == 0 || gFileHeader.headType != kFileHeaderType || got < int(kFileHeaderSize)) {
    gFileHeader = kept;
    SeekArchive(blockPos);
    return 0;
  }
  const size_t nameLength = gFileHeader.nameSize < kMaxNameLength ? gFileHeader.nameSize : kMaxNameLength;
  if (ReadArchiveBytes(gFoundName, nameLength) < nameLength) {
    gFileHeader = kept;
    SeekArchive(blockPos);
    return 0;
  }
  gFoundName[nameLength] = '\0';
  gHeaderCrc = RarCrc32(gHeaderCrc, gFoundName, nameLength);
  if (((~gHeaderCrc) & 0xFFFF) != gFileHeader.headCrc) RAR_LOG("file header broken");
  gBlockPos = blockPos;
  gNextBlockPos = next;
  return got + int(nameLength);
}

bool CompareMemberNames(const char* wanted, const char* found) {
  char a[513];
  char b[513];
  CopyBounded(a, sizeof a, wanted);
  CopyBounded(b, sizeof b, found);
  for (char* p = a; *p; ++p)
    if (*p == '\\' || *p == '/') *p = '_';
  for (char* p = b; *p; ++p)
    if (*p == '\\' || *p == '/') *p = '_';
  UpperCaseInPlace(a);
  UpperCaseInPlace(b);
  return std::strcmp(a, b) == 0;
}

bool CopyStoredMember() {
  RarExtraction& x = gRarExtraction;
  const uint32_t size = x.fileHeader.unpackedSize;
  uint32_t got;
  if (x.encryptionVersion >= 20) {
    // Protected data is stored in whole cipher blocks: read and decrypt the padded size,
    // then keep the member's own bytes.
    const uint32_t padded = (size + 15u) & ~15u;
    uint8_t* scratch = static_cast<uint8_t*>(std::malloc(padded ? padded : 16));
    if (!scratch) {
      RAR_LOG("can't allocate memory for the file decompression");
      return false;
    }
    const uint32_t read = ReadPackedInput(scratch, padded);
    got = read < size ? read : size;
    std::memcpy(x.output, scratch, got);
    std::free(scratch);
  } else {
    got = ReadPackedInput(x.output, size);
  }
  *x.outputCount = got;
  if (got < size) {
    RAR_LOG("Read error of stored file!");
    return false;
  }
  return true;
}

// Decodes the current member: into the window, and into the output buffer when it is the
// wanted one. Returns false when the extraction must stop.
bool DecodeCurrentMember() {
  RarExtraction& x = gRarExtraction;
  const RarFileHeader& h = x.fileHeader;
  if (h.version < 13 || h.version > 20) {
    RAR_LOG("unknown compression method");
    return false;
  }
  if (h.unpackedSize > kMaxRarMemberSize) {
    RAR_LOG("can't allocate memory for the file decompression");
    return false;
  }
  x.packedCounter = 0;
  x.encryptionVersion = (gPassword[0] != '\0' && (h.flags & kRarFileEncrypted)) ? h.version : 0;
  if (x.encryptionVersion) SetRarPassword(gPassword);
  x.remainingPacked = (h.flags & kRarFileHasData) ? h.packedSize : 0;
  // The data area starts after the whole header: a file comment may sit behind the name.
  if (!SeekArchive(gBlockPos + h.headSize)) x.remainingPacked = 0;

  bool ok = true;
  if (h.method == 0x30) {
    // A stored member before the wanted one in a solid archive adds nothing to the
    // dictionary: there is nothing to read it into, so its data is skipped.
    if (x.output) ok = CopyStoredMember();
  } else {
    UnpackMember(gWindow);
  }
  ClearRarKeys();
  if (ok && x.output) {
    const uint32_t crc = ~RarCrc32(0xFFFFFFFFu, x.output, h.unpackedSize);
    // A short result is a failure even when the zero-filled tail happens to match.
    if (crc != h.fileCrc || *x.outputCount != h.unpackedSize) {
      RAR_LOG("CRC32 error - file couldn't be decompressed correctly!");
      ok = false;
    }
  }
  return ok;
}

int ExtractRarFile() {
  RarExtraction& x = gRarExtraction;
  if (!OpenArchive()) return 0;
  gWindow = static_cast<uint8_t*>(std::calloc(kRarWindowSize, 1));
  if (!gWindow) {
    RAR_LOG("Can't allocate memory for decompression!");
    CloseArchive();
    return 0;
  }
  // Every extraction starts from an empty dictionary and empty tables.
  x.fileHeader = RarFileHeader{};
  AttachUnpackWindow(gWindow);
  ResetUnpackState();
  SkipRestOfMainHeader();

  int result = 0;
  for (;;) {
    if (FindNextFileBlock() < 1) break;
    if (gFileHeader.headType == kSubHeaderType) {
      RAR_LOG("Sorry, sub-headers not supported.");
      break;
    }
    x.fileHeader = gFileHeader;
    x.matched = CompareMemberNames(gWantedName, gFoundName);
    if (x.matched) {
      if (gFileHeader.unpackedSize > kMaxRarMemberSize) {
        RAR_LOG("can't allocate memory for the file decompression");
        break;
      }
      // Zero-filled, so a member that decodes short never exposes old heap bytes.
      x.output = static_cast<uint8_t*>(std::calloc(gFileHeader.unpackedSize ? gFileHeader.unpackedSize : 1, 1));
      x.outputSize = gFileHeader.unpackedSize;
      *x.outputCount = 0;
      if (!x.output) {
        RAR_LOG("can't allocate memory for the file decompression");
        break;
      }
    }
    if (x.matched || (gMainHeader.flags & kRarMainSolid)) {
      if (!DecodeCurrentMember()) break;
    }
    if (x.matched) {
      result = 1;
      break;
    }
    if (!SeekArchive(gNextBlockPos)) break;
  }
  AttachUnpackWindow(nullptr);
  std::free(gWindow);
  gWindow = nullptr;
  CloseArchive();
  return result;
}

}  // namespace

int ExtractRarMember(uint8_t** data, uint32_t* size, const char* member, const char* archivePath,
                     const char* password) {
  if (!data || !size) return 0;
  *data = nullptr;
  *size = 0;
  OpenRarDebugLog();
  InitRarCrcTable();
  CopyBounded(gWantedName, sizeof gWantedName, member);
  gArchivePath = archivePath ? archivePath : "";
  CopyBounded(gPassword, sizeof gPassword, password);
  RarExtraction& x = gRarExtraction;
  x = RarExtraction{};
  x.outputCount = size;

  // The password itself never goes into the log.
  RAR_LOGF("Extracting >%s< from >%s< (password is >%s<)...", gWantedName, gArchivePath.c_str(),
           gPassword[0] ? "********" : "");
  int result = member && archivePath ? ExtractRarFile() : 0;

  WipeSecret(gPassword, sizeof gPassword);
  ClearRarKeys();
  CloseArchive();
  AttachUnpackWindow(nullptr);
  std::free(gWindow);
  gWindow = nullptr;

  if (result) {
    RAR_LOGF("Extracted %u Bytes.", *size);
  } else {
    const uint32_t allocated = x.output ? x.outputSize : 0;
    std::free(x.output);
    x.output = nullptr;
    *size = 0;
    RAR_LOGF("Error - couldn't extract >%s< and allocated %u Bytes of unused memory!", gWantedName, allocated);
  }
  *data = x.output;
  x.output = nullptr;
  x.outputCount = nullptr;
  return result;
}

int ListRarArchive(const char* archivePath, RarMemberInfo** list) {
  if (!list) return 0;
  *list = nullptr;
  OpenRarDebugLog();
  InitRarCrcTable();
  RarExtraction& x = gRarExtraction;
  x = RarExtraction{};
  gArchivePath = archivePath ? archivePath : "";
  if (!OpenArchive()) return 0;  // no path opens nothing either
  SkipRestOfMainHeader();

  int count = 0;
  RarMemberInfo** tail = list;
  for (;;) {
    if (FindNextFileBlock() < 1) {
      RAR_LOG("Couldn't read next filename from archive (I/O error).");
      break;
    }
    if (gFileHeader.headType == kSubHeaderType) {
      RAR_LOG("Sorry, sub-headers not supported.");
      break;
    }
    RarMemberInfo* entry = static_cast<RarMemberInfo*>(std::calloc(1, sizeof(RarMemberInfo)));
    char* name = static_cast<char*>(std::malloc(std::strlen(gFoundName) + 1));
    if (!entry || !name) {
      std::free(entry);
      std::free(name);
      break;
    }
    std::strcpy(name, gFoundName);
    entry->name = name;
    entry->nameSize = gFileHeader.nameSize;
    entry->packedSize = gFileHeader.packedSize;
    entry->unpackedSize = gFileHeader.unpackedSize;
    entry->hostOs = gFileHeader.hostOs;
    entry->fileCrc = gFileHeader.fileCrc;
    entry->fileTime = gFileHeader.fileTime;
    entry->version = gFileHeader.version;
    entry->method = gFileHeader.method;
    entry->attributes = gFileHeader.attributes;
    entry->next = nullptr;
    *tail = entry;
    tail = &entry->next;
    ++count;
    if (!SeekArchive(gNextBlockPos)) break;
  }
  WipeSecret(gPassword, sizeof gPassword);
  CloseArchive();
  return count;
}

void FreeRarMemberList(RarMemberInfo* list) {
  while (list) {
    RarMemberInfo* next = list->next;
    std::free(list->name);
    std::free(list);
    list = next;
  }
}
