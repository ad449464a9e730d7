#pragma once
// Writes small test videos with libavcodec: solid-colour frames at a fixed rate.
#include <string>
#include <vector>

struct TestVideoFrame {
  unsigned char r, g, b;
};

// An MPEG-4 video in an AVI file, width x height, one frame per entry at fps frames a second.
bool WriteTestVideo(const std::string& path, int width, int height, int fps,
                    const std::vector<TestVideoFrame>& frames, std::string* error);

// A short WAV file: a media file without any video stream.
bool WriteTestWav(const std::string& path);
