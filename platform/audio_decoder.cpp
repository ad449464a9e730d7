#include "platform/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstdio>

#include "platform/film_file.h"

namespace platform {
namespace {

// Beyond these the stream is damaged or hostile, not a film's sound.
constexpr int kMaxChannels = 64;
constexpr int kMaxRate = 1000000;

}  // namespace

struct AudioDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* converter = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  int outputRate = 0;
  double timeBase = 0.0;
  double startSeconds = 0.0;
  bool started = false;
  bool flushing = false;     // the demuxer is done; the decoder gives what it still holds
  bool decoderDone = false;  // the decoder is empty too; the converter's tail is next
  bool ended = false;
  char problem[160] = "";
  // What the converter was set up for: a frame that differs sets it up again.
  AVChannelLayout inLayout{};
  int inFormat = -1;
  int inRate = 0;

  ~State() {
    swr_free(&converter);
    av_channel_layout_uninit(&inLayout);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool Fail(const char* what) {
    snprintf(problem, sizeof problem, "%s", what);
    ended = true;
    return false;
  }

  int ReceiveFrame();
  bool PrepareConverter();
  bool Convert(const uint8_t** input, int count, std::vector<int16_t>& out);
};

// The next decoded frame into `frame`: 0, AVERROR_EOF at the end, another error when the
// stream cannot go on.
int AudioDecoder::State::ReceiveFrame() {
  for (;;) {
    const int received = avcodec_receive_frame(codec, frame);
    if (received != AVERROR(EAGAIN)) return received;
    if (flushing) return AVERROR_EOF;
    // Feed the decoder the next packet of our stream (or the end of the stream).
    int read;
    while ((read = av_read_frame(format, packet)) >= 0 && packet->stream_index != stream) {
      av_packet_unref(packet);
    }
    if (read < 0) {
      flushing = true;
      avcodec_send_packet(codec, nullptr);
      continue;
    }
    avcodec_send_packet(codec, packet);  // a damaged packet is skipped: the next one follows
    av_packet_unref(packet);
  }
}

// Sets the converter up for the frame's format, rate and channels unless it already is.
bool AudioDecoder::State::PrepareConverter() {
  const int channels = frame->ch_layout.nb_channels;
  if (channels <= 0 || channels > kMaxChannels) return Fail("a channel count out of range");
  if (frame->sample_rate <= 0 || frame->sample_rate > kMaxRate) return Fail("a sample rate out of range");
  if (frame->format < 0 || frame->format >= AV_SAMPLE_FMT_NB) return Fail("an unknown sample format");
  AVChannelLayout layout{};
  // Channels without names are taken in the usual order for their count.
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&layout, channels);
  } else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
    return Fail("a channel layout that cannot be read");
  }
  if (converter && inFormat == frame->format && inRate == frame->sample_rate &&
      av_channel_layout_compare(&layout, &inLayout) == 0) {
    av_channel_layout_uninit(&layout);
    return true;
  }
  swr_free(&converter);
  av_channel_layout_uninit(&inLayout);
  inLayout = layout;
  inFormat = frame->format;
  inRate = frame->sample_rate;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  if (swr_alloc_set_opts2(&converter, &mono, AV_SAMPLE_FMT_S16, outputRate, &inLayout,
                          static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr) < 0 ||
      swr_init(converter) < 0) {
    swr_free(&converter);
    return Fail("a sound format that cannot be converted");
  }
  return true;
}

// Converts count input frames (null input: the converter's own tail) into out.
bool AudioDecoder::State::Convert(const uint8_t** input, int count, std::vector<int16_t>& out) {
  const int room = swr_get_out_samples(converter, count);
  if (room < 0) return Fail("a conversion that failed");
  out.resize(static_cast<size_t>(room) + 1);  // the vector keeps its storage from piece to piece
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
  const int got = swr_convert(converter, planes, room + 1, input, count);
  if (got < 0) return Fail("a conversion that failed");
  out.resize(static_cast<size_t>(got));
  return true;
}

AudioDecoder::AudioDecoder() = default;
AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::Close() { state_.reset(); }

double AudioDecoder::StartSeconds() const { return state_ ? state_->startSeconds : 0.0; }

const char* AudioDecoder::Problem() const { return state_ ? state_->problem : ""; }

AudioOpenResult AudioDecoder::Open(const char* path, int outputRate) {
  Close();
  if (outputRate <= 0 || outputRate > kMaxRate) return AudioOpenResult::kNotFound;
  auto state = std::make_unique<State>();
  state->outputRate = outputRate;
  switch (OpenFilmFile(path, &state->format)) {
    case FilmFileResult::kOpened: break;
    case FilmFileResult::kNotFound: return AudioOpenResult::kNotFound;
    case FilmFileResult::kUndecodable: return AudioOpenResult::kUndecodable;
  }

  for (unsigned i = 0; i < state->format->nb_streams; ++i) {
    AVStream* stream = state->format->streams[i];
    if (state->stream < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      state->stream = static_cast<int>(i);
    } else {
      stream->discard = AVDISCARD_ALL;  // the pictures are read by the video decoder
    }
  }
  if (state->stream < 0) return AudioOpenResult::kNoSound;

  AVStream* stream = state->format->streams[state->stream];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return AudioOpenResult::kUndecodable;
  state->codec = avcodec_alloc_context3(decoder);
  if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0 ||
      avcodec_open2(state->codec, decoder, nullptr) < 0) {
    return AudioOpenResult::kUndecodable;
  }
  state->timeBase = av_q2d(stream->time_base);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->packet) return AudioOpenResult::kUndecodable;
  state_ = std::move(state);
  return AudioOpenResult::kOk;
}

bool AudioDecoder::NextFrames(std::vector<int16_t>& frames) {
  frames.clear();
  if (!state_ || state_->ended) return false;
  State& s = *state_;
  while (frames.empty()) {
    if (s.decoderDone) {
      // The resampler's last frames, then the end.
      if (!s.converter || !s.Convert(nullptr, 0, frames) || frames.empty()) {
        s.ended = true;
        return false;
      }
      return true;
    }
    const int received = s.ReceiveFrame();
    if (received == AVERROR_EOF) {
      s.decoderDone = true;
      continue;
    }
    if (received < 0) return s.Fail("a stream that cannot be decoded");
    if (!s.PrepareConverter()) {
      av_frame_unref(s.frame);
      return false;
    }
    if (!s.started) {
      s.started = true;
      const int64_t pts = s.frame->best_effort_timestamp;
      s.startSeconds = pts != AV_NOPTS_VALUE ? pts * s.timeBase : 0.0;
    }
    const bool converted = s.Convert(const_cast<const uint8_t**>(s.frame->extended_data), s.frame->nb_samples, frames);
    av_frame_unref(s.frame);
    if (!converted) return false;
  }
  return true;
}

}  // namespace platform
