#pragma once
// Camera flights kept as text in base/paths, one step per line: the position, then the view
// point ("Xp: %f Yp: %f Zp: %f Xv: %f Yv: %f Zv: %f"). A recording ends with a blank line and
// "//Path ends here", which is where a player stops reading.
//
// Path names are plain file names directly inside base/paths (letters, digits, '_', '-' and
// '.'); any other name is refused rather than let it reach another folder.
#include <cstdint>
#include <cstdio>

constexpr const char* kPathStepFormat = "Xp: %f Yp: %f Zp: %f Xv: %f Yv: %f Zv: %f\n";
constexpr const char* kPathClosingLine = "\n//Path ends here";
constexpr int kPathNameSize = 259;

class PathPlayer {
public:
  // Opens "base/paths/<name>.pth" for reading. The player counts as open afterwards even
  // when there is no such file (or the name was refused): the result says whether a file
  // was found, and the first ReadPathStep of a missing file closes the player again.
  bool OpenPath(const char* name);
  // Reads the next step into the six values. A line that is not a step (the closing line)
  // closes the player; at the end of a file without one the player stays open.
  void ReadPathStep();
  void ClosePath();

  uint8_t open = 0;
  float positionX = 0.0f, positionY = 0.0f, positionZ = 0.0f;
  float viewX = 0.0f, viewY = 0.0f, viewZ = 0.0f;
  FILE* file = nullptr;
};

class PathRecorder {
public:
  // Opens the first free "base/paths/<prefix>NNNN.pth" (0000 to 9999; when all exist, 9999
  // is written over). False when the prefix makes no plain file name (nothing changes then)
  // or when the file could not be made (the recorder then counts as recording but writes
  // nothing).
  bool StartPathRecording(const char* prefix);
  void CountPathFrame();
  // Writes the closing line and closes the file.
  void StopPathRecording();

  uint8_t recording = 0;
  char name[kPathNameSize] = {};  // the file name in use, "<prefix>NNNN.pth"
  int frameCount = 0;
};

// The recorder's file.
extern FILE* gPathFile;
