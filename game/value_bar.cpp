#include "game/value_bar.h"

#include <climits>
#include <cstdint>

void ValueBar::StoreArguments(int newX, int newY, int newWidth, int newHeight, int newValue) {
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  // The magnitude, in 64 bits so that the most negative value has one too.
  const int64_t magnitude = newValue < 0 ? -static_cast<int64_t>(newValue) : newValue;
  value = magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

void ValueBar::DrawBarHorizontal(int newX, int newY, int newWidth, int newHeight, int newValue, Texture first,
                                 Texture second) {
  StoreArguments(newX, newY, newWidth, newHeight, newValue);
  if (value > 100) value = 100;
  // Integer steps on purpose: below a length of 100 the bar has no width at all.
  const int middle = (width - x) / 2;
  const int half = ((width / 100) * value) / 2;
  firstQuad.DrawScreenQuad(middle - half + 1, y, half, height, second.glName);
  secondQuad.DrawScreenQuad(middle - 1, y, half, height, first.glName);
}

void ValueBar::DrawBarVertical(int newX, int newY, int newWidth, int newHeight, int newValue, Texture tile) {
  StoreArguments(newX, newY, newWidth, newHeight, newValue);
  if (value > 99) value = 100;
  const int tiles = value / 5;
  for (int i = 1; i <= tiles; ++i) {
    y = y - height;
    firstQuad.DrawScreenQuad(x, y, width, height, tile.glName);
  }
}
