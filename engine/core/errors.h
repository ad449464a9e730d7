#pragma once
// How the program says that something went wrong, in one place. Nothing else in the engine or
// the game calls the platform's message box.
// - ShowErrorBox: a box with the error icon, and the program goes on. The box is also one line
//   on standard error and in the engine log; without a person (BRIVAN_HEADLESS=1) that line is
//   all.
// - RaiseFatalError: the box, one line in the engine log, the log closed, and the end of the
//   run asked for with an exit status. The pass that raised it finishes; the shell then runs
//   no further pass and returns the status through WinMain, without its shutdown steps (the
//   log is already closed and the first-run marker is not written).
// - LogAndPrint: one line to the engine log and the same line to the console.

void ShowErrorBox(const char* text, const char* caption);

void RaiseFatalError(int status, const char* boxText, const char* boxCaption, const char* logLine);
// True once a fatal error has been raised; status then holds its exit status.
bool FatalErrorRaised(int& status);

// The log line is stamped; the console line takes the colour code ("@1" to "@6") and a line
// break unless the line ends in one already.
void LogAndPrint(const char* colour, const char* line);
