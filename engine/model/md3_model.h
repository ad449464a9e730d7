#pragma once
// The animated model: a character of three MD3 files (lower body, upper body, head) joined at
// their tags, with skins and an animation table, or one static MD3 file with one texture.
// The character is animated by name on the millisecond clock, not on the frame-time factor.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "engine/vec3.h"

struct Md3Material {
  std::string name;          // not read by anything
  std::string file;          // texture file name, as the skin gives it
  std::string image;         // the image as the skin line writes it, folders included ("" for a shader list)
  int32_t textureIndex = 0;  // slot in the model's textures
  float uTile = 0.0f, vTile = 0.0f, uOffset = 0.0f, vOffset = 0.0f;
};

struct Md3Face {
  int32_t vertIndex[3];
  int32_t coordIndex[3];  // the same indices: texture coordinates go with the vertices
};

struct Md3TexCoord {
  float u, v;
};

struct Md3Mesh {
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  int32_t texVertexCount = 0;
  int32_t materialId = 0;
  bool hasTexture = false;
  std::string name;                    // the MD3 surface name
  std::string shaderName;              // the surface's first shader record: its image when no skin line names it
  std::vector<Vec3> vertices;          // frameCount x vertexCount, frame-major
  std::vector<Vec3> normals;           // vertexCount, of frame 0
  std::vector<Md3TexCoord> texCoords;  // vertexCount
  std::vector<Md3Face> faces;          // faceCount
};

struct Md3Animation {
  std::string name;
  int32_t startFrame = 0;
  int32_t endFrame = 0;       // exclusive
  int32_t loopingFrames = 0;  // kept, not used: every animation loops
  int32_t framesPerSecond = 0;
};

struct Md3Tag {
  char name[64];
  Vec3 origin;
  float rotation[3][3];
};

struct Md3Part {
  int32_t objectCount = 0;
  int32_t materialCount = 0;
  std::vector<Md3Material> materials;
  std::vector<Md3Mesh> meshes;
  int32_t animationCount = 0;
  int32_t currentAnimation = 0;
  int32_t currentFrame = 0;
  int32_t nextFrame = 0;
  float t = 0.0f;
  int64_t lastTime = -1;  // millisecond clock of the last frame advance; -1: never
  std::vector<Md3Animation> animations;
  int32_t frameCount = 0;  // frames in the file: every drawn frame index is kept below it
  int32_t tagCount = 0;
  std::vector<Md3Part*> links;  // tagCount entries, not owned; null where nothing hangs
  std::vector<Md3Tag> tags;     // frameCount x tagCount, frame-major

  void Clear();  // back to the freshly constructed state
};

class Md3Model {
public:
  static constexpr int kTextureSlots = 100;

  Md3Model();
  ~Md3Model();
  // A copy owns copies of every array, and its links point at its own parts.
  Md3Model(const Md3Model& other);
  Md3Model& operator=(const Md3Model& other);

  // A character from "<directory>/<name>_{lower,upper,head}.{md3,skin}" and
  // "<directory>/<name>_animation.cfg"; without a head file, the plain model
  // "<directory>/<name>.md3" in the head part. Loading into a used model resets it first.
  bool LoadMd3Model(const char* directory, const char* name);
  // A static model "<directory>/<name>.md3" with the texture "<directory>/<name>" in slot 0.
  bool LoadSingleMd3Model(const char* directory, const char* name);

  // Draws the character at the current matrix, advancing its animation. Leaves the -90 degree
  // turn about x on the caller's matrix: callers bracket the call.
  void DrawMd3Model();
  // What every DrawMd3Model does before drawing: the lower and upper parts step their frames
  // by the millisecond clock (the head stays at frame 0).
  void AdvanceAnimation();
  // Draws the static model at frame 0; the matrix is restored.
  void DrawSingleMd3Model();

  void SetTorsoAnimation(const char* name);
  void SetLegsAnimation(const char* name);

  // 0 lower, 1 upper, 2 head, anything else the fifth part.
  Md3Part* GetMd3Part(int index);

  // Texture slots in use (names in slot order).
  const std::vector<std::string>& LoadedTextureNames() const { return loadedTextureNames; }
  const Texture& GetTexture(int slot) const { return textures[slot]; }

  Texture textures[kTextureSlots];
  std::vector<std::string> loadedTextureNames;
  // Slot k was loaded from loadedTextureSources[k] (the name handed to LoadTexture; "" for a
  // refused image): materials share a slot when their images are the same file, not merely
  // the same file name in different folders.
  std::vector<std::string> loadedTextureSources;
  Md3Part head, upper, lower, single, fifth;

private:
  void ResetModel();
  void RelinkFrom(const Md3Model& other);
  void LoadPartTextures(Md3Part& part, const char* directory);
  static void LinkParts(Md3Part* parent, Md3Part* child, const char* tagName);
  static void SetPartAnimation(Md3Part& part, const char* name);
  static void UpdatePartFrame(Md3Part& part);
  static void UpdatePartTime(Md3Part& part);
  void RenderPart(const Md3Part& part);
  void DrawPartLinks(const Md3Part& part);
  void DrawStaticPart(const Md3Part& part);
  void RenderStaticPart(const Md3Part& part);
};
