/*
 * Copies a 64-byte record name into a terminated string, stopping at its first NUL.
 */
#include "engine/level/level_data.h"

#include <cstring>

RecordNameText RecordName(const char (&name)[64]) {
  RecordNameText result;
  const size_t length = strnlen(name, sizeof name);
  memcpy(result.text, name, length);
  result.text[length] = '\0';
  return result;
}
