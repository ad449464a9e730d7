#pragma once
// Writes small test films with libavcodec: solid-colour frames at a fixed rate, and a sine
// tone as their sound when one is asked for.
#include <string>
#include <vector>

struct TestVideoFrame {
  unsigned char r, g, b;
};

// A sine tone of `frequency` Hz lasting `seconds`, encoded with the libavcodec encoder named
// (its first sample format: "pcm_s16le" interleaved 16-bit, "aac" planar float, ...) at the
// rate and channel count given; every channel carries the tone.
struct TestTone {
  const char* encoder = "pcm_s16le";
  double frequency = 440.0;
  double seconds = 0.0;  // 0: no sound
  int sampleRate = 44100;
  int channels = 2;
  double amplitude = 0.5;     // of full scale
  double startSeconds = 0.0;  // where the sound begins in the film (the pictures begin at 0)
};

// An MPEG-4 video in the container that the path's extension names (".avi", ".mkv"), width x
// height, one frame per entry at fps frames a second; the first frame is stamped with frame
// number firstFrame (AVI cannot keep such a start: its first frame is always at 0).
bool WriteTestVideo(const std::string& path, int width, int height, int fps, const std::vector<TestVideoFrame>& frames,
                    std::string* error, int firstFrame = 0);

// The same pictures with the tone as the film's sound (".mkv" takes any of the encoders).
bool WriteTestFilm(const std::string& path, int width, int height, int fps, const std::vector<TestVideoFrame>& frames,
                   const TestTone& tone, std::string* error);

// A short WAV file: a media file without any video stream.
bool WriteTestWav(const std::string& path);
