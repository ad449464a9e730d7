/*
 * Opens camera-path files under base/paths: PathPlayer reads them one step at a time, and
 * PathRecorder creates a new numbered file kept in gPathFile. Both build their paths through
 * BuildPathFileName, which refuses names that are not plain. StopPathRecording writes the closing
 * line and closes gPathFile.
 */
#include "game/recorded_paths.h"

#include "engine/ui/console.h"
#include "platform/files.h"

FILE* gPathFile = nullptr;

namespace {

// "base/paths/<file name>" into path; false when the file name is not a plain name of its
// own or the whole does not fit.
bool BuildPathFileName(char (&path)[kPathNameSize + 16], const char* fileName) {
  if (!IsPlainFileName(fileName)) return false;
  const int written = snprintf(path, sizeof path, "base/paths/%s", fileName);
  // A count equal to the buffer size means the name was cut short, so it fails.
  return written > 0 && static_cast<size_t>(written) < sizeof path;
}

}  // namespace

bool PathPlayer::OpenPath(const char* name) {
  char fileName[kPathNameSize];
  char path[kPathNameSize + 16];
  file = nullptr;
  // A null name becomes ".pth".
  const int written = snprintf(fileName, sizeof fileName, "%s.pth", name ? name : "");
  if (written > 0 && static_cast<size_t>(written) < sizeof fileName && BuildPathFileName(path, fileName))
    file = platform::OpenFile(path, "rb");
  open = 1;
  return file != nullptr;
}

void PathPlayer::ReadPathStep() {
  if (!file) {
    ClosePath();
    return;
  }
  const int n = fscanf(file, kPathStepFormat, &positionX, &positionY, &positionZ, &viewX, &viewY, &viewZ);
  // At end of file fscanf returns EOF, not 0, so the player stays open. Only a line whose first
  // field does not match, such as the closing line, closes it.
  if (n == 0) ClosePath();
}

void PathPlayer::ClosePath() {
  if (file) fclose(file);
  file = nullptr;
  open = 0;
}

bool PathRecorder::StartPathRecording(const char* prefix) {
  if (!prefix) return false;
  char fileName[kPathNameSize];
  char path[kPathNameSize + 16];
  for (int n = 0; n < 10000; ++n) {
    // n = 42 gives "<prefix>0042.pth". If every number exists, the loop ends with path holding the
    // 9999 name.
    const int written =
        snprintf(fileName, sizeof fileName, "%s%i%i%i%i.pth", prefix, n / 1000, n / 100 % 10, n / 10 % 10, n % 10);
    if (written <= 0 || static_cast<size_t>(written) >= sizeof fileName) return false;
    if (!BuildPathFileName(path, fileName)) return false;
    FILE* existing = platform::OpenFile(path, "rb");
    if (!existing) break;
    fclose(existing);
  }
  gPathFile = platform::OpenFile(path, "w");
  recording = 1;
  snprintf(name, sizeof name, "%s", fileName);
  frameCount = 0;
  return gPathFile != nullptr;
}

void PathRecorder::CountPathFrame() { frameCount += 1; }

void PathRecorder::StopPathRecording() {
  if (gPathFile) {
    fputs(kPathClosingLine, gPathFile);
    fclose(gPathFile);
  }
  gPathFile = nullptr;
  recording = 0;
  frameCount = 0;
}
