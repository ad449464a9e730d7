// One line of the GL state a draw inherits, asked of GL.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl/gl_state_report.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>

namespace {

// The format attribute makes the compiler check each call's arguments against its printf-style
// format string, which is the third parameter.
void Add(std::string& line, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Appends one "name=value" field, with a single space before it when the line already holds a
// field. The value is formatted into a 256-byte buffer, so vsnprintf cuts a longer value short.
// For example, Add(line, "depthmask", "%d", 1) on "a=1" gives "a=1 depthmask=1".
void Add(std::string& line, const char* name, const char* format, ...) {
  char value[256];
  va_list args;
  va_start(args, format);
  vsnprintf(value, sizeof value, format, args);
  va_end(args);
  if (!line.empty()) line += ' ';
  line += name;
  line += '=';
  line += value;
}

// Reads one integer state. The result stays 0 when GL writes nothing back.
int Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Queries into a zeroed array of 16 floats and joins the first count of them with commas in %.6g.
// For example, a depth range of 0 and 1 gives "depthrange=0,1". The count must not exceed 16, the
// size of a matrix.
void AddFloats(std::string& line, const char* name, GLenum query, int count) {
  GLfloat values[16] = {};
  glGetFloatv(query, values);
  std::string text;
  for (int i = 0; i < count; ++i) {
    char one[32];
    snprintf(one, sizeof one, "%s%.6g", i ? "," : "", values[i]);
    text += one;
  }
  Add(line, name, "%s", text.c_str());
}

}  // namespace

std::string DescribeGlState() {
  std::string line;
  const struct {
    const char* name;
    GLenum cap;
  } caps[] = {{"alphatest", GL_ALPHA_TEST},
              {"blend", GL_BLEND},
              {"cull", GL_CULL_FACE},
              {"depthtest", GL_DEPTH_TEST},
              {"fog", GL_FOG},
              {"lighting", GL_LIGHTING},
              {"light0", GL_LIGHT0},
              {"colormaterial", GL_COLOR_MATERIAL},
              {"scissor", GL_SCISSOR_TEST},
              {"stencil", GL_STENCIL_TEST},
              {"offsetfill", GL_POLYGON_OFFSET_FILL},
              {"vertexarray", GL_VERTEX_ARRAY}};
  // Each capability is written as 0 or 1, in table order.
  for (const auto& cap : caps) Add(line, cap.name, "%d", glIsEnabled(cap.cap) ? 1 : 0);
  Add(line, "alphafunc", "0x%x", Integer(GL_ALPHA_TEST_FUNC));
  AddFloats(line, "alpharef", GL_ALPHA_TEST_REF, 1);
  Add(line, "blendfunc", "0x%x,0x%x", Integer(GL_BLEND_SRC), Integer(GL_BLEND_DST));
  Add(line, "depthfunc", "0x%x", Integer(GL_DEPTH_FUNC));
  Add(line, "depthmask", "%d", Integer(GL_DEPTH_WRITEMASK));
  AddFloats(line, "depthrange", GL_DEPTH_RANGE, 2);
  Add(line, "cullface", "0x%x", Integer(GL_CULL_FACE_MODE));
  Add(line, "frontface", "0x%x", Integer(GL_FRONT_FACE));
  // GL_POLYGON_MODE returns two values, front then back, so it is read into an array instead of
  // through Integer.
  GLint polygonMode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  Add(line, "polygonmode", "0x%x,0x%x", polygonMode[0], polygonMode[1]);
  Add(line, "shademodel", "0x%x", Integer(GL_SHADE_MODEL));
  GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  // Written as four digits in red, green, blue, alpha order. For example, "1110" means alpha
  // writes are off.
  Add(line, "colormask", "%d%d%d%d", colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  AddFloats(line, "color", GL_CURRENT_COLOR, 4);
  Add(line, "fogmode", "0x%x", Integer(GL_FOG_MODE));
  AddFloats(line, "fogdensity", GL_FOG_DENSITY, 1);
  AddFloats(line, "fogstart", GL_FOG_START, 1);
  AddFloats(line, "fogend", GL_FOG_END, 1);
  AddFloats(line, "fogcolor", GL_FOG_COLOR, 4);
  AddFloats(line, "viewport", GL_VIEWPORT, 4);
  AddFloats(line, "projection", GL_PROJECTION_MATRIX, 16);
  AddFloats(line, "linewidth", GL_LINE_WIDTH, 1);
  Add(line, "matrixmode", "0x%x", Integer(GL_MATRIX_MODE));
  Add(line, "arraybuffer", "%d", Integer(GL_ARRAY_BUFFER_BINDING));
  // Both selected units are saved before the loop changes them. They are reported as offsets from
  // GL_TEXTURE0, so GL_TEXTURE1 shows as 1.
  const int active = Integer(GL_ACTIVE_TEXTURE), clientActive = Integer(GL_CLIENT_ACTIVE_TEXTURE);
  Add(line, "activeunit", "%d", active - GL_TEXTURE0);
  Add(line, "clientunit", "%d", clientActive - GL_TEXTURE0);
  // Only units 0 to 2 are reported. Both selections are switched because GL_TEXTURE_2D, the env
  // mode and the texture matrix follow the active unit, while the coordinate array follows the
  // client unit.
  for (int unit = 0; unit < 3; ++unit) {
    char name[32];
    glActiveTexture(GL_TEXTURE0 + unit);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    snprintf(name, sizeof name, "unit%d", unit);
    Add(line, name, "%d", glIsEnabled(GL_TEXTURE_2D) ? 1 : 0);
    snprintf(name, sizeof name, "unit%denv", unit);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    Add(line, name, "0x%x", env);
    snprintf(name, sizeof name, "unit%dcoords", unit);
    Add(line, name, "%d", glIsEnabled(GL_TEXTURE_COORD_ARRAY) ? 1 : 0);
    snprintf(name, sizeof name, "unit%dmatrix", unit);
    AddFloats(line, name, GL_TEXTURE_MATRIX, 16);
  }
  // Restores both selections, so asking for the report leaves the units as the next draw would
  // have found them.
  glActiveTexture(static_cast<GLenum>(active));
  glClientActiveTexture(static_cast<GLenum>(clientActive));
  return line;
}
