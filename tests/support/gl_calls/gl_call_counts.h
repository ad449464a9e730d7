#pragma once
// Counts of the GL calls a program linked with gl_call_counts.cpp makes, for benchmarks and
// tests, and a watch on its draws. The file defines the counted GL entry points itself, so
// every call that the engine's code makes by name goes through a counter before it reaches the
// driver; nothing in the engine changes.
//
//   draws          glBegin, glDrawArrays, glDrawElements, glDrawRangeElements,
//                  glMultiDrawArrays, glMultiDrawElements, glCallList, glCallLists
//   binds          glBindTexture, glBindBuffer (and its ARB name)
//   state changes  glEnable, glDisable, glEnableClientState, glDisableClientState,
//                  glActiveTexture, glClientActiveTexture (and their ARB names), glBlendFunc,
//                  glDepthFunc, glDepthMask, glDepthRange, glCullFace, glAlphaFunc,
//                  glPolygonMode, glShadeModel, glTexEnvi, glTexEnvf, glTexEnvfv,
//                  glVertexPointer, glTexCoordPointer, glColorPointer, glNormalPointer
//
// Calls made through pointers fetched at run time (glXGetProcAddress) are not seen. The file
// is kept out of the shared test library on purpose: from an archive the linker would take it
// into every test to resolve the GL names. A test or benchmark that wants the counts lists
// gl_call_counts.cpp among its sources.
struct GlCallCounts {
  long draws = 0;
  long binds = 0;
  long stateChanges = 0;
};

// The counts since the last reset.
GlCallCounts ReadGlCallCounts();
void ResetGlCallCounts();

// Called with context before each counted draw reaches the driver (before glBegin, so outside
// glBegin/glEnd), for a test that reads the GL state each draw is made with; null for none.
// GL calls the watcher makes are counted like any other.
using GlDrawWatcher = void (*)(void* context);
void WatchGlDraws(GlDrawWatcher watcher, void* context);
