#pragma once
// CRC-32 (reflected polynomial 0xEDB88320) as the archive format uses it: file and header
// checks start at 0xFFFFFFFF and compare the complement. The table is also the cipher's
// key-mixing table.
#include <cstddef>
#include <cstdint>

extern uint32_t gRarCrcTable[256];

void InitRarCrcTable();
uint32_t RarCrc32(uint32_t start, const void* data, size_t length);
