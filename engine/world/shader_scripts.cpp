// The shader-script store and the surface shaders built from its blocks.
#include "engine/world/shader_scripts.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gl_state.h"
#include "engine/timer.h"
#include "platform/files.h"

ShaderScripts gShaderScripts;

namespace {

// Every lookup that finds nothing answers with this one empty string.
const char kEmptyResult[] = "";

struct Keyword {
  const char* name;
  const char* format;  // reads the word after the keyword, bounded by the result buffer
};

// The order in which a block is searched.
constexpr Keyword kKeywords[] = {
    {"map", "map %1023s"},
    {"surfaceparm", "surfaceparm %1023s"},
    {"detail", "detail %1023s"},
    {"clampmap", "clampmap %1023s"},
    {"blendfunc", "blendfunc %1023s"},
    {"tcMod rotate", nullptr},
};
static_assert(ShaderScripts::kResultSize == 1024, "the keyword formats read at most 1023 characters");

}  // namespace

ShaderScripts::ShaderScripts() {
  result_ = new char[kResultSize]();
  text_ = new char[kTextSize]();
  ReadShaderDirectory("base/shaders");
}

ShaderScripts::~ShaderScripts() { FreeShaderScripts(); }

void ShaderScripts::FreeShaderScripts() {
  delete[] text_;
  text_ = nullptr;
  delete[] result_;
  result_ = nullptr;
  length_ = 0;
}

void ShaderScripts::ClearShaderText() {
  if (!text_) return;
  memset(text_, 0, kTextSize);
  length_ = 0;
}

const char* ShaderScripts::GetText() const { return text_ ? text_ : kEmptyResult; }

const char* ShaderScripts::ReadShaderDirectory(const char* folder) {
  if (!text_ || !folder) return GetText();
  // Name order decides which block wins when two files mention one name, so it must not
  // depend on the order the file system happens to give.
  std::vector<std::string> names = platform::ListFolder(folder, ".shader");
  if (names.size() > static_cast<size_t>(kMaxFiles)) {
    fprintf(stderr, "Shader scripts: only the first %d of %zu files in %s are read\n", kMaxFiles, names.size(), folder);
    names.resize(kMaxFiles);
  }
  std::vector<unsigned char> bytes;
  for (const std::string& name : names) {
    if (name.size() > static_cast<size_t>(kMaxFileName)) {
      fprintf(stderr, "Shader scripts: file name too long, skipped: %.64s...\n", name.c_str());
      continue;
    }
    if (!platform::ReadWholeFile(std::string(folder) + "/" + name, bytes)) continue;
    // A file counts up to its first NUL byte.
    const size_t fileLength = strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t room = static_cast<size_t>(kTextSize - 1 - length_);
    const size_t taken = fileLength < room ? fileLength : room;
    memcpy(text_ + length_, bytes.data(), taken);
    length_ += static_cast<int>(taken);
    text_[length_] = '\0';
    if (taken < fileLength) {
      fprintf(stderr, "Shader scripts: the text is full (%d characters); the rest from %s on is dropped\n",
              kTextSize - 1, name.c_str());
      break;
    }
  }
  return text_;
}

const char* ShaderScripts::FindShaderBlock(const char* name) {
  if (!text_ || !result_ || !name || !*name) return kEmptyResult;
  const char* mention = strstr(text_, name);
  if (!mention) return kEmptyResult;
  const char* open = strchr(mention, '{');
  if (!open) return kEmptyResult;
  const char* close = strchr(open, '}');
  if (!close) return kEmptyResult;  // a block cut off by the end of the text is no block
  size_t length = static_cast<size_t>(close - open);
  if (length > static_cast<size_t>(kResultSize - 1)) {
    fprintf(stderr, "Shader scripts: the block of %.64s is longer than %d characters and is cut\n", name,
            kResultSize - 1);
    length = kResultSize - 1;
  }
  memcpy(result_, open, length);
  result_[length] = '\0';
  return result_;
}

const char* ShaderScripts::GetShaderKeyword(const char* block, const char* keyword) {
  if (!result_ || !block || !keyword) return kEmptyResult;
  const Keyword* wanted = nullptr;
  for (const Keyword& candidate : kKeywords) {
    if (strcmp(candidate.name, keyword) == 0) {
      wanted = &candidate;
      break;
    }
  }
  if (!wanted) return kEmptyResult;
  const char* at = strstr(block, wanted->name);
  if (!at) return kEmptyResult;
  // The block is usually this store's own result buffer: read from a copy, write the result.
  char source[kResultSize];
  const size_t length = strnlen(at, kResultSize - 1);
  memcpy(source, at, length);
  source[length] = '\0';
  if (!wanted->format) {
    int value = 0;
    if (sscanf(source, "tcMod rotate %d", &value) != 1) value = 0;
    snprintf(result_, kResultSize, "%d", value);
    return result_;
  }
  if (sscanf(source, wanted->format, result_) != 1) return kEmptyResult;
  return result_;
}

bool SurfaceShader::SetupSurfaceShader(const char* name, uint32_t defaultTexture) {
  const char* found = gShaderScripts.FindShaderBlock(name);
  if (!*found) {
    textureId = defaultTexture;
    return false;
  }
  // Every lookup overwrites the shared result: keep the block and read it from the copy.
  const std::string block = found;
  const std::string blend = gShaderScripts.GetShaderKeyword(block.c_str(), "blendfunc");
  snprintf(texturePath, sizeof texturePath, "base/%s", gShaderScripts.GetShaderKeyword(block.c_str(), "map"));

  if (!blend.empty()) {
    blendOn = 1;
    if (blend == "add" || blend == "GL_ONE") {
      blendSrc = GL_ONE;
      blendDst = GL_ONE;
    } else if (blend == "filter" || blend == "GL_ZERO") {
      blendSrc = GL_ZERO;
      blendDst = GL_SRC_COLOR;
    } else if (blend == "blend" || blend == "GL_SRC_ALPHA") {
      blendSrc = GL_SRC_ALPHA;
      blendDst = GL_ONE_MINUS_SRC_ALPHA;
    }
  }

  const char* detail = gShaderScripts.GetShaderKeyword(block.c_str(), "detail");
  detailOn = *detail ? 1 : 0;
  snprintf(detailPath, sizeof detailPath, "base/%s", detail);

  const char* rotate = gShaderScripts.GetShaderKeyword(block.c_str(), "tcMod rotate");
  if (*rotate) {
    rotateOn = 1;
    rotateSpeed = static_cast<float>(atoi(rotate));
  }

  const std::string surface = gShaderScripts.GetShaderKeyword(block.c_str(), "surfaceparm");
  if (!surface.empty()) {
    if (surface.find("WATER") != std::string::npos) kind = 1;
    if (surface.find("FOG") != std::string::npos) kind = 2;
    if (surface.find("MIRROR") != std::string::npos) kind = 3;
  }
  return true;
}

void SurfaceShader::ApplySurfaceShader() {
  ResyncGlState();
  if (blendOn) {
    SetGlCap(GlCap::Blend, true);
    SetGlBlendFunc(blendSrc, blendDst);
  }
  if (rotateOn) {
    rotateAngle += GetFrameTimeFactor() * rotateSpeed / 1000.0f;
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glRotatef(rotateAngle, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
  }
  BindGlTexture2D(textureId);
  glMatrixMode(GL_MODELVIEW);
}
