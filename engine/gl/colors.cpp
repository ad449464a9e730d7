/*
 * Switches GL blending on through the shared state setters, as alpha or additive blending.
 */
#include "engine/gl/colors.h"

#include <GL/gl.h>

#include "engine/gl/gl_state.h"

void EnableAlphaBlend() {
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void EnableAdditiveBlend() {
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_ONE, GL_ONE);
}
