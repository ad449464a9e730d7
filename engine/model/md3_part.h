#pragma once
// One MD3 part as the model draws it: meshes with their frames, texture coordinates, faces and
// normals, the materials that skins give them, the tags other parts hang from, and the
// animation table with the part's place in it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vec3.h"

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

  void Clear() { *this = Md3Part(); }  // back to the freshly constructed state
};
