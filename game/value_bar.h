#pragma once
// A 0..100 gauge on the virtual 1024 x 768 screen: a horizontal bar that grows from a middle
// point to both sides (each side its own texture), or a column of up to 20 tiles, one per
// 5 points, stacked upward.
#include <cstdint>

#include "engine/gl/screen_quad.h"
#include "engine/image/texture.h"

class ValueBar {
public:
  // The left part shows second, the right part first; they overlap by two units.
  void DrawBarHorizontal(int x, int y, int width, int height, int value, Texture first, Texture second);
  // Tiles width x height from (x, y) upward; the first one's top lies height above y.
  void DrawBarVertical(int x, int y, int width, int height, int value, Texture tile);

  // The arguments of the last draw; value as its magnitude, capped at 100.
  int32_t value = 0;
  int32_t width = 0;  // horizontal: bar length argument; vertical: tile width
  int32_t height = 0;
  int32_t x = 0;  // horizontal: subtracted from the length to find the middle
  int32_t y = 0;  // vertical: the running top of the stack
  ScreenQuad firstQuad;
  ScreenQuad secondQuad;

private:
  void StoreArguments(int x, int y, int width, int height, int value);
};
