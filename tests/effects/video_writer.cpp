#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstdio>

namespace {

void RgbToYuv(TestVideoFrame c, int& y, int& u, int& v) {
  y = static_cast<int>(0.257 * c.r + 0.504 * c.g + 0.098 * c.b + 16.5);
  u = static_cast<int>(-0.148 * c.r - 0.291 * c.g + 0.439 * c.b + 128.5);
  v = static_cast<int>(0.439 * c.r - 0.368 * c.g - 0.071 * c.b + 128.5);
}

bool Encode(AVCodecContext* codec, AVFrame* frame, AVPacket* packet, AVFormatContext* format, AVStream* stream) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

}  // namespace

bool WriteTestVideo(const std::string& path, int width, int height, int fps,
                    const std::vector<TestVideoFrame>& frames, std::string* error, int firstFrame) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0 || !format) return fail("output context");
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return fail("no MPEG-4 encoder");
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = width;
  codec->height = height;
  codec->time_base = AVRational{1, fps};
  codec->framerate = AVRational{fps, 1};
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->gop_size = 1;
  codec->bit_rate = 2000000;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
            avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
  stream->time_base = codec->time_base;
  if (ok) ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  if (ok) ok = avformat_write_header(format, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  frame->format = codec->pix_fmt;
  frame->width = width;
  frame->height = height;
  if (ok) ok = av_frame_get_buffer(frame, 0) >= 0;
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    int y, u, v;
    RgbToYuv(frames[i], y, u, v);
    for (int row = 0; ok && row < height; ++row) {
      for (int col = 0; col < width; ++col) frame->data[0][row * frame->linesize[0] + col] = static_cast<uint8_t>(y);
    }
    for (int row = 0; ok && row < height / 2; ++row) {
      for (int col = 0; col < width / 2; ++col) {
        frame->data[1][row * frame->linesize[1] + col] = static_cast<uint8_t>(u);
        frame->data[2][row * frame->linesize[2] + col] = static_cast<uint8_t>(v);
      }
    }
    frame->pts = static_cast<int64_t>(firstFrame) + static_cast<int64_t>(i);
    if (ok) ok = Encode(codec, frame, packet, format, stream);
  }
  if (ok) ok = Encode(codec, nullptr, packet, format, stream);
  if (ok) ok = av_write_trailer(format) >= 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  if (format->pb) avio_closep(&format->pb);
  avformat_free_context(format);
  return ok ? true : fail("encoding");
}

bool WriteTestWav(const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const uint32_t samples = 8000, rate = 8000, bytes = samples * 2;
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, file); };
  fwrite("RIFF", 1, 4, file);
  u32(36 + bytes);
  fwrite("WAVEfmt ", 1, 8, file);
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  fwrite("data", 1, 4, file);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 40) < 20 ? 3000 : -3000));
  return fclose(file) == 0;
}
