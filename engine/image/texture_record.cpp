/*
 * Texture owns its pixel buffer but shares its GL name: the destructor frees the pixels, and
 * copying takes every field except pixels, which start null, so no two objects ever delete one
 * buffer.
 */
#include "engine/image/texture_record.h"

Texture::~Texture() { delete[] pixels; }

Texture::Texture(const Texture& other)
    : glName(other.glName),
      width(other.width),
      height(other.height),
      channels(other.channels),
      pixels(nullptr),
      clamp(other.clamp),
      env(other.env),
      missing(other.missing),
      hasData(other.hasData),
      minAlpha(other.minAlpha) {}

Texture& Texture::operator=(const Texture& other) {
  if (this == &other) return *this;
  delete[] pixels;
  glName = other.glName;
  width = other.width;
  height = other.height;
  channels = other.channels;
  pixels = nullptr;
  clamp = other.clamp;
  env = other.env;
  missing = other.missing;
  hasData = other.hasData;
  minAlpha = other.minAlpha;
  return *this;
}
