#pragma once
// The animated model: a character of three MD3 files (lower body, upper body, head) joined at
// their tags, with skins and an animation table, or one static MD3 file with one texture.
// The character is animated by name on the millisecond clock, not on the frame-time factor.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/texture.h"
#include "engine/model/md3_part.h"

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

// Fills the animation lists of the model's upper and lower parts from an animation.cfg.
// False only when the file cannot be opened (the caller shows its message).
bool LoadAnimationConfig(Md3Model& model, const char* path);
