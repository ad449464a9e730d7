/*
 * Holds the counters behind the benchmark hook: InitBenchFrames fills them from the environment,
 * CountBenchFrame advances them once per shown level frame, and the other calls read them. Frames
 * 1..n are the timed ones, frames n + 1 up to LastFragmentFrame have their pixel work counted, and
 * the last of those asks the program to end. A separate counter picks the third level pass for the
 * GL state note.
 */
#include "engine/core/bench_frames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/timer.h"

namespace {

constexpr long kMaxBenchFrames = 1000000;

long gBenchFrames = 0;  // frames to show before ending; 0 when off
long gFramesShown = 0;
// Set by BRIVAN_BENCH_GLSTATE alone, whether or not the frame hook is on.
bool gNoteLevelPassState = false;
long gLevelPasses = 0;
// The level pass whose GL state is noted: the frames before it run as every later one does.
constexpr long kNotedLevelPass = 3;

void SayFrame() {
  fprintf(stderr, "Brivan: level frame %ld at %.1f ms\n", gFramesShown,
          GetTimerTicks() * 1000.0 / kTimerUnitsPerSecond);
}

}  // namespace

void InitBenchFrames() {
  gBenchFrames = 0;
  gFramesShown = 0;
  gLevelPasses = 0;
  const char* state = getenv("BRIVAN_BENCH_GLSTATE");
  gNoteLevelPassState = state != nullptr && strcmp(state, "1") == 0;
  const char* text = getenv("BRIVAN_BENCH_FRAMES");
  if (!text) return;
  char* end = nullptr;
  const long frames = strtol(text, &end, 10);
  // An empty value or trailing text such as "50x" is refused, and the hook stays off.
  if (end == text || *end != '\0' || frames < 2 || frames > kMaxBenchFrames) {
    fprintf(stderr, "Brivan: BRIVAN_BENCH_FRAMES must be a whole number from 2 to %ld; ignored\n", kMaxBenchFrames);
    return;
  }
  gBenchFrames = frames;
}

bool BenchFramesOn() { return gBenchFrames != 0; }

long FirstFragmentFrame() { return gBenchFrames + 1; }

long LastFragmentFrame() {
  // As many counted frames as timed ones, capped: n = 300 ends at 600, n = 5000 at 6000.
  return gBenchFrames + (gBenchFrames < kMaxFragmentFrames ? gBenchFrames : kMaxFragmentFrames);
}

bool BenchCountsFragments() {
  // The frame about to be drawn is gFramesShown + 1, so frames n + 1 to the last are the counted
  // ones.
  return gBenchFrames != 0 && gFramesShown >= gBenchFrames && gFramesShown < LastFragmentFrame();
}

bool CountBenchFrame() {
  // Past the last counted frame nothing more is counted, so true is returned only once.
  if (gBenchFrames == 0 || gFramesShown >= LastFragmentFrame()) return false;
  ++gFramesShown;
  if (gFramesShown == 1 || gFramesShown == gBenchFrames) SayFrame();
  return gFramesShown == LastFragmentFrame();
}

bool CountLevelPassForState() {
  if (!gNoteLevelPassState || gLevelPasses >= kNotedLevelPass) return false;
  // Later passes leave the counter at 3, so only the third pass returns true.
  return ++gLevelPasses == kNotedLevelPass;
}

void NoteLevelPassState(const char* state) { fprintf(stderr, "Brivan: level pass GL state: %s\n", state); }

void NoteLoadingStage(const char* name, double milliseconds) {
  if (gBenchFrames == 0) return;
  fprintf(stderr, "Brivan: loading stage %s %.1f ms\n", name, milliseconds);
}

void NoteLoadingPasses(long passes, double milliseconds) {
  if (gBenchFrames == 0 || passes <= 0) return;
  fprintf(stderr, "Brivan: loading passes %ld in %.1f ms, %.2f ms a pass\n", passes, milliseconds,
          milliseconds / static_cast<double>(passes));
}

void NoteLoadingEmptyFrames(long frames, double milliseconds) {
  if (gBenchFrames == 0 || frames <= 0) return;
  fprintf(stderr, "Brivan: loading empty frames %ld in %.1f ms, %.2f ms a frame\n", frames, milliseconds,
          milliseconds / static_cast<double>(frames));
}

void NoteLoadingMedians(double passMs, long passes, double emptyFrameMs, long emptyFrames) {
  if (gBenchFrames == 0 || passes <= 0 || emptyFrames <= 0) return;
  fprintf(stderr, "Brivan: loading medians: pass %.2f ms of %ld, empty frame %.2f ms of %ld\n", passMs, passes,
          emptyFrameMs, emptyFrames);
}
