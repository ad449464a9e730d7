#pragma once
// The texture archive "base/textures.pk3": one zip archive kept open for the whole run.
// Member names are matched without regard to case. The archive's current member is the one
// that the read, size and close calls act on; locating a member changes it.
#include <cstddef>
#include <functional>
#include <vector>

#include <unzip.h>

extern unzFile gPk3Archive;  // null while no archive is open

// Opens the archive (replacing any open one); shows a message box when it cannot be opened.
void OpenPk3(const char* path);
int ClosePk3();

// Locates the member (any letter case) and opens it as the current member.
bool OpenPk3Member(const char* member);
int ClosePk3Member();
// Reads up to itemSize x itemCount bytes of the current member; returns the whole items read.
int ReadPk3Member(void* buffer, size_t itemSize, size_t itemCount);
// Uncompressed size of the current member; 0 on error.
unsigned long GetPk3MemberSize();
// Reads a whole member into buffer; returns its size, or 0 when it is missing, larger than
// bufferSize or cannot be read completely.
int LoadPk3Member(const char* member, size_t bufferSize, void* buffer);
// Makes the member current without opening it.
bool Pk3MemberExists(const char* member);
// Lists the members whose names end in ".shader" into buffer, each NUL-terminated, one after
// the other; returns how many names were written. Stops (with a message) when the next name
// would not fit.
int pak_listshaders(int bufferSize, char* buffer);

// Given the first bytes of a member (its header), the longest the member may be.
using Pk3HeadLimit = std::function<size_t(const unsigned char* head, size_t size)>;
// Reads a whole member into memory. It is refused, with a line in the log, when its directory
// entry says it is longer than limit or than headLimit allows once its first bytes are in,
// when it does not inflate to exactly that length, or when its checksum is wrong: nothing
// beyond the limit is ever inflated, and nothing is written to disk.
bool ReadPk3MemberBytes(const char* member, size_t limit, std::vector<unsigned char>& out,
                        const Pk3HeadLimit& headLimit = {});
