// The one size limit that every image reader applies to a header before it allocates.
#include "engine/image/image_readers.h"

const char* CheckImageSize(long long width, long long height) {
  if (width <= 0 || height <= 0) return "width or height not positive";
  if (width > kMaxImageSide || height > kMaxImageSide) return "image larger than 8192 pixels a side";
  if (width * height > kMaxImagePixels) return "image larger than 32 million pixels";
  return nullptr;
}
