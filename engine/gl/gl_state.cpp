// The GL state owner: a remembered value per state, GL called only on a change.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl/gl_state.h"

#include <GL/glext.h>

#include <cstddef>

GlStats gGlStats;

namespace {

constexpr int kUnknown = -1;  // a value the owner does not know: the next set goes to GL

struct Cache {
  int caps[static_cast<int>(GlCap::Count)];
  int blendSource, blendDestination;
  int alphaFunc;
  float alphaReference;
  int cullFace;
  int depthMask;
  int depthFunc;
  int activeUnit;
  int clientUnit;
  int unitEnabled[kGlTextureUnits];
  int64_t bound[kGlTextureUnits];
  int texEnv[kGlTextureUnits];
  int vertexArray;
  int texCoordArray[kGlTextureUnits];
};
Cache gCache;

const GLenum kCapNames[] = {GL_FOG, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_ALPHA_TEST};
static_assert(sizeof kCapNames / sizeof kCapNames[0] == static_cast<size_t>(GlCap::Count), "one GL name per cap");

// Whether value must go to GL, and the cache updated to it.
bool Changes(int& cached, int value) {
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
  for (int& c : gCache.caps) c = kUnknown;
  gCache.blendSource = gCache.blendDestination = kUnknown;
  gCache.alphaFunc = kUnknown;
  gCache.cullFace = gCache.depthMask = gCache.depthFunc = kUnknown;
  gCache.activeUnit = gCache.clientUnit = kUnknown;
  for (int u = 0; u < kGlTextureUnits; ++u) {
    gCache.unitEnabled[u] = kUnknown;
    gCache.bound[u] = kUnknown;
    gCache.texCoordArray[u] = kUnknown;
    gCache.texEnv[u] = kUnknown;
  }
  gCache.vertexArray = kUnknown;
}

namespace {
// Nothing is known before the first resync.
struct StartUnknown {
  StartUnknown() { ResyncGlState(); }
} gStartUnknown;
}  // namespace

void SetGlCap(GlCap cap, bool on) {
  const int i = static_cast<int>(cap);
  if (Changes(gCache.caps[i], on ? 1 : 0)) SetEnabled(kCapNames[i], on);
}

bool IsGlCapOn(GlCap cap) {
  int& cached = gCache.caps[static_cast<int>(cap)];
  if (cached == kUnknown) cached = glIsEnabled(kCapNames[static_cast<int>(cap)]) ? 1 : 0;
  return cached == 1;
}

void SetGlBlendFunc(GLenum source, GLenum destination) {
  if (gCache.blendSource == static_cast<int>(source) && gCache.blendDestination == static_cast<int>(destination))
    return;
  gCache.blendSource = static_cast<int>(source);
  gCache.blendDestination = static_cast<int>(destination);
  ++gGlStats.stateChanges;
  glBlendFunc(source, destination);
}

void SetGlAlphaFunc(GLenum func, float reference) {
  if (gCache.alphaFunc == static_cast<int>(func) && gCache.alphaReference == reference) return;
  gCache.alphaFunc = static_cast<int>(func);
  gCache.alphaReference = reference;
  ++gGlStats.stateChanges;
  glAlphaFunc(func, reference);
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
  const bool cull = bits & (kGlCullFront | kGlCullBack);
  if (cull) SetGlCullFace((bits & kGlCullFront) ? GL_FRONT : GL_BACK);
  SetGlCap(GlCap::CullFace, cull);
  SetGlCap(GlCap::DepthTest, bits & kGlDepthTest);
  SetGlDepthMask(bits & kGlDepthWrite);
  SetGlCap(GlCap::Lighting, bits & kGlLighting);
  SetGlCap(GlCap::Light0, bits & kGlLighting);
  if (bits & kGlAlphaTest) SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
  SetGlCap(GlCap::AlphaTest, bits & kGlAlphaTest);
  const uint32_t blend = (bits & kGlBlendMask) >> kGlBlendShift;
  const bool blendKnown = blend < sizeof kBlendFuncs / sizeof kBlendFuncs[0];
  if (blend != 0 && blendKnown) SetGlBlendFunc(kBlendFuncs[blend].source, kBlendFuncs[blend].destination);
  SetGlCap(GlCap::Blend, blend != 0 && blendKnown);
  // A unit is selected only when its texturing changes, then unit 0 is left active for the
  // draw's binds: a state that does not change costs no GL call.
  for (int unit = kGlTextureUnits - 1; unit >= 1; --unit)
    if (gCache.unitEnabled[unit] != 0) SetGlTextureUnit(unit, false);
  const int texture0 = (bits & kGlTexture) ? 1 : 0;
  if (gCache.unitEnabled[0] != texture0) SetGlTextureUnit(0, texture0 == 1);
  else SelectGlTextureUnit(0);
}

void SelectGlTextureUnit(int unit) {
  if (Changes(gCache.activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
}

void SetGlTextureUnit(int unit, bool enabled) {
  SelectGlTextureUnit(unit);
  if (unit >= 0 && unit < kGlTextureUnits) {
    if (Changes(gCache.unitEnabled[unit], enabled ? 1 : 0)) SetEnabled(GL_TEXTURE_2D, enabled);
  } else {
    SetEnabled(GL_TEXTURE_2D, enabled);
  }
}

void BindGlTexture(int unit, GLuint name) {
  SelectGlTextureUnit(unit);
  if (unit >= 0 && unit < kGlTextureUnits) {
    if (gCache.bound[unit] == static_cast<int64_t>(name)) return;
    gCache.bound[unit] = name;
  }
  ++gGlStats.binds;
  glBindTexture(GL_TEXTURE_2D, name);
}

namespace {
// The active unit; asked of GL when the owner does not know it.
int ActiveUnit() {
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
  ForgetGlTexture(name);
  BindGlTexture2D(name);
}

void ForgetGlTexture(GLuint name) {
  for (int64_t& b : gCache.bound)
    if (b == static_cast<int64_t>(name)) b = kUnknown;
}

void SetGlTexEnv(int unit, GLenum mode) {
  SelectGlTextureUnit(unit);
  const bool tracked = unit >= 0 && unit < kGlTextureUnits;
  if (tracked && !Changes(gCache.texEnv[unit], static_cast<int>(mode))) return;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
}

void SetGlTexEnvMode(GLenum mode) { SetGlTexEnv(ActiveUnit(), mode); }

namespace {

// GL_TEXTURE_2D of a unit; asked of GL when the owner does not know it. The active unit is
// left as it was, so a draw that goes on with the active unit's setters is not misled.
bool IsUnitTextured(int unit) {
  if (gCache.unitEnabled[unit] == kUnknown) {
    const int active = ActiveUnit();
    SelectGlTextureUnit(unit);
    gCache.unitEnabled[unit] = glIsEnabled(GL_TEXTURE_2D) ? 1 : 0;
    SelectGlTextureUnit(active);
  }
  return gCache.unitEnabled[unit] == 1;
}

// What each 2D drawing found, to give back when it ends.
constexpr int kMax2DDepth = 4;
GlEnables g2DSaved[kMax2DDepth];
int g2DDepth = 0;

}  // namespace

GlEnables SaveGlEnables() {
  GlEnables saved;
  for (int i = 0; i < static_cast<int>(GlCap::Count); ++i) saved.caps[i] = IsGlCapOn(static_cast<GlCap>(i));
  for (int u = 0; u < kGlTextureUnits; ++u) saved.texturing[u] = IsUnitTextured(u);
  return saved;
}

void RestoreGlEnables(const GlEnables& saved) {
  for (int i = 0; i < static_cast<int>(GlCap::Count); ++i) SetGlCap(static_cast<GlCap>(i), saved.caps[i]);
  // Only the units that differ are selected, and the active one is selected again after them.
  int active = kUnknown;
  for (int u = 0; u < kGlTextureUnits; ++u) {
    if (IsUnitTextured(u) == saved.texturing[u]) continue;
    if (active == kUnknown) active = ActiveUnit();
    SetGlTextureUnit(u, saved.texturing[u]);
  }
  if (active != kUnknown) SelectGlTextureUnit(active);
}

void EnterGl2D(double left, double right, double bottom, double top, double zNear, double zFar) {
  if (g2DDepth < kMax2DDepth) g2DSaved[g2DDepth] = SaveGlEnables();
  ++g2DDepth;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(left, right, bottom, top, zNear, zFar);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  SetGlCap(GlCap::DepthTest, false);
  SetGlCap(GlCap::Fog, false);
  SetGlCap(GlCap::Lighting, false);
}

void LeaveGl2D() {
  if (g2DDepth == 0) return;
  --g2DDepth;
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (g2DDepth < kMax2DDepth) RestoreGlEnables(g2DSaved[g2DDepth]);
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
  if (tracked && !Changes(gCache.texCoordArray[unit], on ? 1 : 0)) return;
  if (on) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
