#pragma once
// Small fixed-function GL helpers: camera-facing sprites, debug segments and boxes, the sky
// layers, the screen fade, a rectangle frame, the normalisation cube map, a planar shadow
// matrix, a box occlusion test and an empty texture. Each one documents the GL state it
// leaves behind, because its callers draw on with whatever is left.
#include <GL/gl.h>

#include "engine/gl/gl_caps.h"
#include "engine/image/texture.h"

// The two cloud layers of DrawSkyLayers ("base/sky/sky0" below, "base/sky/sky" above), which
// the scene loads, and the clock that scrolls them (the scene advances it every frame by the
// frame delta x 0.1 / 1000).
extern Texture gSkyTexture0;
extern Texture gSkyTexture;
extern float gShaderTime;

// Camera-facing quad centred on (x, y, z) whose half extent is the distance from the camera
// (the engine's view record) over divisor, so it keeps its size on screen. Additive blending,
// no depth writes; fog, when the world is fogged, is off while it draws. Leaves blending on with (GL_ONE, GL_ONE).
void DrawFlareSprite(float x, float y, float z, float divisor, GLuint texture);
// Camera-facing quad of the given half extent, textured with texture (left bound).
void DrawBillboard(float x, float y, float z, float halfExtent, GLuint texture);
// A blue line from a to b with a red ball at a and a green ball at b. Leaves culling on the
// front faces, line width 5, and blending, texturing, fog and lighting off.
void DrawDebugSegment(float ax, float ay, float az, float bx, float by, float bz);
// The twelve edges of the box with opposite corners (x1, y1, z1), (x2, y2, z2). Leaves
// blending, texturing, lighting, fog and light 0 switched on and line width 2.
void DrawBox(float x1, float y1, float z1, float x2, float y2, float z2, float r, float g, float b);
// A solid sphere at the current matrix, shared by every ball the engine and the game draw.
void DrawSolidSphere(double radius);
// Two scrolling cloud layers over the whole screen.
void DrawSkyLayers();
// Darkens the screen a little more each call while steps is not 0; true when the count
// given is 0 or 1.
bool FadeScreen(int steps);
// A frame of the given thickness around a rectangle of the virtual 1024 x 768 screen.
void DrawRectOutline(int x, int y, int w, int h, float thickness, float r, float g, float b);
// Fills the bound cube-map texture with unit vectors, 32 x 32 texels a face.
bool BuildNormalisationCubeMap();
// Projects geometry onto plane (a, b, c, d) from a homogeneous light position.
void BuildShadowMatrix(float out[16], const float light[4], const float plane[4]);
// Draws the box's edges with colour and depth writes off and reports whether any sample of
// them passed the depth test. Without occlusion queries the box counts as visible.
bool TestBoxOcclusion(float x1, float y1, float z1, float x2, float y2, float z2);
// A new size x size texture of zeros in names[index]; names[index] becomes 0 when the size
// or the channel count is unusable or the memory cannot be had.
void CreateEmptyTexture(GLuint names[], int size, int channels, GLenum format, int index);
