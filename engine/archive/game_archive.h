#pragma once
// The packed game archive "base/game.lpk" (RAR 2.0 with a password): test for a member,
// extract a member to a loose file below "temp/", write a buffer to a file.
//
// The password and the reader's debug log come from the optional settings file
// "base/settings/archive.cfg" (not engine.cfg, whose keys belong to the configurator):
//   password <text>       the archive password; without the line the built-in default
//   debuglog <path>       write the reader's debug log there; without the line, no log
#include <cstdint>

extern uint8_t* gArchiveData;  // the bytes of the last extraction (heap, owned here)
extern uint32_t gArchiveSize;

// True when the member can be extracted; its bytes then stay in gArchiveData.
bool ArchiveHasMember(const char* member);
// Extracts the member to "temp/<member>"; false (after a message box) when it could not.
bool ExtractArchiveMember(const char* member);
// Writes size bytes to path; false (after "unable to create file!") when that failed.
bool WriteBufferToFile(const char* path, const uint8_t* data, uint32_t size);
