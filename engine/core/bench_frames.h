#pragma once
// A hook for benchmarks of the whole program, off unless the environment asks for it. With
// BRIVAN_BENCH_FRAMES=n (2 to 1000000), the program notes on stderr when it has shown its
// first level frame and when it has shown n of them, each with the engine clock in
// milliseconds since start-up:
//
//   Brivan: level frame 1 at T ms
//   Brivan: level frame n at T ms
//
// and then ends as the window's close box would end it. Before that, it notes how long each
// loading stage took and what the loading screen's passes cost apart from the stages:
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

// Reads the environment; once, at start-up.
void InitBenchFrames();
// True when the hook is on.
bool BenchFramesOn();
// Counts a level frame that has been shown; true when the program should now end.
bool CountBenchFrame();
// Notes a loading stage's time in milliseconds (when the hook is on).
void NoteLoadingStage(const char* name, double milliseconds);
// Notes the loading passes: how many, and their time without the stages'.
void NoteLoadingPasses(long passes, double milliseconds);
// Notes the empty frames drawn beside the loading passes: how many, and their time.
void NoteLoadingEmptyFrames(long frames, double milliseconds);
// Notes the median time of a loading pass and of an empty frame, with how many of each.
void NoteLoadingMedians(double passMs, long passes, double emptyFrameMs, long emptyFrames);
