// The level draw: a sky box, then three passes over the BSP leaves that the camera's cluster
// can see and that lie in the view frustum: opaque faces (texture x lightmap x detail), fog
// surfaces and water. Faces are drawn straight from the level's vertex and index arrays.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/world/level_render.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "engine/timer.h"
#include "engine/world/frustum.h"
#include "engine/world/level_map.h"

int gDrawnFaceCount = 0;
float gWaterTextureAngle = 0.0f;
uint8_t gWireframe = 0;

namespace {

constexpr GLsizei kVertexStride = sizeof(MapVertex);

void SetClientTextureArray(int unit, bool on) {
  glClientActiveTexture(GL_TEXTURE0 + unit);
  if (on)
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  else
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Switches on the arrays a pass sets pointers for, and off the others: an array left on from
// an earlier pass would still point at another face's vertices and be read past their end.
void EnableArraysForPass(int textureUnits) {
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int unit = 0; unit < 3; ++unit) SetClientTextureArray(unit, unit < textureUnits);
}

void SetTextureUnit(int unit, bool enabled) {
  glActiveTexture(GL_TEXTURE0 + unit);
  if (enabled)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

int LevelMap::FindLeaf(Vec3 p) const {
  if (nodes.empty() || leaves.empty()) return -1;
  int index = 0;
  // A path through the tree visits each node at most once.
  for (size_t steps = 0; index >= 0 && steps <= nodes.size(); ++steps) {
    const MapNode& node = nodes[index];
    const MapPlane& plane = planes[node.plane];
    const float s = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z - plane.distance;
    index = s >= 0 ? node.front : node.back;
  }
  if (index >= 0) return -1;
  return -(index + 1);
}

int LevelMap::IsClusterVisible(int fromCluster, int toCluster) const {
  if (visibilityBits.empty() || fromCluster < 0) return 1;
  // A target outside the world (-1) reads bit 7 of the row's first byte; any other negative
  // target reads the same rather than a byte before the row.
  if (toCluster < 0) toCluster = -1;
  const int64_t byteIndex =
      static_cast<int64_t>(fromCluster) * bytesPerCluster + (toCluster < 0 ? 0 : toCluster / 8);
  const bool inRow = toCluster < 0 || toCluster / 8 < bytesPerCluster;
  if (!inRow || fromCluster >= clusterCount || byteIndex >= static_cast<int64_t>(visibilityBits.size()))
    return 1;  // clusters the data does not cover: treated as having no visibility data
  return visibilityBits[static_cast<size_t>(byteIndex)] & (1 << (toCluster & 7));
}

void LevelMap::DrawSkyBox(float cx, float cy, float cz, float w, float h, float d) {
  const float x0 = cx - w / 2, y0 = cy - h / 2, z0 = cz - d / 2;
  const float x1 = x0 + w, y1 = y0 + h, z1 = z0 + d;
  struct Corner { float s, t, x, y, z; };
  const Corner quads[6][4] = {
      {{1, 0, x1, y0, z0}, {1, 1, x1, y1, z0}, {0, 1, x0, y1, z0}, {0, 0, x0, y0, z0}},  // back
      {{1, 0, x0, y0, z1}, {1, 1, x0, y1, z1}, {0, 1, x1, y1, z1}, {0, 0, x1, y0, z1}},  // front
      {{1, 0, x0, y0, z0}, {1, 1, x0, y0, z1}, {0, 1, x1, y0, z1}, {0, 0, x1, y0, z0}},  // bottom
      {{0, 1, x1, y1, z0}, {0, 0, x1, y1, z1}, {1, 0, x0, y1, z1}, {1, 1, x0, y1, z0}},  // top
      {{1, 1, x0, y1, z0}, {0, 1, x0, y1, z1}, {0, 0, x0, y0, z1}, {1, 0, x0, y0, z0}},  // left
      {{0, 0, x1, y0, z0}, {1, 0, x1, y0, z1}, {1, 1, x1, y1, z1}, {0, 1, x1, y1, z0}},  // right
  };
  for (int i = 0; i < kSkyTextureCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, skyTextures[i].glName);
    glBegin(GL_QUADS);
    for (const Corner& c : quads[i]) {
      glTexCoord2f(c.s, c.t);
      glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
  }
}

namespace {

// The leaves that RenderLevel's three passes share: visibility and the frustum do not change
// between the passes of one frame, so the leaves are culled once. The list keeps its capacity,
// so a frame allocates nothing once the largest level has been drawn.
std::vector<int> gVisibleLeaves;
bool gVisibleLeavesShared = false;

// The leaves the camera's cluster can see and whose box is in the frustum, from the last
// leaf to the first.
void CollectVisibleLeaves(const LevelMap& map, Vec3 position, std::vector<int>& out) {
  out.clear();
  const int cameraLeaf = map.FindLeaf(position);
  const int cameraCluster = cameraLeaf >= 0 ? map.leaves[cameraLeaf].cluster : -1;
  for (int l = static_cast<int>(map.leaves.size()) - 1; l >= 0; --l) {
    const MapLeaf& leaf = map.leaves[l];
    if (!map.IsClusterVisible(cameraCluster, leaf.cluster)) continue;
    if (!gFrustum.IsBoxInFrustum(static_cast<float>(leaf.mins[0]), static_cast<float>(leaf.mins[1]),
                                 static_cast<float>(leaf.mins[2]), static_cast<float>(leaf.maxs[0]),
                                 static_cast<float>(leaf.maxs[1]), static_cast<float>(leaf.maxs[2])))
      continue;
    out.push_back(l);
  }
}

// Hands every face of every visible leaf to step: leaves from the last to the first, and in
// each its faces from the last to the first.
template <typename FaceStep>
void WalkVisibleLeaves(const LevelMap& map, Vec3 position, FaceStep step) {
  if (!gVisibleLeavesShared) CollectVisibleLeaves(map, position, gVisibleLeaves);
  for (int l : gVisibleLeaves) {
    const MapLeaf& leaf = map.leaves[l];
    for (int k = leaf.leafFaceCount - 1; k >= 0; --k) step(map.leafFaces[leaf.firstLeafFace + k]);
  }
}

}  // namespace

void LevelMap::RenderLevel(Vec3 position, uint8_t fog) {
  if (nodes.empty() || leaves.empty()) return;  // nothing loaded

  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glCullFace(GL_BACK);
  glDisable(GL_FOG);
  if (!gWireframe) DrawSkyBox(0, 0, 0, kSkyBoxSize, kSkyBoxSize, kSkyBoxSize);
  if (fog) glEnable(GL_FOG);
  glCullFace(GL_FRONT);
  glDisable(GL_BLEND);

  CollectVisibleLeaves(*this, position, gVisibleLeaves);
  gVisibleLeavesShared = true;
  RenderOpaqueFaces(position);
  RenderFogFaces(position);
  RenderWaterFaces(position);
  gVisibleLeavesShared = false;

  // Leave the texture units as every other draw expects them: unit 2 back to plain modulate
  // with an identity texture matrix, units 1 and 2 off, unit 0 on and active, and no client
  // array pointing into the level's memory.
  glActiveTexture(GL_TEXTURE2);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  for (int unit = 2; unit >= 0; --unit) SetClientTextureArray(unit, false);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void LevelMap::RenderOpaqueFaces(Vec3 position) {
  EnableArraysForPass(3);
  drawnFaces.ClearFaceBitset();
  gDrawnFaceCount = 0;
  WalkVisibleLeaves(*this, position, [this](int face) {
    const int shader = faces[face].shaderIndex;
    if (skyFlags[shader] || waterFlags[shader] || fogFlags[shader] || mirrorFlags[shader]) return;
    if (drawnFaces.IsFaceBitSet(face)) return;
    ++gDrawnFaceCount;
    drawnFaces.SetFaceBit(face);
    DrawFace(face);
  });
}

void LevelMap::RenderFogFaces(Vec3 position) {
  EnableArraysForPass(1);
  WalkVisibleLeaves(*this, position, [this](int face) {
    ++gDrawnFaceCount;
    if (fogFlags[faces[face].shaderIndex] == 1) {
      DrawFogFace(face);
      glMatrixMode(GL_MODELVIEW);
    }
  });
}

void LevelMap::RenderWaterFaces(Vec3 position) {
  EnableArraysForPass(1);
  WalkVisibleLeaves(*this, position, [this](int face) {
    ++gDrawnFaceCount;
    if (waterFlags[faces[face].shaderIndex] == 1) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glColor4f(1, 1, 1, 0.85f);
      DrawWaterFace(face);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      glPopMatrix();
      glColor4f(1, 1, 1, 1);
      glDisable(GL_BLEND);
      glMatrixMode(GL_MODELVIEW);
    }
  });
}

void LevelMap::RenderMirrorFaces(Vec3 position) {
  EnableArraysForPass(2);
  WalkVisibleLeaves(*this, position, [this](int face) {
    ++gDrawnFaceCount;
    if (mirrorFlags[faces[face].shaderIndex] == 1) {
      DrawMirrorFace(face);
      glMatrixMode(GL_MODELVIEW);
    }
  });
}

namespace {

// The face's own texture: its effect texture when it has one (sky shaders keep whatever is
// bound), else its shader's texture.
void BindBaseTexture(const LevelMap& map, const MapFace& face) {
  if (face.effectIndex == -1) {
    glBindTexture(GL_TEXTURE_2D, map.shaderTextures[face.shaderIndex].glName);
  } else if (!map.skyFlags[face.shaderIndex]) {
    glBindTexture(GL_TEXTURE_2D, map.effectTextures[face.effectIndex].glName);
  }
}

// A face without a lightmap binds no texture on the lightmap unit, which then passes the
// base texture through unchanged (full brightness).
GLuint LightmapName(const LevelMap& map, const MapFace& face) {
  if (face.lightmapIndex < 0 || face.lightmapIndex >= kMaxLevelLightmaps) return 0;
  return map.lightmapTextures[face.lightmapIndex].glName;
}

void SetFacePointers(const LevelMap& map, const MapFace& face, int textureUnits) {
  const MapVertex* first = &map.vertices[face.firstVertex];
  glVertexPointer(3, GL_FLOAT, kVertexStride, &first->position);
  glClientActiveTexture(GL_TEXTURE0);
  glTexCoordPointer(2, GL_FLOAT, kVertexStride, &first->textureU);
  if (textureUnits > 1) {
    glClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, kVertexStride, &first->lightmapU);
  }
  if (textureUnits > 2) {
    // The detail texture repeats over the base texture's coordinates.
    glClientActiveTexture(GL_TEXTURE2);
    glTexCoordPointer(2, GL_FLOAT, kVertexStride, &first->textureU);
  }
}

void DrawFaceTriangles(const LevelMap& map, const MapFace& face) {
  glDrawElements(GL_TRIANGLES, face.meshIndexCount, GL_UNSIGNED_INT, &map.meshIndices[face.firstMeshIndex]);
}

}  // namespace

void LevelMap::DrawFace(int faceIndex) {
  const MapFace& face = faces[faceIndex];
  const int shader = face.shaderIndex;

  SetTextureUnit(0, true);
  BindBaseTexture(*this, face);
  if (gWireframe) glBindTexture(GL_TEXTURE_2D, 0);

  SetTextureUnit(1, true);
  glBindTexture(GL_TEXTURE_2D, gWireframe ? 0 : LightmapName(*this, face));

  if (detailFlags[shader] == 1) {
    SetTextureUnit(2, true);
    // Modulate, doubled: a detail texel of mid grey leaves the surface as it is.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
    if (scriptBlockFlags[shader]) glBindTexture(GL_TEXTURE_2D, detailTextures[shader].glName);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(20, 20, 1);
    glMatrixMode(GL_MODELVIEW);
    if (gWireframe) glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    SetTextureUnit(2, false);
  }

  SetFacePointers(*this, face, 3);
  DrawFaceTriangles(*this, face);
}

void LevelMap::DrawFogFace(int faceIndex) {
  const MapFace& face = faces[faceIndex];
  SetTextureUnit(2, false);
  SetTextureUnit(1, false);
  SetTextureUnit(0, false);
  SetFacePointers(*this, face, 1);
  DrawFaceTriangles(*this, face);
}

void LevelMap::DrawMirrorFace(int faceIndex) {
  const MapFace& face = faces[faceIndex];
  SetTextureUnit(2, false);
  SetTextureUnit(0, true);
  BindBaseTexture(*this, face);
  if (gWireframe) glBindTexture(GL_TEXTURE_2D, 0);
  SetTextureUnit(1, true);
  glBindTexture(GL_TEXTURE_2D, gWireframe ? 0 : LightmapName(*this, face));
  SetFacePointers(*this, face, 2);
  DrawFaceTriangles(*this, face);
}

void LevelMap::DrawWaterFace(int faceIndex) {
  const MapFace& face = faces[faceIndex];
  SetTextureUnit(2, false);
  SetTextureUnit(1, false);
  SetTextureUnit(0, true);
  glClientActiveTexture(GL_TEXTURE0);
  BindBaseTexture(*this, face);

  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  // Each water face nudges the shared angle by an amount of its own, so the surfaces sway.
  gWaterTextureAngle += GetFrameTimeFactor() * (std::sin(static_cast<float>(faceIndex + 256)) / 1500.0f);
  if (gWaterTextureAngle > 360.0f) gWaterTextureAngle = 0.0f;
  const float angle = gWaterTextureAngle;
  glTranslatef(0.5f, 0.5f, 0);
  glRotatef(angle, 1, 0, 1);
  glTranslatef(-0.5f, -0.5f, 0);
  glTranslatef(angle / 50, 0.5f, -angle / 50);

  SetFacePointers(*this, face, 1);
  DrawFaceTriangles(*this, face);
}
