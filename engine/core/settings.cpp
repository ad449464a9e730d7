#include "engine/core/settings.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "platform/files.h"

Settings gSettings;

EngineConfig gEngineConfig;

namespace {

constexpr Settings kDefaults;
constexpr size_t kShotModeWordMax = 63;

// Each key is looked up at its first occurrence anywhere in the text, and the text there
// must read "<name>:" at once; what follows is the value, after any white space.
const char* ValueAt(const char* text, const char* name) {
  const char* at = strstr(text, name);
  if (!at) return nullptr;
  at += strlen(name);
  if (*at != ':') return nullptr;
  ++at;
  while (isspace(static_cast<unsigned char>(*at))) ++at;
  return at;
}

// An optional sign and decimal digits, as %d reads them; values beyond int saturate.
bool ReadInt(const char* text, const char* name, int& value) {
  const char* at = ValueAt(text, name);
  if (!at) return false;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  if (!isdigit(static_cast<unsigned char>(*at))) return false;
  long long magnitude = 0;
  for (; isdigit(static_cast<unsigned char>(*at)); ++at) {
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (*at - '0');
  }
  if (negative) {
    value = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
  } else {
    value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
  }
  return true;
}

// Flags keep the low 8 bits of the int read: 256 reads as 0, 257 as 1.
bool ReadFlag(const char* text, const char* name, uint8_t& flag) {
  int value = 0;
  if (!ReadInt(text, name, value)) return false;
  flag = static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
  return true;
}

bool ReadFloat(const char* text, const char* name, float& value) {
  const char* at = ValueAt(text, name);
  if (!at) return false;
  char* end = nullptr;
  const float read = strtof(at, &end);
  if (end == at) return false;
  value = read;
  return true;
}

// One word of at most 63 characters, as "%63s" reads it.
bool ReadWord(const char* text, const char* name, std::string& word) {
  const char* at = ValueAt(text, name);
  if (!at || *at == '\0') return false;
  word.clear();
  while (*at && !isspace(static_cast<unsigned char>(*at)) && word.size() < kShotModeWordMax) word += *at++;
  return true;
}

}  // namespace

void ResetSettings() { gSettings = kDefaults; }

bool EngineConfig::LoadEngineConfig(const char* path) {
  std::vector<unsigned char> bytes;
  if (!path || !platform::ReadWholeFile(path, bytes)) {
    ShowErrorBox("engine.cfg not found!", "Error");
    return false;
  }
  // The text is searched as one string: it ends at the first zero byte.
  bytes.push_back(0);
  const char* text = reinterpret_cast<const char*>(bytes.data());

  ReadInt(text, "X", gScreenWidth);
  ReadInt(text, "Y", gScreenHeight);
  ReadInt(text, "fullscreen", gFullscreen);
  std::string shotMode;
  if (ReadWord(text, "shotmode", shotMode)) gShotAsTga = shotMode == "TGA" ? 1 : 0;
  ReadFlag(text, "noshadows", gNoShadows);
  ReadFlag(text, "debugprint", gDebugPrint);
  ReadFloat(text, "gamma", gGamma);
  ReadFlag(text, "menurun", gMenuRun);
  ReadFlag(text, "invertmouse", gInvertMouse);
  ReadInt(text, "sensivity", gMouseSensitivity);

  // A gamma that is not a finite non-negative number would blacken or poison every texture;
  // the mouse look divides by the sensitivity, so 0 cannot stand. A negative one is taken as
  // it is: it turns the mouse look the other way.
  if (!std::isfinite(gGamma) || gGamma < 0.0f) gGamma = kDefaults.gamma;
  if (gMouseSensitivity == 0) gMouseSensitivity = kDefaults.mouseSensitivity;
  return true;
}
