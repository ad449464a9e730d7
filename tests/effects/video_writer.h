#pragma once
// Writes small test videos with libavcodec: solid-colour frames at a fixed rate.
#include <string>
#include <vector>

struct TestVideoFrame {
  unsigned char r, g, b;
};

// An MPEG-4 video in the container that the path's extension names (".avi", ".mkv"), width x
// height, one frame per entry at fps frames a second; the first frame is stamped with frame
// number firstFrame (AVI cannot keep such a start: its first frame is always at 0).
bool WriteTestVideo(const std::string& path, int width, int height, int fps,
                    const std::vector<TestVideoFrame>& frames, std::string* error, int firstFrame = 0);

// A short WAV file: a media file without any video stream.
bool WriteTestWav(const std::string& path);
