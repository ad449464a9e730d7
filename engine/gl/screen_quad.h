#pragma once
// 2D rectangles in the virtual 1024 x 768 screen (y from the top), drawn over the scene in the
// GL state owner's 2D drawing. The caller sets colour, blending and GL_TEXTURE_2D;
// afterwards both matrices are as before, the matrix mode is modelview, the depth test is on
// and the given texture stays bound. Texture 0 draws a plain rectangle in the current colour.

// Top-left corner at (x, y), w wide and h tall.
void DrawScreenQuad(int x, int y, int w, int h, unsigned int texture);
// Bottom-left corner at (x, y), reaching up by h (the edit box's placement).
void DrawScreenQuadVariant(int x, int y, int w, int h, unsigned int texture);

// For owners that keep a quad drawer as a member; it holds nothing.
class ScreenQuad {
public:
  void DrawScreenQuad(int x, int y, int w, int h, unsigned int texture) const { ::DrawScreenQuad(x, y, w, h, texture); }
  void DrawScreenQuadVariant(int x, int y, int w, int h, unsigned int texture) const {
    ::DrawScreenQuadVariant(x, y, w, h, texture);
  }
};
