#pragma once
// A hook for benchmarks of the whole program, off unless the environment asks for it. With
// BRIVAN_BENCH_FRAMES=n (2 to 1000000), the program notes on stderr when it has shown its
// first level frame and when it has shown n of them, each with the engine clock in
// milliseconds since start-up:
//
//   Brivan: level frame 1 at T ms
//   Brivan: level frame n at T ms
//
// then draws as many level frames again (at most kMaxFragmentFrames) with their pixel work
// counted, and notes it as
//
//   Brivan: fragments level frames a-b: R rasterized, P passed per pixel
//
// (engine/gl/fragment_counter.h; a figure is "n/a" where the driver cannot count it or its
// query could not run beside another of its kind), and then ends as the window's close box
// would end it. Before that, it notes how long each loading stage took and what the loading
// screen's passes cost apart from the stages:
//
//   Brivan: loading stage NAME S ms
//   Brivan: loading passes P in T ms, M ms a pass
//   Brivan: loading empty frames E in T ms, M ms a frame
//   Brivan: loading medians: pass P ms of N, empty frame F ms of E
//
// The empty frames (a clear and a swap) are drawn in the same window right after every fourth
// loading pass, so that a pass's cost is seen beside a frame that draws nothing, under the same
// conditions; their time is counted neither in the passes' nor in the stages'. The medians are
// of each pass's own time and each empty frame's.

// Apart from that, with BRIVAN_BENCH_GLSTATE=1 it notes once the GL state that its third level
// pass finds (the frames before it run as all later ones do), as engine/gl/gl_state_report.h
// describes it:
//
//   Brivan: level pass GL state: FIELDS
//
// so that a benchmark that drives the game's frames can show that the level is drawn in the
// state the program draws it in.

// Reads the environment; once, at start-up.
void InitBenchFrames();
// The frames counted for their pixel work after the timed ones: as many again, at most this.
constexpr long kMaxFragmentFrames = 1000;

// True when the hook is on.
bool BenchFramesOn();
// True while the level frames shown are those counted for their pixel work (the timed ones
// have all been shown): the shell counts the frame it is about to draw.
bool BenchCountsFragments();
// The first and last level frame counted for their pixel work.
long FirstFragmentFrame();
long LastFragmentFrame();
// Counts a level frame that has been shown; true when the program should now end.
bool CountBenchFrame();
// Counts a level pass; true for the one whose GL state is to be noted (then note it).
bool CountLevelPassForState();
void NoteLevelPassState(const char* state);
// Notes a loading stage's time in milliseconds (when the hook is on).
void NoteLoadingStage(const char* name, double milliseconds);
// Notes the loading passes: how many, and their time without the stages'.
void NoteLoadingPasses(long passes, double milliseconds);
// Notes the empty frames drawn beside the loading passes: how many, and their time.
void NoteLoadingEmptyFrames(long frames, double milliseconds);
// Notes the median time of a loading pass and of an empty frame, with how many of each.
void NoteLoadingMedians(double passMs, long passes, double emptyFrameMs, long emptyFrames);
