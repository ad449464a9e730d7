// The shader-script store and the surface shaders built from its blocks.
#include "engine/world/shader_scripts.h"

#include <GL/gl.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The keywords read as the first word after their first mention; "map" and "clampmap" are
// read as image names (FindImageValue), "tcMod rotate" as an integer.
constexpr Keyword kKeywords[] = {
    {"surfaceparm", "surfaceparm %1023s"},
    {"detail", "detail %1023s"},
    {"blendfunc", "blendfunc %1023s"},
    {"tcMod rotate", nullptr},
};
static_assert(ShaderScripts::kResultSize == 1024, "the keyword formats read at most 1023 characters");

bool IsWordEnd(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}'; }

// The value of the first "map" or "clampmap" word (only "clampmap" when clampOnly) whose value,
// on the same line, names an image: "$lightmap", "$whiteimage" and every other "$" value are
// the renderer's own and are passed over, as are stages with no value. Copied, cut to the
// result buffer, into out; false when the block has none.
bool FindImageValue(const char* block, bool clampOnly, char (&out)[ShaderScripts::kResultSize]) {
  for (const char* at = block; *at;) {
    while (*at && IsWordEnd(*at)) ++at;
    const char* word = at;
    while (*at && !IsWordEnd(*at)) ++at;
    const size_t length = static_cast<size_t>(at - word);
    const bool isMap = !clampOnly && length == 3 && strncasecmp(word, "map", 3) == 0;
    const bool isClampMap = length == 8 && strncasecmp(word, "clampmap", 8) == 0;
    if (!isMap && !isClampMap) continue;
    while (*at == ' ' || *at == '\t') ++at;
    const char* value = at;
    while (*at && !IsWordEnd(*at)) ++at;
    const size_t valueLength = static_cast<size_t>(at - value);
    if (valueLength == 0 || *value == '$') continue;
    const size_t kept = valueLength < sizeof out - 1 ? valueLength : sizeof out - 1;
    memcpy(out, value, kept);
    out[kept] = '\0';
    return true;
  }
  return false;
}

}  // namespace

ShaderScripts::ShaderScripts() {
  result_ = new char[kResultSize]();
  ReadShaderDirectory("base/shaders");
}

ShaderScripts::~ShaderScripts() { FreeShaderScripts(); }

void ShaderScripts::FreeShaderScripts() {
  std::string().swap(text_);
  index_.Clear();
  delete[] result_;
  result_ = nullptr;
}

void ShaderScripts::ClearShaderText() {
  text_.clear();
  index_.Clear();
  notice_.clear();
}

const char* ShaderScripts::GetText() const { return text_.c_str(); }

const char* ShaderScripts::ReadShaderDirectory(const char* folder) {
  if (!result_ || !folder) return GetText();
  // Name order decides which block wins when two files name one block, so it must not depend
  // on the order the file system happens to give.
  const std::vector<std::string> names = platform::ListFolder(folder, ".shader");
  std::vector<unsigned char> bytes;
  for (const std::string& name : names) {
    const std::string path = std::string(folder) + "/" + name;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(platform::ResolvePath(path), error);
    if (error) continue;
    if (size > kMaxTextBytes - text_.size()) {
      char line[256];
      snprintf(line, sizeof line, "Shader scripts: more than %zu MB of text; %.64s and the files after it are not read",
               kMaxTextBytes >> 20, name.c_str());
      fprintf(stderr, "%s\n", line);
      notice_ = line;
      break;
    }
    if (!platform::ReadWholeFile(path, bytes)) continue;
    // A file counts up to its first NUL byte; the files follow each other with no separator.
    const size_t fileLength = strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t begin = text_.size();
    text_.append(reinterpret_cast<const char*>(bytes.data()), fileLength);
    index_.AddFile(text_, begin, text_.size());
  }
  return GetText();
}

const char* ShaderScripts::FindShaderBlock(const char* name) {
  if (!result_) return kEmptyResult;
  const ShaderBlockIndex::Block* block = index_.FindBlock(name);
  if (!block) return kEmptyResult;
  size_t length = block->end - block->open;
  if (length > static_cast<size_t>(kResultSize - 1)) length = kResultSize - 1;
  memcpy(result_, text_.data() + block->open, length);
  result_[length] = '\0';
  return result_;
}

const char* ShaderScripts::GetShaderKeyword(const char* block, const char* keyword) {
  if (!result_ || !block || !keyword) return kEmptyResult;
  // The block is usually this store's own result buffer: read from a copy, write the result.
  char source[kResultSize];
  const bool image = strcmp(keyword, "map") == 0, clamp = strcmp(keyword, "clampmap") == 0;
  if (image || clamp) {
    if (!FindImageValue(block, clamp, source)) return kEmptyResult;
    memcpy(result_, source, strlen(source) + 1);
    return result_;
  }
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
  if (blendOn) {
    glEnable(GL_BLEND);
    glBlendFunc(blendSrc, blendDst);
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
  glBindTexture(GL_TEXTURE_2D, textureId);
  glMatrixMode(GL_MODELVIEW);
}
