#pragma once
// The concatenated text of every "*.shader" file in "base/shaders", read once before main,
// and an index of its blocks by name. Lookups share one result buffer: a returned value stays
// valid until the next lookup. "Not found" is the empty result (a pointer to an empty
// string), never null.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/image/texture_lookup.h"
#include "engine/level/shader_block_index.h"

class ShaderScripts {
public:
  // The most text the store takes: a whole game's scripts are about a megabyte.
  static constexpr size_t kMaxTextBytes = 64u << 20;
  static constexpr int kResultSize = 1024;  // one block or one value, NUL included

  ShaderScripts();  // reads "base/shaders"
  ~ShaderScripts();
  ShaderScripts(const ShaderScripts&) = delete;
  ShaderScripts& operator=(const ShaderScripts&) = delete;

  // Appends every "*.shader" file of folder whole, in name order, and indexes its blocks. A
  // file that would take the text beyond kMaxTextBytes is refused with the files after it,
  // and the notice says so.
  const char* ReadShaderDirectory(const char* folder);
  // The block of name (letter case ignored): from its "{" up to (not including) the matching
  // "}", or to the end of its file when it is not closed; cut to kResultSize - 1 characters.
  const char* FindShaderBlock(const char* name);
  // One value of a block. Keywords are whole words in any letter case and a value is the
  // word after its keyword on the same line: the first "surfaceparm", "detail" or
  // "blendfunc" line that has a value answers that word, the first "tcMod rotate" line its
  // leading integer (0 when it has none). "map" answers the block's picture: the image of
  // its first stage that names one ("map", "clampMap", or the first image of "animMap
  // <frequency> <image>..."; values beginning with "$" name none), passing over stages with
  // "tcGen environment" (reflections laid over a later stage's picture) unless no other stage
  // names an image. "clampmap" answers the first "clampMap" value that names an image.
  // Comments are not read.
  const char* GetShaderKeyword(const char* block, const char* keyword);
  const char* GetText() const;  // the whole combined text ("" when nothing was read)
  // What reading refused, for the engine log ("" when everything was read).
  const char* GetReadNotice() const { return notice_.c_str(); }
  size_t GetBlockCount() const { return index_.BlockCount(); }
  // Empties the store (tests read a folder of their own afterwards).
  void ClearShaderText();

private:
  void FreeShaderScripts();

  std::string text_;
  char* result_ = nullptr;
  ShaderBlockIndex index_;
  std::string notice_;
};

extern ShaderScripts gShaderScripts;

// What gShaderScripts answers for a texture name: whether a block of that name exists, its
// "map" picture and whether it has a clampmap. Installed as the texture lookup's scripts
// before main, when the scripts are read.
ScriptImage ShaderScriptImage(const char* name);

// How a level surface is drawn, from its shader block.
struct SurfaceShader {
  uint32_t blendSrc = 0;
  uint32_t blendDst = 0;
  float rotateSpeed = 0.0f;  // "tcMod rotate": degrees per 1000 frame-time units
  float rotateAngle = 0.0f;  // current texture rotation, degrees
  uint32_t textureId = 0;    // GL texture bound by ApplySurfaceShader
  uint8_t blendOn = 0;
  uint8_t rotateOn = 0;
  char texturePath[512] = {};  // "base/" + the block's "map" value, its leading slashes dropped
  char detailPath[512] = {};   // "base/" + the block's "detail" value, the same ("base/" without one)
  uint8_t detailOn = 0;        // 1: the block names a detail value (possibly "none")
  int32_t kind = 0;            // 0 plain, 1 "WATER", 2 "FOG", 3 "MIRROR" (any surfaceparm line)
  uint8_t sky = 0;             // 1: a "surfaceparm sky" line: the sky box stands for the surface

  // Fills the shader from name's block; false (textureId := defaultTexture) when it has none.
  bool SetupSurfaceShader(const char* name, uint32_t defaultTexture);
  // Blending, the rotating texture matrix (left pushed on the texture stack) and the texture.
  void ApplySurfaceShader();
};

inline bool SetupSurfaceShader(SurfaceShader& shader, const char* name, uint32_t defaultTexture) {
  return shader.SetupSurfaceShader(name, defaultTexture);
}
inline void ApplySurfaceShader(SurfaceShader& shader) { shader.ApplySurfaceShader(); }
