// Counting GL entry points: each is defined here with the driver's signature, bumps its
// counter and calls the driver's own function, found once with dlsym(RTLD_NEXT). The program's
// own definition takes the place of the library's for every call linked into it.
#define GL_GLEXT_PROTOTYPES 1
#include "tests/support/gl_calls/gl_call_counts.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

namespace {

// The one set of counters for the whole program: each entry point adds one to a single field
// before it calls the driver. Tests compare two reads: 10 draws before a frame and 14 after means
// the frame made 4.
GlCallCounts gCounts;
// The draw watcher and the context handed back to it, set together by WatchGlDraws; a null watcher
// makes WatchDraw do nothing.
GlDrawWatcher gWatcher = nullptr;
void* gWatcherContext = nullptr;

// Runs from each draw entry point after its counter is bumped, so a watcher that reads the counts
// already sees the current draw counted, and before the driver gets the call.
void WatchDraw() {
  if (gWatcher) gWatcher(gWatcherContext);
}

// RTLD_NEXT searches the libraries loaded after this object, so it finds the driver's definition
// rather than the one in this file, which would call itself. A name no library defines gives null.
// Each entry point looks its driver up once, on its first call, through a function-local static.
template <typename Function>
Function FindDriverFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Returns a copy, so the snapshot stays fixed while later calls keep counting.
GlCallCounts ReadGlCallCounts() { return gCounts; }
// Zeroes all three counters by assigning fresh defaults; the watcher stays set.
void ResetGlCallCounts() { gCounts = GlCallCounts(); }
// Replaces any earlier watcher and its context; pass null to stop watching.
void WatchGlDraws(GlDrawWatcher watcher, void* context) {
  gWatcher = watcher;
  gWatcherContext = context;
}

// One counted entry point: its return type, name, parameter list, argument list and counter,
// and what runs before the driver is called. A function the driver lacks is counted and does
// nothing.
#define BRIVAN_GL_ENTRY(Return, Name, Parameters, Arguments, Counter, Before) \
  extern "C" Return Name Parameters {                                         \
    using Function = Return(*) Parameters;                                    \
    static const Function driver = FindDriverFunction<Function>(#Name);       \
    ++gCounts.Counter;                                                        \
    Before;                                                                   \
    if (driver) return driver Arguments;                                      \
    return Return();                                                          \
  }
// Plain counted calls put (void)0 between the counter and the driver, so nothing runs there. For a
// void return, both return driver(...) and return Return() are valid C++, so one macro serves void
// and valued functions alike; a missing driver yields a value-initialised result such as 0.
#define BRIVAN_COUNTED_GL(Return, Name, Parameters, Arguments, Counter) \
  BRIVAN_GL_ENTRY(Return, Name, Parameters, Arguments, Counter, (void)0)
// A draw: the watcher sees the state it is made with (before glBegin, so outside glBegin/glEnd).
#define BRIVAN_COUNTED_GL_DRAW(Return, Name, Parameters, Arguments) \
  BRIVAN_GL_ENTRY(Return, Name, Parameters, Arguments, draws, WatchDraw())

// A draw is counted per call, not per primitive: a glBegin/glEnd pair adds one (glEnd is not
// wrapped), and glCallLists(5, ...) adds one though it runs five lists. glBegin's watcher runs
// before the pair opens, where GL state may still be queried.
BRIVAN_COUNTED_GL_DRAW(void, glBegin, (GLenum mode), (mode))
BRIVAN_COUNTED_GL_DRAW(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
BRIVAN_COUNTED_GL_DRAW(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
                       (mode, count, type, indices))
BRIVAN_COUNTED_GL_DRAW(void, glDrawRangeElements,
                       (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices),
                       (mode, start, end, count, type, indices))
BRIVAN_COUNTED_GL_DRAW(void, glMultiDrawArrays, (GLenum mode, const GLint* first, const GLsizei* count, GLsizei n),
                       (mode, first, count, n))
BRIVAN_COUNTED_GL_DRAW(void, glMultiDrawElements,
                       (GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei n),
                       (mode, count, type, indices, n))
BRIVAN_COUNTED_GL_DRAW(void, glCallList, (GLuint list), (list))
BRIVAN_COUNTED_GL_DRAW(void, glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists))

BRIVAN_COUNTED_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture), binds)
BRIVAN_COUNTED_GL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer), binds)
BRIVAN_COUNTED_GL(void, glBindBufferARB, (GLenum target, GLuint buffer), (target, buffer), binds)

BRIVAN_COUNTED_GL(void, glEnable, (GLenum cap), (cap), stateChanges)
BRIVAN_COUNTED_GL(void, glDisable, (GLenum cap), (cap), stateChanges)
BRIVAN_COUNTED_GL(void, glEnableClientState, (GLenum array), (array), stateChanges)
BRIVAN_COUNTED_GL(void, glDisableClientState, (GLenum array), (array), stateChanges)
BRIVAN_COUNTED_GL(void, glActiveTexture, (GLenum unit), (unit), stateChanges)
BRIVAN_COUNTED_GL(void, glActiveTextureARB, (GLenum unit), (unit), stateChanges)
BRIVAN_COUNTED_GL(void, glClientActiveTexture, (GLenum unit), (unit), stateChanges)
BRIVAN_COUNTED_GL(void, glClientActiveTextureARB, (GLenum unit), (unit), stateChanges)
BRIVAN_COUNTED_GL(void, glBlendFunc, (GLenum source, GLenum destination), (source, destination), stateChanges)
BRIVAN_COUNTED_GL(void, glDepthFunc, (GLenum function), (function), stateChanges)
BRIVAN_COUNTED_GL(void, glDepthMask, (GLboolean flag), (flag), stateChanges)
BRIVAN_COUNTED_GL(void, glDepthRange, (GLclampd nearValue, GLclampd farValue), (nearValue, farValue), stateChanges)
BRIVAN_COUNTED_GL(void, glCullFace, (GLenum mode), (mode), stateChanges)
BRIVAN_COUNTED_GL(void, glAlphaFunc, (GLenum function, GLclampf reference), (function, reference), stateChanges)
BRIVAN_COUNTED_GL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode), stateChanges)
BRIVAN_COUNTED_GL(void, glShadeModel, (GLenum mode), (mode), stateChanges)
BRIVAN_COUNTED_GL(void, glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value), stateChanges)
BRIVAN_COUNTED_GL(void, glTexEnvf, (GLenum target, GLenum name, GLfloat value), (target, name, value), stateChanges)
BRIVAN_COUNTED_GL(void, glTexEnvfv, (GLenum target, GLenum name, const GLfloat* values), (target, name, values),
                  stateChanges)
BRIVAN_COUNTED_GL(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
                  (size, type, stride, pointer), stateChanges)
BRIVAN_COUNTED_GL(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
                  (size, type, stride, pointer), stateChanges)
BRIVAN_COUNTED_GL(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
                  (size, type, stride, pointer), stateChanges)
BRIVAN_COUNTED_GL(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), (type, stride, pointer),
                  stateChanges)
