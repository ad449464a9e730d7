#pragma once
// A hook for benchmarks of the whole program, off unless the environment asks for it. With
// BRIVAN_BENCH_FRAMES=n (2 to 1000000), the program notes on stderr when it has shown its
// first level frame and when it has shown n of them, each with the engine clock in
// milliseconds since start-up:
//
//   Brivan: level frame 1 at T ms
//   Brivan: level frame n at T ms
//
// and then ends as the window's close box would end it.

// Reads the environment; once, at start-up.
void InitBenchFrames();
// Counts a level frame that has been shown; true when the program should now end.
bool CountBenchFrame();
