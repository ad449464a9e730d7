#define GL_GLEXT_PROTOTYPES 1
#include "engine/draw/gl_utils.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/engine_view.h"
#include "engine/gl/gl_caps.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_quad.h"
#include "engine/image/texture.h"
#include "engine/math/vec3.h"

Texture gSkyTexture0;
Texture gSkyTexture;
float gShaderTime = 0.0f;

namespace {

// How dark FadeScreen has made the screen so far; it only grows.
float gFadeLevel = 0.0f;

// Corners p - (right + up)h, p + (right - up)h, p + (right + up)h, p - (right - up)h, with
// right and up taken from the current modelview matrix.
void DrawCameraFacingQuad(float x, float y, float z, float h) {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float rx = m[0], ry = m[4], rz = m[8];
  const float ux = m[1], uy = m[5], uz = m[9];
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(x - (rx + ux) * h, y - (ry + uy) * h, z - (rz + uz) * h);
  glTexCoord2f(1, 0);
  glVertex3f(x + (rx - ux) * h, y + (ry - uy) * h, z + (rz - uz) * h);
  glTexCoord2f(1, 1);
  glVertex3f(x + (rx + ux) * h, y + (ry + uy) * h, z + (rz + uz) * h);
  glTexCoord2f(0, 1);
  glVertex3f(x - (rx - ux) * h, y - (ry - uy) * h, z - (rz - uz) * h);
  glEnd();
}

// One quadric for the life of the program; it holds no GL objects, so it serves any context.
class SphereQuadric {
public:
  GLUquadric* Get() {
    if (!quadric_) quadric_ = gluNewQuadric();
    return quadric_;
  }
  ~SphereQuadric() {
    if (quadric_) gluDeleteQuadric(quadric_);
  }

private:
  GLUquadric* quadric_ = nullptr;
};
SphereQuadric gSphereQuadric;

constexpr int kSphereSlices = 16;
constexpr int kSphereStacks = 16;

// Sample queries are core since GL 1.5 and the ARB extension before that; we call the core
// entry points, which the GL library exports whatever the driver.
bool HasOcclusionQueries() { return GlVersionAtLeast(1, 5) || HasGlExtension("GL_ARB_occlusion_query"); }

// Debug lines are drawn plain: culling the back faces, no blending, texturing, fog or lighting,
// in the given width and colour.
void BeginDebugLines(float width, float r, float g, float b) {
  SetGlCullFace(GL_BACK);
  SetGlCap(GlCap::Blend, false);
  SetGlTexturing(false);
  SetGlCap(GlCap::Fog, false);
  glLineWidth(width);
  SetGlCap(GlCap::Lighting, false);
  SetGlCap(GlCap::Light0, false);
  glColor4f(r, g, b, 1);
}

}  // namespace

void DrawFlareSprite(float x, float y, float z, float divisor, GLuint texture) {
  // A fogged world is drawn in fog; the flare's glow must not be, so fog goes
  // off for the draw and on again after it.
  const bool fog = IsWorldFogged();
  if (fog) SetGlCap(GlCap::Fog, false);
  SetGlDepthMask(false);
  SetGlCap(GlCap::Blend, true);
  SetGlBlendFunc(GL_ONE, GL_ONE);
  BindGlTexture2D(texture);
  const float halfExtent = GetDistance3D(gEngineView.position, Vec3(x, y, z)) / divisor;
  DrawCameraFacingQuad(x, y, z, halfExtent);
  SetGlDepthMask(true);
  if (fog) SetGlCap(GlCap::Fog, true);
}

void DrawBillboard(float x, float y, float z, float halfExtent, GLuint texture) {
  BindGlTexture2D(texture);
  DrawCameraFacingQuad(x, y, z, halfExtent);
}

void DrawSolidSphere(double radius) {
  GLUquadric* quadric = gSphereQuadric.Get();
  if (!quadric) return;
  gluSphere(quadric, radius, kSphereSlices, kSphereStacks);
}

void DrawDebugSegment(float ax, float ay, float az, float bx, float by, float bz) {
  BeginDebugLines(5.0f, 0, 0, 1);
  glBegin(GL_LINES);
  glVertex3f(ax, ay, az);
  glVertex3f(bx, by, bz);
  glEnd();
  SetGlCullFace(GL_FRONT);
  glPushMatrix();
  glTranslatef(ax, ay, az);
  glColor3f(1, 0, 0);
  DrawSolidSphere(2.0);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(bx, by, bz);
  glColor3f(0, 1, 0);
  DrawSolidSphere(2.0);
  glPopMatrix();
  glColor3f(1, 1, 1);
}

void DrawBox(float x1, float y1, float z1, float x2, float y2, float z2, float r, float g, float b) {
  BeginDebugLines(2.0f, r, g, b);
  for (float y : {y1, y2}) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(x1, y, z1);
    glVertex3f(x2, y, z1);
    glVertex3f(x2, y, z2);
    glVertex3f(x1, y, z2);
    glEnd();
  }
  glBegin(GL_LINES);
  glVertex3f(x1, y1, z1);
  glVertex3f(x1, y2, z1);
  glVertex3f(x2, y1, z1);
  glVertex3f(x2, y2, z1);
  glVertex3f(x2, y1, z2);
  glVertex3f(x2, y2, z2);
  glVertex3f(x1, y1, z2);
  glVertex3f(x1, y2, z2);
  glEnd();
  glColor3f(1, 1, 1);
  SetGlCap(GlCap::Blend, true);
  SetGlTexturing(true);
  SetGlCap(GlCap::Lighting, true);
  // Fog comes back on only in a fogged world; in a clear one GL's default fog would turn
  // whatever is drawn next black.
  if (IsWorldFogged()) SetGlCap(GlCap::Fog, true);
  SetGlCap(GlCap::Light0, true);
}

bool BuildNormalisationCubeMap() {
  constexpr int kSize = 32;
  unsigned char* texels = new (std::nothrow) unsigned char[kSize * kSize * 3];
  if (!texels) {
    fputs("Unable to allocate memory for texture data for cube map\n", stdout);
    return false;
  }
  static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  for (int face = 0; face < 6; ++face) {
    unsigned char* out = texels;
    for (int j = 0; j < kSize; ++j) {
      for (int i = 0; i < kSize; ++i) {
        const float a = i + 0.5f - 16.0f;
        const float b = j + 0.5f - 16.0f;
        Vec3 d;
        switch (face) {
          case 0: d = Vec3(16.0f, -b, -a); break;
          case 1: d = Vec3(-16.0f, -b, a); break;
          case 2: d = Vec3(a, 16.0f, b); break;
          case 3: d = Vec3(a, -16.0f, -b); break;
          case 4: d = Vec3(a, -b, 16.0f); break;
          default: d = Vec3(-a, -b, -16.0f); break;
        }
        d = NormalizeVec3(d);
        // Negative components keep their low byte: the texel stores the signed value wrapped.
        *out++ = static_cast<unsigned char>(static_cast<int>(d.x * 255.0f) & 0xFF);
        *out++ = static_cast<unsigned char>(static_cast<int>(d.y * 255.0f) & 0xFF);
        *out++ = static_cast<unsigned char>(static_cast<int>(d.z * 255.0f) & 0xFF);
      }
    }
    glTexImage2D(kFaces[face], 0, GL_RGBA8, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  }
  delete[] texels;
  return true;
}

void BuildShadowMatrix(float out[16], const float light[4], const float plane[4]) {
  const float dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      out[c * 4 + r] = (r == c ? dot : 0.0f) - light[r] * plane[c];
    }
  }
}

bool TestBoxOcclusion(float x1, float y1, float z1, float x2, float y2, float z2) {
  GLuint query = 0;
  if (HasOcclusionQueries()) glGenQueries(1, &query);
  SetGlDepthMask(false);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  if (query) glBeginQuery(GL_SAMPLES_PASSED, query);
  DrawBox(x1, y1, z1, x2, y2, z2, ColorGreen.x, ColorGreen.y, ColorGreen.z);
  GLuint samples = 1;  // no query: nothing says the box is hidden
  if (query) {
    glEndQuery(GL_SAMPLES_PASSED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
  }
  SetGlDepthMask(true);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  return samples > 0;
}

void CreateEmptyTexture(GLuint names[], int size, int channels, GLenum format, int index) {
  if (!names || index < 0) return;
  names[index] = 0;
  constexpr int kMaxSize = 8192;
  if (size <= 0 || size > kMaxSize || channels < 1 || channels > 4) return;
  // Room for four 32-bit components a texel whatever the format asks for, so a format with
  // more components than the channel count never reads past the buffer.
  const size_t bytes = static_cast<size_t>(size) * size * 4 * 4;
  unsigned char* zeros = new (std::nothrow) unsigned char[bytes]();
  if (!zeros) return;
  glGenTextures(1, &names[index]);
  BindGlTextureToFill(names[index]);
  glTexImage2D(GL_TEXTURE_2D, 0, channels, size, size, 0, format, GL_UNSIGNED_INT, zeros);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  delete[] zeros;
}

bool FadeScreen(int steps) {
  if (steps != 0) {
    gFadeLevel += GetFrameTimeFactor() * 0.001f;
    --steps;
  }
  glColor4f(gFadeLevel, gFadeLevel, gFadeLevel, gFadeLevel);
  DrawScreenQuad(0, 0, 1024, 768, gBlackTexture.glName);
  return steps == 0;
}

void DrawRectOutline(int x, int y, int w, int h, float thickness, float r, float g, float b) {
  const float t = thickness;
  glColor3f(r, g, b);
  DrawScreenQuad(static_cast<int>(x - t), static_cast<int>(y - t), static_cast<int>(w + t), static_cast<int>(t), 0);
  DrawScreenQuad(static_cast<int>(x - t), static_cast<int>(y - t), static_cast<int>(t), static_cast<int>(h + t), 0);
  DrawScreenQuad(static_cast<int>(x - t), static_cast<int>(y + h - t), static_cast<int>(w + t), static_cast<int>(t), 0);
  DrawScreenQuad(static_cast<int>(x + w - t), static_cast<int>(y - t), static_cast<int>(t), static_cast<int>(h + t), 0);
  glColor3f(1, 1, 1);
}

void DrawSkyLayers() {
  const float t = gShaderTime;
  SetGlCullFace(GL_BACK);
  EnterGl2D(-10000, 10000, -10000, 10000, -21000, 21000);

  BindGlTexture2D(gSkyTexture0.glName);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.8f, -t / 2);
  glVertex3f(10000, -10000, 0);
  glTexCoord2f(0.8f, 0.8f - t / 2);
  glVertex3f(10000, 10000, 0);
  glTexCoord2f(0, -t / 2);
  glVertex3f(-10000, -10000, 0);
  glTexCoord2f(0, 0.8f - t / 2);
  glVertex3f(-10000, 10000, 0);
  glEnd();

  // The upper layer at half strength with the blend function already in force, scrolling the
  // other way at twice the speed.
  SetGlCap(GlCap::Blend, true);
  glColor4f(1, 1, 1, 0.5f);
  BindGlTexture2D(gSkyTexture.glName);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.7f, t);
  glVertex3f(10000, -10000, 10);
  glTexCoord2f(0.7f, 0.7f + t);
  glVertex3f(10000, 10000, 10);
  glTexCoord2f(0, t);
  glVertex3f(-10000, -10000, 10);
  glTexCoord2f(0, 0.7f + t);
  glVertex3f(-10000, 10000, 10);
  glEnd();

  LeaveGl2D();
  SetGlCap(GlCap::Blend, false);
  SetGlCap(GlCap::DepthTest, true);
}
