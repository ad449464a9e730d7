#pragma once
// The RAR 2.0 block cipher: 16-byte blocks, four key words that change after every block
// (so blocks must be processed in stream order) and a password-shuffled substitution table.
// Needs the CRC-32 table (InitRarCrcTable) to be built first.
#include <cstdint>

void SetRarPassword(const char* password);
void DecryptRar20Block(uint8_t* block);
void EncryptRar20Block(uint8_t* block);
void UpdateRar20Keys(const uint8_t* block);
// Wipes the key words and the substitution table once a member is done.
void ClearRarKeys();
// Clears memory that held a secret; the compiler may not drop it as a dead store.
void WipeSecret(void* data, unsigned long size);
