#pragma once
// urarlib: the engine's own reader for RAR 2.0 archives (plain and solid, stored and
// compressed members, RAR 2.0 encryption). One extraction at a time; not reentrant.
#include <cstdint>

// One entry of the list that ListRarArchive builds (heap memory owned by the caller).
struct RarMemberInfo {
  char* name;  // NUL-terminated heap copy
  uint16_t nameSize;
  uint32_t packedSize;
  uint32_t unpackedSize;
  uint8_t hostOs;
  uint32_t fileCrc;
  uint32_t fileTime;
  uint8_t version;
  uint8_t method;
  uint32_t attributes;
  RarMemberInfo* next;  // null at the end
};

// Members whose unpacked size is larger than this are refused: the size comes from the
// archive and must not make us allocate (or decode) without limit.
constexpr uint32_t kMaxRarMemberSize = 256u * 1024u * 1024u;

// Longest password the key set-up takes; longer ones are cut.
constexpr int kMaxRarPasswordLength = 255;

// Extracts one member (matched without regard to case, either slash kind) into a heap
// buffer owned by the caller (release it with free()). Returns 1 on success; on failure
// returns 0 with *data null and *size 0. password may be null or empty for none.
int ExtractRarMember(uint8_t** data, uint32_t* size, const char* member, const char* archivePath, const char* password);

// Lists the members of an archive; returns their count and sets *list to the first entry.
int ListRarArchive(const char* archivePath, RarMemberInfo** list);
void FreeRarMemberList(RarMemberInfo* list);

// The reader's debug log of its steps. Off by default; a non-empty path turns it on for the
// next call (the file is created afresh), an empty path or null turns it off.
void SetRarDebugLogPath(const char* path);
