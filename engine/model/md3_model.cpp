/*
 * Loads either a character made of three MD3 parts or one static MD3 model, gives their materials
 * texture slots, and draws them with blending between frames. LoadMd3Model works in a fixed order.
 * It resets the model, imports the parts, applies the skins and surface shaders, loads the
 * textures, and reads the animation table. Last, it links lower to upper at tag_torso and upper to
 * head at tag_head. Each DrawMd3Model steps the lower and upper frames on the millisecond clock,
 * then walks the links from lower, applying each tag's blended transform before drawing the part
 * hung there.
 */
#include "engine/model/md3_model.h"

#include <GL/gl.h>
#include <strings.h>

#include <string>
#include <unordered_map>

#include "engine/gl/gl_state.h"
#include "engine/math/quaternion.h"
#include "engine/model/md3_loader.h"
#include "engine/model/skin_image.h"
#include "platform/clock.h"

namespace {

// Example: ("models/x", "sarge", "_head.md3") gives "models/x/sarge_head.md3"; an empty suffix
// gives "<directory>/<name>".
std::string JoinPath(const char* directory, const char* name, const char* suffix) {
  std::string path(directory);
  path += '/';
  path += name;
  path += suffix;
  return path;
}

// A frame index from an animation table kept inside the frames the part really has.
int32_t ClampFrame(int32_t frame, const Md3Part& part) {
  if (frame < 0) return 0;
  // A part with no frames maps every index to 0; with 30 frames, 40 becomes 29.
  if (frame >= part.frameCount) return part.frameCount > 0 ? part.frameCount - 1 : 0;
  return frame;
}

// The mesh's triangles between the frames that start at vertex cur and next, blended by t;
// normals of frame 0, passed negated.
void DrawMeshFaces(const Md3Mesh& mesh, size_t cur, size_t next, float t) {
  // A mesh without texture coordinates still draws, only without glTexCoord calls.
  const bool hasCoords = !mesh.texCoords.empty();
  glBegin(GL_TRIANGLES);
  for (const Md3Face& face : mesh.faces) {
    for (int corner = 0; corner < 3; ++corner) {
      const int32_t i = face.vertIndex[corner];
      const Vec3& n = mesh.normals[i];
      glNormal3f(-n.x, -n.y, -n.z);
      if (hasCoords) glTexCoord2f(mesh.texCoords[i].u, mesh.texCoords[i].v);
      // Vertices are frame-major, so vertex i of a frame starting at cur is at cur + i. Example:
      // a.x = 4, b.x = 8, t = 0.25 gives 5.
      const Vec3& a = mesh.vertices[cur + i];
      const Vec3& b = mesh.vertices[next + i];
      glVertex3f(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    }
  }
  glEnd();
}

}  // namespace

Md3Model::Md3Model() = default;
Md3Model::~Md3Model() = default;

// Delegates to assignment, which copies each member and then relinks.
Md3Model::Md3Model(const Md3Model& other) { *this = other; }

Md3Model& Md3Model::operator=(const Md3Model& other) {
  if (this == &other) return *this;
  for (int i = 0; i < kTextureSlots; ++i) textures[i] = other.textures[i];
  loadedTextureNames = other.loadedTextureNames;
  loadedTextureSources = other.loadedTextureSources;
  head = other.head;
  upper = other.upper;
  lower = other.lower;
  single = other.single;
  fifth = other.fifth;
  // Must run after the parts are copied: the copied links still hold addresses of the other
  // model's parts.
  RelinkFrom(other);
  return *this;
}

void Md3Model::RelinkFrom(const Md3Model& other) {
  // Copied links still point into the other model: aim them at this model's own parts.
  const Md3Part* theirs[5] = {&other.head, &other.upper, &other.lower, &other.single, &other.fifth};
  Md3Part* ours[5] = {&head, &upper, &lower, &single, &fifth};
  for (Md3Part* part : ours) {
    for (Md3Part*& link : part->links) {
      if (link == nullptr) continue;
      Md3Part* mapped = nullptr;
      for (int k = 0; k < 5; ++k)
        if (link == theirs[k]) mapped = ours[k];
      // A link that points at none of the other model's five parts becomes null.
      link = mapped;
    }
  }
}

void Md3Model::ResetModel() {
  for (Texture& texture : textures) texture = Texture();
  loadedTextureNames.clear();
  loadedTextureSources.clear();
  head.Clear();
  upper.Clear();
  lower.Clear();
  single.Clear();
  fifth.Clear();
}

bool LoadAnimationConfig(Md3Model& model, const char* path) {
  if (!LoadAnimationConfig(model.upper, model.lower, path)) return false;
  // The head and the fifth part take no animations.
  model.head.animationCount = static_cast<int32_t>(model.head.animations.size());
  model.fifth.animationCount = static_cast<int32_t>(model.fifth.animations.size());
  return true;
}

bool Md3Model::LoadMd3Model(const char* directory, const char* name) {
  if (directory == nullptr || name == nullptr) return false;
  // Without the reset, slots, names and links from an earlier load would remain.
  ResetModel();

  Md3Loader loader;
  // ImportMd3 shows its own message when the head file is missing. The fallback then puts the
  // plain model in the head part and returns at once, with no skins, textures, animations or
  // links.
  if (!loader.ImportMd3(head, JoinPath(directory, name, "_head.md3").c_str()))
    return loader.ImportMd3(head, JoinPath(directory, name, ".md3").c_str());

  if (!loader.ImportMd3(upper, JoinPath(directory, name, "_upper.md3").c_str())) {
    ShowModelError("%s", "Unable to load the UPPER model!");
    return false;
  }
  if (!loader.ImportMd3(lower, JoinPath(directory, name, "_lower.md3").c_str())) {
    ShowModelError("%s", "Unable to load the LOWER model!");
    return false;
  }
  // Skins are read only after both body parts are imported. The first failure returns false and
  // leaves the parts loaded so far in place.
  if (!loader.LoadSkin(&lower, JoinPath(directory, name, "_lower.skin").c_str())) {
    ShowModelError("%s", "Unable to load the LOWER skin!");
    return false;
  }
  if (!loader.LoadSkin(&upper, JoinPath(directory, name, "_upper.skin").c_str())) {
    ShowModelError("%s", "Unable to load the UPPER skin!");
    return false;
  }
  if (!loader.LoadSkin(&head, JoinPath(directory, name, "_head.skin").c_str())) {
    ShowModelError("%s", "Unable to load the HEAD skin!");
    return false;
  }

  // A mesh that no skin line names shows the image its own surface names.
  for (Md3Part* part : {&lower, &upper, &head}) UseSurfaceShaders(*part);

  LoadPartTextures(lower, directory);
  LoadPartTextures(upper, directory);
  LoadPartTextures(head, directory);

  // A missing config fails the whole load, even though the parts and textures are already loaded.
  if (!LoadAnimationConfig(*this, JoinPath(directory, name, "_animation.cfg").c_str())) {
    ShowModelError("%s", "Unable to load the Animation Config File!");
    return false;
  }

  // Lower is the root of the link tree that DrawPartLinks walks.
  LinkParts(&lower, &upper, "tag_torso");
  LinkParts(&upper, &head, "tag_head");
  return true;
}

bool Md3Model::LoadSingleMd3Model(const char* directory, const char* name) {
  if (directory == nullptr || name == nullptr) return false;
  ResetModel();
  Md3Loader loader;
  if (!loader.ImportMd3(single, JoinPath(directory, name, ".md3").c_str())) {
    ShowModelError("%s", "Unable to load the model!");
    return false;
  }
  // Returns true once the model imports, whatever LoadTexture does with the image.
  LoadTexture(textures[0], JoinPath(directory, name, "").c_str());
  return true;
}

// The slot choice has three steps. A name already written in this part reuses its slot. Otherwise
// the image is resolved, and a slot of any part already loaded from the same source is reused.
// Failing both, the next free slot is taken. Example: two lines naming "a/x.tga" share a slot, and
// "b/x.tga" gets its own if it resolves to a different file.
void Md3Model::LoadPartTextures(Md3Part& part, const char* directory) {
  // Finding an image probes the disk several times: a skin that repeats one image on many
  // lines looks it up once.
  std::unordered_map<std::string, int32_t> slotOfWritten;
  for (Md3Material& material : part.materials) {
    // Materials with neither name keep their current textureIndex, 0 by default.
    if (material.file.empty() && material.image.empty()) continue;
    const std::string& written = material.image.empty() ? material.file : material.image;
    const auto known = slotOfWritten.find(written);
    if (known != slotOfWritten.end()) {
      material.textureIndex = known->second;
      continue;
    }
    // This test comes before the source search, so once all 100 slots are filled even an image
    // that is already loaded gets slot 99.
    if (loadedTextureNames.size() >= static_cast<size_t>(kTextureSlots)) {
      // Every slot is taken: the mesh draws with the last texture loaded rather than overrun.
      material.textureIndex = kTextureSlots - 1;
      continue;
    }
    // Skin lines are looked for below base/ and in the scripts before the character's own
    // folder; a shader list names files of the own folder only.
    const std::string source = material.image.empty() ? ImageNameToLoad(JoinPath(directory, material.file.c_str(), ""))
                                                      : FindSkinImage(material.image, directory);
    int32_t slot = -1;
    // Each source appears at most once, because one is appended only when no slot matched.
    for (size_t k = 0; k < loadedTextureSources.size(); ++k) {
      if (loadedTextureSources[k] == source) slot = static_cast<int32_t>(k);
    }
    if (slot < 0) {
      // Names and sources grow together, so their shared size is the next free slot.
      slot = static_cast<int32_t>(loadedTextureNames.size());
      if (source.empty()) {
        // A refused image is never opened: the mesh shows the not-found texture.
        textures[slot].glName = gNotFoundTexture.glName;
        textures[slot].missing = 1;
      } else {
        LoadTexture(textures[slot], source.c_str());
      }
      loadedTextureNames.push_back(material.file);
      loadedTextureSources.push_back(source);
    }
    material.textureIndex = slot;
    slotOfWritten.emplace(written, slot);
  }
}

void Md3Model::LinkParts(Md3Part* parent, Md3Part* child, const char* tagName) {
  if (parent == nullptr || child == nullptr || tagName == nullptr) return;
  // Tags hold frameCount × tagCount entries; this check ensures frame 0's tags exist before they
  // are read by index. The first tag whose name matches, ignoring case, gets the link.
  if (parent->tags.size() < static_cast<size_t>(parent->tagCount)) return;
  for (int32_t i = 0; i < parent->tagCount; ++i) {
    if (strcasecmp(parent->tags[i].name, tagName) == 0) {
      parent->links[i] = child;
      return;
    }
  }
}

// An unknown name leaves the animation unchanged. On a match, nextFrame and t keep their old
// values until the next UpdatePartFrame.
void Md3Model::SetPartAnimation(Md3Part& part, const char* name) {
  if (name == nullptr) return;
  for (size_t k = 0; k < part.animations.size(); ++k) {
    if (strcasecmp(part.animations[k].name.c_str(), name) == 0) {
      part.currentAnimation = static_cast<int32_t>(k);
      part.currentFrame = part.animations[k].startFrame;
      return;
    }
  }
}

void Md3Model::SetTorsoAnimation(const char* name) { SetPartAnimation(upper, name); }
void Md3Model::SetLegsAnimation(const char* name) { SetPartAnimation(lower, name); }

Md3Part* Md3Model::GetMd3Part(int index) {
  switch (index) {
    case 0: return &lower;
    case 1: return &upper;
    case 2: return &head;
    default: return &fifth;
  }
}

void Md3Model::UpdatePartFrame(Md3Part& part) {
  // Without a valid animation the range is 0 to 1: (current + 1) % 1 is 0, which maps back to
  // start 0, so a part such as the head stays on frame 0.
  int32_t start = 0, end = 1;
  if (part.animationCount != 0 && part.currentAnimation >= 0 &&
      static_cast<size_t>(part.currentAnimation) < part.animations.size()) {
    const Md3Animation& animation = part.animations[part.currentAnimation];
    end = animation.endFrame;
    start = animation.startFrame;
  }
  // An empty or inverted range never divides: it stays on its first frame.
  if (end <= 0) {
    part.nextFrame = start;
  } else {
    // The sum is computed in 64 bits so that currentFrame at the int32 maximum cannot overflow.
    // Example with start 30, end 40: current 35 gives 36, and current 39 gives 40 % 40 = 0, which
    // becomes 30.
    const int64_t next = (static_cast<int64_t>(part.currentFrame) + 1) % end;
    part.nextFrame = next == 0 ? start : static_cast<int32_t>(next);
  }
  UpdatePartTime(part);
}

void Md3Model::UpdatePartTime(Md3Part& part) {
  if (part.animations.empty()) return;
  if (part.currentAnimation < 0 || static_cast<size_t>(part.currentAnimation) >= part.animations.size()) return;
  const int32_t fps = part.animations[part.currentAnimation].framesPerSecond;
  const int64_t now = static_cast<int64_t>(platform::TickCountMs());
  if (fps <= 0) {
    part.t = 0.0f;  // a still animation: no frame rate to divide by
    return;
  }
  // Example: 20 fps gives 50 ms per frame. After 25 ms t is 0.5; after 60 ms the frame advances
  // and t is clamped to 1.
  const double duration = 1000.0 / fps;
  // The first call after loading always advances.
  const double elapsed = part.lastTime < 0 ? duration : static_cast<double>(now - part.lastTime);
  double t = elapsed / duration;
  if (elapsed >= duration) {
    // Only current moves to next here; the new next is computed by the next UpdatePartFrame call.
    part.currentFrame = part.nextFrame;
    part.lastTime = now;
  }
  // After an advance current and next frames are equal and t has no visible effect; keeping it
  // at most 1 keeps a long pause from blending with an infinite weight.
  if (t > 1.0) t = 1.0;
  part.t = static_cast<float>(t);
}

void Md3Model::DrawMd3Model() {
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  AdvanceAnimation();
  // Drawing starts from the lower part, and the upper part and head follow through its links.
  DrawPartLinks(lower);
}

void Md3Model::AdvanceAnimation() {
  UpdatePartFrame(lower);
  UpdatePartFrame(upper);
}

void Md3Model::RenderPart(const Md3Part& part) {
  // A part with no frames draws nothing, and DrawPartLinks also skips its links.
  if (part.meshes.empty() || part.frameCount <= 0) return;
  const int32_t currentFrame = ClampFrame(part.currentFrame, part);
  const int32_t nextFrame = ClampFrame(part.nextFrame, part);
  const float t = part.t;
  for (const Md3Mesh& mesh : part.meshes) {
    const size_t cur = static_cast<size_t>(currentFrame) * mesh.vertexCount;
    const size_t next = static_cast<size_t>(nextFrame) * mesh.vertexCount;
    if (mesh.hasTexture) {
      SetGlTexturing(true);
      uint32_t glName = 0;
      // If materialId or the slot is out of range, texturing stays on and texture name 0 is bound.
      if (mesh.materialId >= 0 && static_cast<size_t>(mesh.materialId) < part.materials.size()) {
        const int32_t slot = part.materials[mesh.materialId].textureIndex;
        if (slot >= 0 && slot < kTextureSlots) glName = textures[slot].glName;
      }
      BindGlTexture2D(glName);
    } else {
      SetGlTexturing(false);
    }
    DrawMeshFaces(mesh, cur, next, t);
  }
}

void Md3Model::DrawPartLinks(const Md3Part& part) {
  RenderPart(part);
  // Guards the tag indexing below, which needs at least one frame.
  if (part.frameCount <= 0) return;
  const int32_t currentFrame = ClampFrame(part.currentFrame, part);
  const int32_t nextFrame = ClampFrame(part.nextFrame, part);
  const float t = part.t;
  for (int32_t i = 0; i < part.tagCount; ++i) {
    Md3Part* link = part.links[i];
    if (link == nullptr) continue;
    // Tags are frame-major: the entry for tag i in frame f is at f × tagCount + i.
    const Md3Tag& a = part.tags[static_cast<size_t>(currentFrame) * part.tagCount + i];
    const Md3Tag& b = part.tags[static_cast<size_t>(nextFrame) * part.tagCount + i];
    Quaternion qa, qb;
    // Rotations are blended as quaternions (slerp), while the origin is blended linearly into the
    // translation entries m[12..14] of the column-major matrix.
    qa.QuaternionFromMatrix(&a.rotation[0][0], 3);
    qb.QuaternionFromMatrix(&b.rotation[0][0], 3);
    const Quaternion q = Quaternion::SlerpQuaternions(qa, qb, t);
    float m[16] = {};
    q.QuaternionToMatrix(m);
    m[12] = a.origin.x + t * (b.origin.x - a.origin.x);
    m[13] = a.origin.y + t * (b.origin.y - a.origin.y);
    m[14] = a.origin.z + t * (b.origin.z - a.origin.z);
    // Pushing and popping keeps each tag's transform to its own subtree, so the upper transform
    // reaches the head but not the lower part's other links.
    glPushMatrix();
    glMultMatrixf(m);
    DrawPartLinks(*link);
    glPopMatrix();
  }
}

void Md3Model::DrawSingleMd3Model() { DrawStaticPart(single); }

void Md3Model::DrawStaticPart(const Md3Part& part) {
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  RenderStaticPart(part);
  glPopMatrix();
}

void Md3Model::RenderStaticPart(const Md3Part& part) {
  if (part.meshes.empty()) return;
  for (const Md3Mesh& mesh : part.meshes) {
    // Every mesh uses slot 0 whatever its material, and draws frame 0 with t = 0, so cur and next
    // coincide.
    BindGlTexture2D(textures[0].glName);
    DrawMeshFaces(mesh, 0, 0, 0.0f);  // frame 0
  }
}
