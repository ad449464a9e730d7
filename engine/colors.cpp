/*
 * Turns GL blending on, either mixing by source alpha or adding colours outright.
 */
#include "engine/colors.h"

#include <GL/gl.h>

void EnableAlphaBlend() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void EnableAdditiveBlend() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
}
