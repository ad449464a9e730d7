// The shader-script store and the surface shaders built from its blocks.
#include "engine/level/shader_scripts.h"

#include <GL/gl.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base_names.h"
#include "engine/core/timer.h"
#include "engine/gl/gl_state.h"
#include "engine/level/shader_words.h"
#include "platform/files.h"

ShaderScripts gShaderScripts;

ScriptImage ShaderScriptImage(const char* name) {
  ScriptImage image;
  const char* found = gShaderScripts.FindShaderBlock(name);
  if (!*found) return image;
  // Lookups share one result buffer: keep the block before asking it for keywords.
  const std::string block = found;
  image.hasBlock = true;
  image.picture = gShaderScripts.GetShaderKeyword(block.c_str(), "map");
  image.clamp = *gShaderScripts.GetShaderKeyword(block.c_str(), "clampmap") != '\0';
  return image;
}

namespace {

// A texture loaded by name anywhere is looked for in these scripts: the image layer asks them
// through this lookup, installed as they are read, before main.
[[maybe_unused]] const bool kScriptsAnswerTextureNames = (SetScriptImageLookup(ShaderScriptImage), true);

// Every lookup that finds nothing answers with this one empty string.
const char kEmptyResult[] = "";

// The keywords answered with the word after them on their line; "map" is the block's picture
// (FindPictureValue), "clampmap" an image name (FindClampValue), "tcMod rotate" an integer
// (FindRotateValue).
constexpr const char* kWordKeywords[] = {"surfaceparm", "detail", "blendfunc"};

// Copies value, cut to the result buffer, into out.
void CopyValue(std::string_view value, char (&out)[ShaderScripts::kResultSize]) {
  const size_t kept = value.size() < sizeof out - 1 ? value.size() : sizeof out - 1;
  memcpy(out, value.data(), kept);
  out[kept] = '\0';
}

// The value of the first line of keyword (a whole word, any letter case) that has one:
// stage flags written without a value, such as a lone "detail", are passed over.
bool FindWordValue(const char* block, const char* keyword, char (&out)[ShaderScripts::kResultSize]) {
  ShaderWordReader reader(block);
  for (std::string_view word = reader.NextWord(); !word.empty(); word = reader.NextWord()) {
    if (!IsKeyword(word, keyword)) continue;
    const std::string_view value = reader.WordOnLine();
    if (value.empty()) continue;
    CopyValue(value, out);
    return true;
  }
  return false;
}

// The value of the first "clampmap" word whose value, on the same line, names an image:
// "$whiteimage" and every other "$" value are the renderer's own and are passed over, as are
// stages with no value.
bool FindClampValue(const char* block, char (&out)[ShaderScripts::kResultSize]) {
  ShaderWordReader reader(block);
  for (std::string_view word = reader.NextWord(); !word.empty(); word = reader.NextWord()) {
    if (!IsKeyword(word, "clampmap")) continue;
    const std::string_view value = reader.WordOnLine();
    if (value.empty() || value[0] == '$') continue;
    CopyValue(value, out);
    return true;
  }
  return false;
}

// The image a stage's keyword line names, when it is one of the image keywords: "map" and
// "clampMap" name it as their value, "animMap <frequency> <image> <image>..." as its first image
// (the surface shows a still picture). Values beginning with "$" are the renderer's own images.
std::string_view StageImage(ShaderWordReader& reader, std::string_view word) {
  std::string_view value;
  if (IsKeyword(word, "map") || IsKeyword(word, "clampmap")) {
    value = reader.WordOnLine();
  } else if (IsKeyword(word, "animmap")) {
    if (reader.WordOnLine().empty()) return {};  // the frequency
    value = reader.WordOnLine();
  }
  if (value.empty() || value[0] == '$') return {};
  return value;
}

// The picture of a block: the first image of its first stage that is not a reflection overlay
// ("tcGen environment", which real scripts lay over the picture of a later stage); when every
// stage that names an image is an overlay, the first of them. The block's own lines, outside
// any stage, count as one stage (the layout of simple scripts).
bool FindPictureValue(const char* block, char (&out)[ShaderScripts::kResultSize]) {
  std::string_view overlay;  // the first overlay's image
  std::string_view image;    // the current stage's first image
  bool environment = false;  // the current stage is an overlay
  int stage = -1;
  // Ends the current stage: true when its image is the picture.
  auto endStage = [&]() {
    if (image.empty()) return false;
    if (!environment) return true;
    if (overlay.empty()) overlay = image;
    image = {};
    return false;
  };
  ShaderWordReader reader(block);
  for (std::string_view word = reader.NextWord(); !word.empty(); word = reader.NextWord()) {
    const int wordStage = reader.Depth() >= 2 ? reader.OpenedBraces() : 0;
    if (wordStage != stage) {
      if (endStage()) break;
      stage = wordStage;
      environment = false;
    }
    if (IsKeyword(word, "tcgen")) {
      if (IsKeyword(reader.WordOnLine(), "environment")) environment = true;
      continue;
    }
    const std::string_view found = StageImage(reader, word);
    if (image.empty()) image = found;
  }
  if (!endStage()) image = overlay;
  if (image.empty()) return false;
  CopyValue(image, out);
  return true;
}

// The first "tcMod rotate" line (both words in any letter case): true, with the leading
// integer of its value in degrees (0 when the line has no number).
bool FindRotateValue(const char* block, int& degrees) {
  ShaderWordReader reader(block);
  for (std::string_view word = reader.NextWord(); !word.empty(); word = reader.NextWord()) {
    if (!IsKeyword(word, "tcMod") || !IsKeyword(reader.WordOnLine(), "rotate")) continue;
    const std::string value(reader.WordOnLine().substr(0, 32));
    const long read = strtol(value.c_str(), nullptr, 10);
    degrees = static_cast<int>(read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : read);
    return true;
  }
  return false;
}

// What the "surfaceparm" lines of a block say, read in one pass over it.
struct SurfaceParms {
  int32_t kind = 0;
  bool sky = false;
};

// The surface kind from every "surfaceparm" line of a block: 1 when a value contains
// "water", then 2 when one contains "fog", then 3 when one contains "mirror" (letter case
// ignored; a later kind overrides an earlier one, whatever the order of the lines); sky when
// a value is the word "sky".
SurfaceParms FindSurfaceParms(const char* block) {
  bool water = false, fog = false, mirror = false;
  SurfaceParms parms;
  ShaderWordReader reader(block);
  for (std::string_view word = reader.NextWord(); !word.empty(); word = reader.NextWord()) {
    if (!IsKeyword(word, "surfaceparm")) continue;
    std::string value(reader.WordOnLine());
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    water = water || value.find("water") != std::string::npos;
    fog = fog || value.find("fog") != std::string::npos;
    mirror = mirror || value.find("mirror") != std::string::npos;
    parms.sky = parms.sky || value == "sky";
  }
  parms.kind = mirror ? 3 : fog ? 2 : water ? 1 : 0;
  return parms;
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
  // The block is usually this store's own result buffer: read from it, then write the result.
  char value[kResultSize];
  bool found = false;
  if (strcmp(keyword, "map") == 0) {
    found = FindPictureValue(block, value);
  } else if (strcmp(keyword, "clampmap") == 0) {
    found = FindClampValue(block, value);
  } else if (strcmp(keyword, "tcMod rotate") == 0) {
    int degrees = 0;
    found = FindRotateValue(block, degrees);
    snprintf(value, sizeof value, "%d", degrees);
  } else {
    for (const char* known : kWordKeywords) {
      if (strcmp(known, keyword) == 0) found = FindWordValue(block, keyword, value);
    }
  }
  if (!found) return kEmptyResult;
  memcpy(result_, value, strlen(value) + 1);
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
  // Both paths name files below base/, however the script writes them ("/textures/x" too).
  const std::string picture(ScriptImageBelowBase(gShaderScripts.GetShaderKeyword(block.c_str(), "map")));
  snprintf(texturePath, sizeof texturePath, "base/%s", picture.c_str());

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
  snprintf(detailPath, sizeof detailPath, "base/%s", std::string(ScriptImageBelowBase(detail)).c_str());

  const char* rotate = gShaderScripts.GetShaderKeyword(block.c_str(), "tcMod rotate");
  if (*rotate) {
    rotateOn = 1;
    rotateSpeed = static_cast<float>(atoi(rotate));
  }

  // Real blocks carry several surfaceparm lines ("nolightmap", "trans", "water"): all count.
  const SurfaceParms parms = FindSurfaceParms(block.c_str());
  kind = parms.kind;
  sky = parms.sky ? 1 : 0;
  return true;
}

void SurfaceShader::ApplySurfaceShader() {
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
