#pragma once
// The concatenated text of every "*.shader" file in "base/shaders", read once before main.
// Lookups share one result buffer: a returned value stays valid until the next lookup.

class ShaderScripts {
public:
  ShaderScripts();   // reads "base/shaders"
  ~ShaderScripts();
  ShaderScripts(const ShaderScripts&) = delete;
  ShaderScripts& operator=(const ShaderScripts&) = delete;

  const char* ReadShaderDirectory(const char* folder);
  const char* FindShaderBlock(const char* name);
  const char* GetShaderKeyword(const char* block, const char* keyword);
  const char* GetText() const;   // the whole combined text ("" when nothing was read)
};

extern ShaderScripts gShaderScripts;
