/*
 * Reads the current context's GL strings: the extension list, the version and the renderer. A
 * missing string counts as "no" and never as "yes".
 */
#include "engine/gl/gl_caps.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

bool HasGlExtension(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list || !name || !*name) return false;
  const size_t length = std::strlen(name);
  // strstr also hits a name inside a longer one, such as "GL_X" in "GL_X_2", so each hit must have
  // spaces or the list's ends on both sides.
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
    const bool startsWord = p == list || p[-1] == ' ';
    const bool endsWord = p[length] == ' ' || p[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool GlVersionAtLeast(int wantedMajor, int wantedMinor) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // "2.1 Mesa" reads as 2 and 1; a string without both numbers counts as too old.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

bool IsSoftwareRendererName(const char* renderer) {
  if (!renderer) return false;
  // A substring match, so the name may sit anywhere in the renderer string.
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

bool IsSoftwareRenderer() { return IsSoftwareRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER))); }
