/*
 * Every library object of an open film lives in one State, which Open builds whole and installs
 * only after every step succeeded, so a failed Open leaves the decoder closed. NextFrame runs the
 * decoder's receive-then-send loop, feeding packets of the chosen stream and flushing at the end
 * of the file, then converts each frame to packed RGB at the codec's opened size.
 */
#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

#include "platform/film_file.h"

namespace platform {

struct VideoDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  bool flushing = false;
  bool ended = false;
  double timeBase = 0.0;
  double lastSeconds = 0.0;
  double frameDuration = 0.04;

  // Runs on Close and on every early return from Open, so any member may still be null; these
  // library free functions accept null.
  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::Close() { state_.reset(); }

int VideoDecoder::Width() const { return state_ && state_->codec ? state_->codec->width : 0; }
int VideoDecoder::Height() const { return state_ && state_->codec ? state_->codec->height : 0; }

VideoOpenResult VideoDecoder::Open(const char* path) {
  Close();
  auto state = std::make_unique<State>();
  switch (OpenFilmFile(path, &state->format)) {
    case FilmFileResult::kOpened: break;
    case FilmFileResult::kNotFound: return VideoOpenResult::kNotFound;
    case FilmFileResult::kUndecodable: return VideoOpenResult::kUndecodable;
  }

  const AVCodec* decoder = nullptr;
  state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  // No video stream at all is told apart from a video stream without a decoder, which reports as
  // undecodable below.
  if (state->stream == AVERROR_STREAM_NOT_FOUND) return VideoOpenResult::kNoVideo;
  if (state->stream < 0 || !decoder) return VideoOpenResult::kUndecodable;

  AVStream* stream = state->format->streams[state->stream];
  state->codec = avcodec_alloc_context3(decoder);
  if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0 ||
      avcodec_open2(state->codec, decoder, nullptr) < 0) {
    return VideoOpenResult::kUndecodable;
  }
  // Sizes outside 1..8192 are refused, which bounds the RGB buffer at 8192 * 8192 * 3 bytes.
  if (state->codec->width <= 0 || state->codec->height <= 0 || state->codec->width > 8192 ||
      state->codec->height > 8192) {
    return VideoOpenResult::kUndecodable;
  }
  state->timeBase = av_q2d(stream->time_base);
  const AVRational rate = av_guess_frame_rate(state->format, stream, nullptr);
  // A guessed rate of 25/1 gives 0.04 s; without a rate the 0.04 default stays.
  if (rate.num > 0 && rate.den > 0) state->frameDuration = av_q2d(av_inv_q(rate));
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->packet) return VideoOpenResult::kUndecodable;
  state_ = std::move(state);
  return VideoOpenResult::kOk;
}

bool VideoDecoder::NextFrame(std::vector<uint8_t>& rgb, double& seconds) {
  if (!state_ || state_->ended) return false;
  State& s = *state_;
  for (;;) {
    const int received = avcodec_receive_frame(s.codec, s.frame);
    if (received == 0) break;
    if (received == AVERROR_EOF) {
      s.ended = true;
      return false;
    }
    if (received != AVERROR(EAGAIN)) {
      s.ended = true;
      return false;
    }
    // Once the flush is sent there is nothing left to feed, so needing input then ends the stream.
    if (s.flushing) {
      s.ended = true;
      return false;
    }
    // Feed the decoder the next packet of our stream (or the end of the stream).
    int read;
    while ((read = av_read_frame(s.format, s.packet)) >= 0 && s.packet->stream_index != s.stream) {
      av_packet_unref(s.packet);
    }
    if (read < 0) {
      // End of file or a read error: the null packet starts draining, and the loop keeps receiving
      // buffered frames until AVERROR_EOF.
      s.flushing = true;
      avcodec_send_packet(s.codec, nullptr);
    } else {
      const int sent = avcodec_send_packet(s.codec, s.packet);
      av_packet_unref(s.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) continue;  // a damaged packet: try the next one
    }
  }

  const int w = s.codec->width, h = s.codec->height;
  if (s.frame->width != w || s.frame->height != h) {  // a size change mid-stream: follow the frame
    if (s.frame->width <= 0 || s.frame->height <= 0 || s.frame->width > 8192 || s.frame->height > 8192) {
      s.ended = true;
      return false;
    }
  }
  const int fw = s.frame->width, fh = s.frame->height;
  // The scaler converts from the frame's own size and format to the codec's size, so the output
  // stays width * height * 3 bytes after a size change; the cached context is rebuilt only when
  // those parameters change.
  s.scaler = sws_getCachedContext(s.scaler, fw, fh, static_cast<AVPixelFormat>(s.frame->format), w, h, AV_PIX_FMT_RGB24,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) {
    s.ended = true;
    return false;
  }
  // One packed plane, 3 bytes per pixel: a 640x360 frame takes 691200 bytes.
  rgb.resize(static_cast<size_t>(w) * h * 3);
  uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {w * 3, 0, 0, 0};
  sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, fh, planes, strides);

  const int64_t pts = s.frame->best_effort_timestamp;
  if (pts != AV_NOPTS_VALUE) {
    // A timestamp of 50 in a 1/25 time base gives 2.0 s.
    s.lastSeconds = pts * s.timeBase;
  } else {
    // Without one, the previous time plus one frame duration; a first such frame reads 0.04 s at
    // the default.
    s.lastSeconds += s.frameDuration;
  }
  seconds = s.lastSeconds;
  av_frame_unref(s.frame);
  return true;
}

}  // namespace platform
