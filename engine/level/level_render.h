#pragma once
// The level renderer: the passes that draw one loaded level, reading it through its data
// (LevelData) and keeping beside it what drawing needs of its own (the draw data built from the
// level, the faces drawn this frame, the per-frame work room). What it shares with the rest of
// the program is below it: the drawing mode and the last frame's figures.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/vec3.h"

struct LevelData;      // engine/level/level_data.h
struct LevelDrawData;  // engine/level/level_draw_data.h

// What every level's renderer shares: the drawing mode, and what the passes keep between
// frames of any level.
struct LevelRenderShared {
  // Faces counted by the last RenderLevel: the opaque faces drawn plus every face of every
  // visible leaf in the fog and water passes (the HUD shows it).
  int drawnFaceCount = 0;
  // The one rotation angle, in degrees, that every water face's texture turns by.
  float waterTextureAngle = 0.0f;
  // Wireframe drawing (the in-game Tab key): no sky box, and opaque faces untextured.
  uint8_t wireframe = 0;
  // Every face under the cut-out (alpha) test, whatever its textures, as the world was drawn
  // when it inherited the console's test: the tests compare the frames drawn both ways.
  uint8_t cutOutEverywhere = 0;
};

// One bit per face: the faces already drawn this frame.
class FaceBitset {
public:
  void ResizeFaceBitset(int n);  // n / 32 + 1 words, all cleared
  void ClearFaceBitset();
  void SetFaceBit(int i) {
    if (i >= 0 && (i >> 5) < wordCount) words[i >> 5] |= 1u << (i & 31);
  }
  bool IsFaceBitSet(int i) const { return i >= 0 && (i >> 5) < wordCount && (words[i >> 5] & (1u << (i & 31))) != 0; }
  void FreeFaceBitset();

  std::vector<uint32_t> words;
  int32_t wordCount = 0;
};

// Draws the level it was made for. Three passes over the BSP leaves that the camera's cluster
// can see and that lie in the view frustum (opaque faces, fog surfaces, water), with the sky box
// behind them; each pass and each single-face draw can also be run on its own.
class LevelRenderer {
public:
  // The level must outlive the renderer; it is read, never changed.
  explicit LevelRenderer(const LevelData& level);
  // Deletes the vertex buffer it made (a GL context must be current when it made one).
  ~LevelRenderer();
  LevelRenderer(const LevelRenderer&) = delete;
  LevelRenderer& operator=(const LevelRenderer&) = delete;

  // At the end of a load: sizes the drawn-faces bitset for the level's faces and, when the
  // level's GL textures are being made too (withGl), builds the draw data with its vertex buffer.
  void BuildForLoadedLevel(bool withGl);
  // Deletes the vertex buffer and empties the draw data (the level is going).
  void FreeDrawData();

  void RenderLevel(Vec3 position, uint8_t fog);
  void DrawSkyBox(float x, float y, float z, float width, float height, float depth);
  void RenderOpaqueFaces(Vec3 position);
  void RenderFogFaces(Vec3 position);
  void RenderWaterFaces(Vec3 position);
  void RenderMirrorFaces(Vec3 position);
  void DrawFace(int faceIndex);
  void DrawFogFace(int faceIndex);
  void DrawWaterFace(int faceIndex);
  void DrawMirrorFace(int faceIndex);

  // Shared by every level's renderer.
  static LevelRenderShared shared;

  FaceBitset drawnFaces;
  // The vertex buffer, index arrays, fog and water lists and the per-frame work arrays:
  // built at the end of a full load (or by the first draw of a level filled another way).
  std::unique_ptr<LevelDrawData> drawData;

private:
  struct FrameWork;  // the visible leaves and the sky's rows and areas, kept between frames

  // The draw data, built first when it is not yet.
  LevelDrawData& PreparedDrawData();
  // The visible leaves of this frame; a pass called on its own culls them itself.
  const std::vector<int>& BeginPass(Vec3 position);

  const LevelData& level_;
  std::unique_ptr<FrameWork> frame_;
  // Set while RenderLevel runs its passes: they share its leaves.
  bool insideRenderLevel_ = false;
};

// The rest of the program reads and writes the shared state under these names, references bound
// to the record's fields (a constant initialisation: bound before any dynamic initialiser runs).
inline int& gDrawnFaceCount = LevelRenderer::shared.drawnFaceCount;
inline float& gWaterTextureAngle = LevelRenderer::shared.waterTextureAngle;
inline uint8_t& gWireframe = LevelRenderer::shared.wireframe;

// The face count, the water angle and the wireframe switch as at start-up.
void ResetLevelRender();

// The sky box is centred on the world origin and this wide, high and deep.
constexpr float kSkyBoxSize = 70000.0f;
