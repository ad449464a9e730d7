#pragma once
// The one owner of the GL state that draws switch often: the enables (fog, blend, cull, depth
// test, lighting, alpha test), the blend function, the alpha function, the culled side, depth
// writes and the depth function, the texture units (which one is active, which have
// GL_TEXTURE_2D on, what each has bound, its texture environment mode), the client arrays, and
// 2D drawing over the scene. Every setter, ApplyGlState too, remembers what it last sent and
// calls GL only when the value changes, so a state stated again costs no GL call; it counts
// what it sends in gGlStats.
//
// Who goes through it. The level pass (LevelRenderer::RenderLevel) states the whole of its
// state through it at its start: ApplyGlState (depth test and writes, the front faces culled,
// fog as the mission has it, unit 0 textured, units 1 and 2 off, no blending, lighting or
// alpha test), then the depth function, the cut-out alpha function and modulate on units 0 and
// 1; from there it switches the alpha test per texture, and at its end gives the alpha test
// back as it found it. ApplyGlState has no other caller. Every other draw (the console, the
// main menu and its scene, the HUD, the world's GL set-up and frame, the mission's draw,
// models, particles, the game's entities and effects, sprites, sky layers, debug lines and boxes,
// screen quads and text, shader-script surfaces, terrain, cube maps, the cut-scene player)
// sets through the single setters below only what it changes, and draws on what the draw
// before it left; the HUD and the 2D drawing of EnterGl2D give back the enables they found.
//
// Set directly, round the owner, and held by nothing here: colour material (the world's frame,
// the menu scene), light 1 and the light and material parameters (the world's set-up, the
// menu scene), the shade model (the console, the main menu, the world's set-up), the polygon
// mode (the world's wireframe, the HUD), the line width (the wireframe, debug lines and boxes),
// the colour mask (the box occlusion test), the fog parameters (the mission's draw), the
// scissor test and the depth range (the level pass's sky), the combine parameters (the level
// pass's detail unit, terrain, cube maps), the cube-map and texture-generation enables (cube
// maps), the level's vertex buffer binding and array pointers, and in every draw the colour,
// the matrices and texture parameters.
//
// The shell resyncs once a pass, before anything is drawn, so what the owner believes stays
// true for the whole pass. Code that owns its GL for a while (the cut-scene player's picture
// upload, the font atlas build, tests that call GL themselves) must call ResyncGlState() after
// it: everything becomes unknown, and the first set of each state goes to GL again.
#include <GL/gl.h>

#include <cstdint>

// Per-frame counters of what went to GL through the owner and the engine's draws; whoever
// measures a frame clears them first (ResetGlStats) and reads them after.
struct GlStats {
  int draws = 0;         // glDrawElements / glDrawArrays / glBegin batches counted by the draws
  int binds = 0;         // texture bindings actually sent
  int stateChanges = 0;  // every other state actually sent (enables, functions, units, arrays)
};
extern GlStats gGlStats;
void ResetGlStats();
inline void CountGlDraw() { ++gGlStats.draws; }

// Forgets everything the owner believed about GL; call after GL was used behind its back.
void ResyncGlState();

// The whole fixed state of a draw, as bits. Anything not named is off: no fog, no blending,
// no culling, no depth test, no depth writes, no lighting, no alpha test, unit 0 untextured and
// units 1 and 2 off. ApplyGlState leaves unit 0 active and sends only what differs from what
// the owner believes; the depth function, the alpha function and the texture environments are
// not part of it.
enum GlStateBits : uint32_t {
  kGlFog = 1u << 0,
  kGlCullFront = 1u << 1,  // cull the front faces (the world's winding)
  kGlCullBack = 1u << 2,   // cull the back faces
  kGlDepthTest = 1u << 3,
  kGlDepthWrite = 1u << 4,
  kGlLighting = 1u << 5,   // GL_LIGHTING with GL_LIGHT0
  kGlAlphaTest = 1u << 6,  // the game's cut-out: alpha greater than kGlAlphaCut passes
  kGlTexture = 1u << 7,    // GL_TEXTURE_2D on unit 0
  kGlBlendShift = 8,
  kGlBlendMask = 0xFu << kGlBlendShift,
  kGlBlendAlpha = 1u << kGlBlendShift,          // (src alpha, 1 - src alpha)
  kGlBlendAdd = 2u << kGlBlendShift,            // (1, 1)
  kGlBlendAlphaAdd = 3u << kGlBlendShift,       // (src alpha, 1)
  kGlBlendAlphaDstAlpha = 4u << kGlBlendShift,  // (src alpha, dst alpha)
};
void ApplyGlState(uint32_t bits);
// The alpha reference of the game's cut-out test: texels of this alpha and less are not drawn.
constexpr float kGlAlphaCut = 0.25f;

// The single settings, for draws that change one thing on top of ApplyGlState.
enum class GlCap { Fog, Blend, CullFace, DepthTest, Lighting, Light0, AlphaTest, Count };
void SetGlCap(GlCap cap, bool on);
// Whether a cap is on; asked of GL (and remembered) when the owner does not know it.
bool IsGlCapOn(GlCap cap);
void SetGlBlendFunc(GLenum source, GLenum destination);
void SetGlAlphaFunc(GLenum func, float reference);
void SetGlCullFace(GLenum face);
void SetGlDepthMask(bool write);
void SetGlDepthFunc(GLenum func);

// Texture units 0..kGlTextureUnits-1.
constexpr int kGlTextureUnits = 3;
void SelectGlTextureUnit(int unit);             // glActiveTexture
void SetGlTextureUnit(int unit, bool enabled);  // GL_TEXTURE_2D on that unit (leaves it active)
void BindGlTexture(int unit, GLuint name);      // GL_TEXTURE_2D binding of that unit (leaves it active)
// GL_TEXTURE_2D on, and the binding of, whichever unit is active.
void SetGlTexturing(bool enabled);
void BindGlTexture2D(GLuint name);
// For filling a texture: always binds, because a name that glGenTextures just gave out may be
// one that GL unbound when it was deleted behind the owner's back.
void BindGlTextureToFill(GLuint name);
// Deleted names are unbound by GL: the owner must forget them too.
void ForgetGlTexture(GLuint name);

// The texture environment mode (GL_MODULATE, GL_REPLACE, GL_COMBINE, ...) of a unit, which it
// leaves active; and of whichever unit is active. A draw that sets GL_COMBINE sets the combine
// parameters it needs itself: they matter only in that mode.
void SetGlTexEnv(int unit, GLenum mode);
void SetGlTexEnvMode(GLenum mode);

// The enables (the caps and GL_TEXTURE_2D of each unit) as they stand, asked of GL where the
// owner does not know them; and put back, for a draw that gives back what it found.
struct GlEnables {
  bool caps[static_cast<int>(GlCap::Count)];
  bool texturing[kGlTextureUnits];
};
GlEnables SaveGlEnables();
void RestoreGlEnables(const GlEnables& saved);

// 2D drawing over the scene. EnterGl2D keeps both matrices and the enables as they are, then
// loads an orthographic projection of the box (x from left to right, y from bottom to top,
// depth from zNear to zFar) and an identity modelview (the current matrix mode), and turns the
// depth test, fog and lighting off, so that no depth, fog or light of the 3D scene reaches what
// is drawn over it. The draw sets what else it needs (blending, texturing) through the owner.
// LeaveGl2D puts the matrices and the enables back as EnterGl2D found them and leaves modelview
// the current matrix mode. One 2D drawing may not begin inside another: GL promises only two
// places on the projection stack.
void EnterGl2D(double left, double right, double bottom, double top, double zNear = -1.0, double zFar = 1.0);
void LeaveGl2D();

// Client arrays: the vertex array, and the texture coordinate array of each unit.
void SetGlVertexArray(bool on);
void SetGlTexCoordArray(int unit, bool on);  // leaves that client unit selected
void SelectGlClientTextureUnit(int unit);    // glClientActiveTexture
