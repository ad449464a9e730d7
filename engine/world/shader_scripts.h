#pragma once
// The concatenated text of every "*.shader" file in "base/shaders", read once before main.
// Lookups share one result buffer: a returned value stays valid until the next lookup.
// "Not found" is the empty result (a pointer to an empty string), never null.
#include <cstdint>

class ShaderScripts {
public:
  static constexpr int kTextSize = 10000;    // the whole text, NUL included
  static constexpr int kResultSize = 1024;   // one block or one value, NUL included
  static constexpr int kMaxFiles = 500;
  static constexpr int kMaxFileName = 127;

  ShaderScripts();   // reads "base/shaders"
  ~ShaderScripts();
  ShaderScripts(const ShaderScripts&) = delete;
  ShaderScripts& operator=(const ShaderScripts&) = delete;

  // Appends every "*.shader" file of folder, in name order; text beyond the store is dropped.
  const char* ReadShaderDirectory(const char* folder);
  // The text from the first "{" after the first mention of name up to (not including) the
  // next "}"; the empty result when there is none or the block is not closed.
  const char* FindShaderBlock(const char* name);
  // One value of a block: the word after "map", "surfaceparm", "detail", "clampmap" or
  // "blendfunc", or the integer after "tcMod rotate"; keywords are found as substrings.
  const char* GetShaderKeyword(const char* block, const char* keyword);
  const char* GetText() const;   // the whole combined text ("" when nothing was read)
  // Empties the store (tests read a folder of their own afterwards).
  void ClearShaderText();

private:
  void FreeShaderScripts();

  char* text_ = nullptr;
  char* result_ = nullptr;
  int length_ = 0;   // characters in text_
};

extern ShaderScripts gShaderScripts;

// How a level surface is drawn, from its shader block.
struct SurfaceShader {
  uint32_t blendSrc = 0;
  uint32_t blendDst = 0;
  float rotateSpeed = 0.0f;    // "tcMod rotate": degrees per 1000 frame-time units
  float rotateAngle = 0.0f;    // current texture rotation, degrees
  uint32_t textureId = 0;      // GL texture bound by ApplySurfaceShader
  uint8_t blendOn = 0;
  uint8_t rotateOn = 0;
  char texturePath[512] = {};  // "base/" + the block's "map" value
  char detailPath[512] = {};   // "base/" + the block's "detail" value
  uint8_t detailOn = 0;
  int32_t kind = 0;            // 0 plain, 1 "WATER", 2 "FOG", 3 "MIRROR"

  // Fills the shader from name's block; false (textureId := defaultTexture) when it has none.
  bool SetupSurfaceShader(const char* name, uint32_t defaultTexture);
  // Blending, the rotating texture matrix (left pushed on the texture stack) and the texture.
  void ApplySurfaceShader();
};

inline bool SetupSurfaceShader(SurfaceShader& shader, const char* name, uint32_t defaultTexture) {
  return shader.SetupSurfaceShader(name, defaultTexture);
}
inline void ApplySurfaceShader(SurfaceShader& shader) { shader.ApplySurfaceShader(); }
