// The GL state owner: a remembered value per state, GL called only on a change.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl_state.h"

#include <GL/glext.h>

#include <cstddef>

// Counts the state changes and binds that reached GL through the owner; ResetGlStats zeroes them.
GlStats gGlStats;

namespace {

// No cached value ever equals -1 (caps are 0 or 1, units are small indices, the rest are GL
// enums), so after a resync the next set of each state always reaches GL.
constexpr int kUnknown = -1;  // a value the owner does not know: the next set goes to GL

// The last value sent to GL for each state. The bound field is int64_t so that every GLuint name
// and kUnknown fit without one mistaken for the other.
struct Cache {
  int caps[static_cast<int>(GlCap::Count)];
  int blendSource, blendDestination;
  int cullFace;
  int depthMask;
  int depthFunc;
  int activeUnit;
  int clientUnit;
  int unitEnabled[kGlTextureUnits];
  int64_t bound[kGlTextureUnits];
  int vertexArray;
  int texCoordArray[kGlTextureUnits];
};
Cache gCache;

// The order must match GlCap, because SetGlCap indexes this table by the enum's value.
const GLenum kCapNames[] = {GL_FOG, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_ALPHA_TEST};
static_assert(sizeof kCapNames / sizeof kCapNames[0] == static_cast<size_t>(GlCap::Count), "one GL name per cap");

// Whether value must go to GL, and the cache updated to it.
bool Changes(int& cached, int value) {
  // Only real changes are counted, so stateChanges measures calls that reached GL.
  if (cached == value) return false;
  cached = value;
  ++gGlStats.stateChanges;
  return true;
}

void SetEnabled(GLenum name, bool on) {
  if (on) glEnable(name);
  else glDisable(name);
}

struct BlendFunc {
  GLenum source, destination;
};
// Indexed by the blend field of the state bits; entry 0 is "no blending".
const BlendFunc kBlendFuncs[] = {
    {GL_ONE, GL_ZERO},      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_ONE, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE}, {GL_SRC_ALPHA, GL_DST_ALPHA},
};

}  // namespace

void ResetGlStats() { gGlStats = GlStats(); }

void ResyncGlState() {
  // Forgets every cached value, so each later set is sent to GL once. This is needed whenever GL
  // state was changed by anything other than the owner.
  for (int& c : gCache.caps) c = kUnknown;
  gCache.blendSource = gCache.blendDestination = kUnknown;
  gCache.cullFace = gCache.depthMask = gCache.depthFunc = kUnknown;
  gCache.activeUnit = gCache.clientUnit = kUnknown;
  for (int u = 0; u < kGlTextureUnits; ++u) {
    gCache.unitEnabled[u] = kUnknown;
    gCache.bound[u] = kUnknown;
    gCache.texCoordArray[u] = kUnknown;
  }
  gCache.vertexArray = kUnknown;
}

namespace {
// Nothing is known before the first resync.
struct StartUnknown {
  // Runs at static construction, so the cache starts out unknown before any call is made.
  StartUnknown() { ResyncGlState(); }
} gStartUnknown;
}  // namespace

void SetGlCap(GlCap cap, bool on) {
  const int i = static_cast<int>(cap);
  if (Changes(gCache.caps[i], on ? 1 : 0)) SetEnabled(kCapNames[i], on);
}

// Source and destination are compared as a pair, and a change to either counts as one state
// change.
void SetGlBlendFunc(GLenum source, GLenum destination) {
  if (gCache.blendSource == static_cast<int>(source) && gCache.blendDestination == static_cast<int>(destination))
    return;
  gCache.blendSource = static_cast<int>(source);
  gCache.blendDestination = static_cast<int>(destination);
  ++gGlStats.stateChanges;
  glBlendFunc(source, destination);
}

void SetGlCullFace(GLenum face) {
  if (Changes(gCache.cullFace, static_cast<int>(face))) glCullFace(face);
}

void SetGlDepthMask(bool write) {
  if (Changes(gCache.depthMask, write ? 1 : 0)) glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void SetGlDepthFunc(GLenum func) {
  if (Changes(gCache.depthFunc, static_cast<int>(func))) glDepthFunc(func);
}

void ApplyGlState(uint32_t bits) {
  SetGlCap(GlCap::Fog, bits & kGlFog);
  // When both cull bits are set, front wins. The face is set before culling is enabled, and it is
  // left as it was when culling is off.
  const bool cull = bits & (kGlCullFront | kGlCullBack);
  if (cull) SetGlCullFace((bits & kGlCullFront) ? GL_FRONT : GL_BACK);
  SetGlCap(GlCap::CullFace, cull);
  SetGlCap(GlCap::DepthTest, bits & kGlDepthTest);
  SetGlDepthMask(bits & kGlDepthWrite);
  SetGlCap(GlCap::Lighting, bits & kGlLighting);
  // Light0 follows lighting, so every lit draw has the first light on.
  SetGlCap(GlCap::Light0, bits & kGlLighting);
  SetGlCap(GlCap::AlphaTest, bits & kGlAlphaTest);
  // A blend field past the end of the table turns blending off instead of reading beyond it. For
  // example, field 1 selects SRC_ALPHA with ONE_MINUS_SRC_ALPHA and enables blending, while field
  // 0 disables it.
  const uint32_t blend = (bits & kGlBlendMask) >> kGlBlendShift;
  const bool blendKnown = blend < sizeof kBlendFuncs / sizeof kBlendFuncs[0];
  if (blend != 0 && blendKnown) SetGlBlendFunc(kBlendFuncs[blend].source, kBlendFuncs[blend].destination);
  SetGlCap(GlCap::Blend, blend != 0 && blendKnown);
  // The higher units are switched off first, so unit 0 is the active unit when ApplyGlState
  // returns.
  for (int unit = kGlTextureUnits - 1; unit >= 1; --unit) SetGlTextureUnit(unit, false);
  SetGlTextureUnit(0, bits & kGlTexture);
}

void SelectGlTextureUnit(int unit) {
  if (Changes(gCache.activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
}

void SetGlTextureUnit(int unit, bool enabled) {
  SelectGlTextureUnit(unit);
  // A unit outside the tracked range goes to GL on every call, without caching.
  if (unit >= 0 && unit < kGlTextureUnits) {
    if (Changes(gCache.unitEnabled[unit], enabled ? 1 : 0)) SetEnabled(GL_TEXTURE_2D, enabled);
  } else {
    SetEnabled(GL_TEXTURE_2D, enabled);
  }
}

void BindGlTexture(int unit, GLuint name) {
  SelectGlTextureUnit(unit);
  if (unit >= 0 && unit < kGlTextureUnits) {
    // The bind is skipped when the unit already holds the name; untracked units always bind.
    if (gCache.bound[unit] == static_cast<int64_t>(name)) return;
    gCache.bound[unit] = name;
  }
  ++gGlStats.binds;
  glBindTexture(GL_TEXTURE_2D, name);
}

namespace {
// The active unit; asked of GL when the owner does not know it.
int ActiveUnit() {
  // GL reports an enum, which is stored as an offset from GL_TEXTURE0 to match the cache.
  if (gCache.activeUnit == kUnknown) {
    GLint unit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    gCache.activeUnit = unit - GL_TEXTURE0;
  }
  return gCache.activeUnit;
}
}  // namespace

void SetGlTexturing(bool enabled) { SetGlTextureUnit(ActiveUnit(), enabled); }

void BindGlTexture2D(GLuint name) { BindGlTexture(ActiveUnit(), name); }

void BindGlTextureToFill(GLuint name) {
  // Forgetting the name first forces a real glBindTexture, even when the cache records the name as
  // already bound on the active unit.
  ForgetGlTexture(name);
  BindGlTexture2D(name);
}

void ForgetGlTexture(GLuint name) {
  // Clears every unit that records this name, so the next bind of the same name on any unit
  // reaches GL.
  for (int64_t& b : gCache.bound)
    if (b == static_cast<int64_t>(name)) b = kUnknown;
}

void SetGlVertexArray(bool on) {
  if (!Changes(gCache.vertexArray, on ? 1 : 0)) return;
  if (on) glEnableClientState(GL_VERTEX_ARRAY);
  else glDisableClientState(GL_VERTEX_ARRAY);
}

void SelectGlClientTextureUnit(int unit) {
  if (Changes(gCache.clientUnit, unit)) glClientActiveTexture(GL_TEXTURE0 + unit);
}

void SetGlTexCoordArray(int unit, bool on) {
  SelectGlClientTextureUnit(unit);
  const bool tracked = unit >= 0 && unit < kGlTextureUnits;
  // An untracked unit skips the cache and always calls GL.
  if (tracked && !Changes(gCache.texCoordArray[unit], on ? 1 : 0)) return;
  if (on) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
