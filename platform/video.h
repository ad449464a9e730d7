#pragma once
// Video decoding for cut-scenes: the first video stream of a file, frame by frame, as RGB
// rows from the top, with each frame's time stamp.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class VideoOpenResult {
  kOk,
  kNotFound,     // the file cannot be opened
  kUndecodable,  // not a media file we can read, or no decoder for its video
  kNoVideo,      // a media file without a video stream
};

class VideoDecoder {
public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  VideoOpenResult Open(const char* path);
  void Close();

  int Width() const;
  int Height() const;

  // The next frame as width * height * 3 bytes of RGB, rows from the top, and its time in
  // seconds from the start of the stream. False at the end of the stream or on an error.
  bool NextFrame(std::vector<uint8_t>& rgb, double& seconds);

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
